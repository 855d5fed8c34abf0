// The page tabs of a node's parameters: the grid of 100 by 76 cells, the groups' heights, the
// tabs filled from a grouping, the stored page and the expand button.

#include "nodegraph/ui/PageTabComponent.h"
#include "nodegraph/ui/ParameterGrouping.h"
#include "identifiers/StaticTypefaces.h"
#include "support/RecordingGraphics.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kobu
{

namespace
{
    // Exercises the page tabs through a small subclass that supplies the node's tree and counts
    // expand requests. The tests go from the static layout helpers, which need no tabs, to tabs
    // filled from a parameter grouping, then to clicks, the bar's layout and the drawing. The
    // selected page travels through the tree's CurrentPageIndex: it is read when tabs are filled
    // and written when a tab or the expand button is clicked, with -1 meaning that every page is
    // shown.
    struct TreeTabs : public PageTabComponent
    {
        // The base is constructed before the tree member, so its constructor can't reach the tree
        // through getValueTree; the tree is available only once construction is done.
        TreeTabs (juce::ValueTree t) : PageTabComponent (nullptr), tree (t) {}

        // A ValueTree is a handle to shared data, so what the tabs write through this copy shows
        // up in the node tree a test holds.
        juce::ValueTree getValueTree() const override  { return tree; }
        void onExpandTabs() override                    { ++numExpands; }

        juce::ValueTree tree;
        int numExpands = 0;
    };

    // Builds one Parameter child per pair, with IDs P0, P1 and so on. The order of the pairs
    // matters: it gives the indices the grouping hands to its widget callback, and a blank page
    // name takes its meaning from the entry before it.
    juce::ValueTree parametersWithPages (std::initializer_list<std::pair<const char*, const char*>> pageAndGroup)
    {
        juce::ValueTree parameters ("Parameters");
        int i = 0;

        for (const auto& [page, group] : pageAndGroup)
            parameters.appendChild (juce::ValueTree ("Parameter", { { "ID", "P" + juce::String (i++) }, { "Page", page }, { "SubGroup", group } }), nullptr);

        return parameters;
    }
} // namespace

TEST (PageTabComponent, TheGridCentresRowsAndShiftsEverySecondOneOfAnUnevenList)
{
    using R = juce::Rectangle<int>;

    // Columns are 100 wide and rows 76 apart. In 300 x 200 three columns fit, so five widgets make
    // rows of three and two, the second starting at (300 - 200) / 2 = 50. Cells are 66 high,
    // except in a last row that uses the area up: in 150 the second row gets 150 - 76 = 74. A
    // column keeps its 100 even in a narrower area, so in 80 from x = 10 it starts at 10 + (80 -
    // 100) / 2 = 0.
    const struct
    {
        const char* name;
        R area;
        int count;
        std::vector<R> cells;
        R remaining;
    } cases[] = {
        { "five in 300 x 200", { 0, 0, 300, 200 }, 5,
          { { 0, 0, 100, 66 }, { 100, 0, 100, 66 }, { 200, 0, 100, 66 }, { 50, 76, 100, 66 }, { 150, 76, 100, 66 } },
          { 0, 152, 300, 48 } },
        { "eight in two rows: four columns, the last row uses the area up", { 0, 0, 500, 150 }, 8,
          { { 50, 0, 100, 66 }, { 150, 0, 100, 66 }, { 250, 0, 100, 66 }, { 350, 0, 100, 66 },
            { 50, 76, 100, 74 }, { 150, 76, 100, 74 }, { 250, 76, 100, 74 }, { 350, 76, 100, 74 } },
          { 0, 150, 500, 0 } },
        { "one in a narrow area", { 10, 0, 80, 76 }, 1, { { 0, 0, 100, 76 } }, { 10, 76, 80, 0 } },
        { "none still takes a row", { 0, 0, 300, 200 }, 0, {}, { 0, 76, 300, 124 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::OwnedArray<juce::Component> components;
        juce::Array<juce::Component::SafePointer<juce::Component>> list;

        for (int i = 0; i < c.count; ++i)
            list.add (components.add (new juce::Component()));

        // A copy, because the layout takes the rectangle by reference and cuts the rows it used
        // off the top; what is left is compared below.
        auto area = c.area;
        PageTabComponent::layoutComponentGrid (area, list, c.count);

        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ (components[i]->getBounds(), c.cells[(size_t) i]) << "cell " << i;

        EXPECT_EQ (area, c.remaining);
    }
}

TEST (PageTabComponent, ADeletedWidgetLeavesItsCellEmpty)
{
    juce::OwnedArray<juce::Component> components;
    juce::Array<juce::Component::SafePointer<juce::Component>> list;

    for (int i = 0; i < 3; ++i)
        list.add (components.add (new juce::Component()));

    // Removing deletes the component, so the safe pointer at index 1 turns null while the list
    // keeps its three entries.
    components.remove (1);

    juce::Rectangle<int> area (0, 0, 300, 200);
    PageTabComponent::layoutComponentGrid (area, list, list.size());
    EXPECT_EQ (components[0]->getBounds(), juce::Rectangle<int> (0, 0, 100, 66));
    // After the removal components[1] is the former third widget. It stays in the third column at
    // x = 200; closing the gap would have put it at 100.
    EXPECT_EQ (components[1]->getBounds(), juce::Rectangle<int> (200, 0, 100, 66));
}

TEST (PageTabComponent, GroupsNeedTheirRowAndTheirTitle)
{
    // Neither group has a widget, yet each counts as one row: 2 x 76 = 152, and the other 50 of
    // the 202 comes on top of the rows.
    PageTabComponent::GroupList groups;
    groups.add ({ {}, "Filter", {} });
    groups.add ({ {}, {}, {} });
    EXPECT_EQ (PageTabComponent::getGroupsHeight (groups), 202);
}

TEST (PageTabComponent, FilledTabsShowTheStoredPage)
{
    const struct
    {
        const char* name;
        juce::var storedIndex;
        int selectedTab;     // -1: none switched on, all pages visible
    } cases[] = {
        { "no index: the first page", juce::var(), 0 },
        { "the second page", 1, 1 },
        { "an index past the pages", 5, -1 },
        { "expanded", -1, -1 },
    };

    // The blank page name continues page B, so four parameters make three pages and B gets the
    // groups X and Y.
    const auto parameters = parametersWithPages ({ { "A", "" }, { "B", "X" }, { "", "Y" }, { "C", "" } });
    const auto grouping = vantra::ParameterGrouping::build (parameters);
    ASSERT_EQ (grouping->pages.size(), 3);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::ValueTree node ("Node");

        // A void index leaves the property unset, which differs from a stored 0 or -1: this case
        // covers a node that has no page stored yet.
        if (! c.storedIndex.isVoid())
            node.setProperty ("CurrentPageIndex", c.storedIndex, nullptr);

        // The node's index is set before the tabs are filled, since filling them is what applies
        // the stored page.
        TreeTabs tabs (node);
        juce::OwnedArray<juce::Component> widgets;
        std::vector<int> made;

        // The callback gets the parameter's index and returns its widget, which fillTabs puts on
        // the right page. The widgets array keeps ownership and, being declared after the tabs, is
        // destroyed first; each widget then leaves its parent by itself.
        grouping->fillTabs (tabs, [&] (int index) -> juce::Component*
        {
            made.push_back (index);
            return widgets.add (new juce::Component());
        });

        // One call per parameter, in tree order, across page and group borders.
        EXPECT_EQ (made, (std::vector<int> { 0, 1, 2, 3 }));
        ASSERT_EQ (tabs.getNumTabs(), 3);
        auto& second = *tabs.getTabs().getUnchecked (1);
        ASSERT_EQ (second.groups.size(), 2) << "B holds X and Y";
        EXPECT_EQ (second.groups.getReference (1).title, "Y");
        // Widget 2 belongs to the parameter with the blank page name, so its parent shows that it
        // landed on B and not on a page of its own.
        EXPECT_EQ (widgets.getUnchecked (2)->getParentComponent(), &second);

        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (tabs.getTabButtons().getUnchecked (i)->getToggleState(), i == c.selectedTab) << "button " << i;
            // With no tab switched on every page is visible, so the index past the end (5) looks
            // the same as the expanded state (-1).
            EXPECT_EQ (tabs.getTabs().getUnchecked (i)->isVisible(), c.selectedTab == -1 || i == c.selectedTab) << "page " << i;
        }
    }
}

TEST (PageTabComponent, TabsAndTheExpandButtonStoreTheirIndex)
{
    juce::ValueTree node ("Node");
    TreeTabs tabs (node);
    tabs.addTab ("One");
    tabs.addTab ({});
    EXPECT_EQ (tabs.getTabButtons().getUnchecked (1)->getButtonText(), "Unassigned");

    // The synchronous notification runs the click handling before this call returns, so the index
    // and the visible page can be checked right away.
    tabs.getTabButtons().getUnchecked (1)->setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ ((int) node["CurrentPageIndex"], 1);
    EXPECT_FALSE (tabs.getTabs().getUnchecked (0)->isVisible());
    EXPECT_TRUE (tabs.getTabs().getUnchecked (1)->isVisible());

    // Calls the listener method directly, which stores -1 and then reaches onExpandTabs once.
    tabs.buttonClicked (&tabs.getExpandButton());
    EXPECT_EQ ((int) node["CurrentPageIndex"], -1);
    EXPECT_EQ (tabs.numExpands, 1);

    // Without a tree nothing is stored, and the expand request still goes out.
    TreeTabs loose ({});
    loose.addTab ("One");
    loose.buttonClicked (&loose.getExpandButton());
    EXPECT_EQ (loose.numExpands, 1);
}

TEST (PageTabComponent, TheBarGivesEachTabItsTextWidth)
{
    TreeTabs tabs ({});
    tabs.addTab ("A");
    tabs.addTab ("A much longer page name than fits");
    tabs.addTab ("C");
    // The width of 120 is chosen to run out inside the second tab. The first starts at 2 and takes
    // its text's width, a gap of 4 follows, the second is cut at the right edge, and nothing is
    // left for the third.
    tabs.setSize (120, 200);

    auto* first = tabs.getTabButton (0);
    EXPECT_EQ (first->getX(), 2);
    EXPECT_EQ (first->getHeight(), 20);
    EXPECT_EQ (tabs.getTabButtons().getUnchecked (1)->getX(), first->getRight() + 4);
    EXPECT_EQ (tabs.getTabButtons().getUnchecked (1)->getRight(), 120) << "the long one takes what remains";
    EXPECT_EQ (tabs.getTabButtons().getUnchecked (2)->getWidth(), 0);
    // The page fills what lies below the 20 pixel bar: 200 - 20 = 180.
    EXPECT_EQ (tabs.getTabs().getUnchecked (0)->getBounds(), juce::Rectangle<int> (0, 20, 120, 180));
}

TEST (PageTabComponent, TabsAreDrawnBrighterWhenSelectedInTheEmbeddedBoldFace)
{
    juce::ValueTree node ("Node");
    TreeTabs tabs (node);
    tabs.addTab ("One");
    tabs.addTab ("Two");
    tabs.setSize (300, 100);
    tabs.getTabButton (1)->setToggleState (true, juce::sendNotificationSync);

    EXPECT_EQ (tabs.getExpandButton().getTooltip(), "Expand and show all sliders at once");

    struct Case { int tab; juce::Colour background, text; };

    // Both states use the same hues at different opacity: the text's alpha rises from 0x1a to 0x66
    // when selected, while the background turns from translucent black to translucent white.
    for (const auto c : { Case { 0, juce::Colour (0x33000000), juce::Colour (0x1affffff) },
                          Case { 1, juce::Colour (0x1affffff), juce::Colour (0x66ffffff) } })
    {
        auto& button = *tabs.getTabButton (c.tab);
        // A new recorder for each tab, so the first fill is this button's background.
        test::RecordingGraphics g (button.getWidth(), button.getHeight());

        // Highlight and pressed state change nothing.
        button.getLookAndFeel().drawButtonBackground (g.get(), button, {}, true, true);
        button.getLookAndFeel().drawButtonText (g.get(), button, true, true);

        ASSERT_FALSE (g.getFills().empty()) << c.tab;
        const auto& background = g.getFills().front();
        EXPECT_EQ (background.getFirstColour(), c.background) << c.tab;
        EXPECT_EQ (background.path.getBounds(), button.getLocalBounds().toFloat()) << c.tab;

        int glyphs = 0;

        // Fills that aren't glyphs, such as the background, are skipped, leaving only the text to
        // be counted and checked.
        for (const auto& f : g.getFills())
        {
            if (f.kind != test::RecordedFill::Kind::glyph)
                continue;

            ++glyphs;
            EXPECT_EQ (f.getFirstColour(), c.text) << c.tab;
            EXPECT_EQ (f.font.getTypefaceName(), StaticTypefaces::getDefaultFont (14.0f).getTypefaceName()) << c.tab;
            EXPECT_FLOAT_EQ (f.font.getHeight(), 14.0f) << c.tab;
        }

        // Both names have three letters, so the count is the same for either tab; text drawn by
        // both calls would give 6.
        EXPECT_EQ (glyphs, 3) << "the text, once: drawButtonText adds nothing";
    }
}

TEST (PageTabComponent, AGroupDrawsItsTitleBandAboveTheAreaItMeasuredFirst)
{
    juce::ValueTree node ("Node");
    TreeTabs tabs (node);
    tabs.addTab ("Page");
    tabs.setSize (400, 200);
    auto& page = *tabs.getTab (0);

    juce::Component a, b, hidden;
    page.addAndMakeVisible (a);
    page.addAndMakeVisible (b);
    // Added without bounds, so it sits at 0, 0 with no size; counting its position would drag the
    // group's corner away from (10, 40).
    page.addAndMakeVisible (hidden);
    a.setBounds (10, 40, 100, 66);
    b.setBounds (110, 40, 100, 66);

    PageTabComponent::Group group { {}, "Filter", {} };
    group.components.add (&a);
    group.components.add (&hidden);     // no size: not part of the area
    group.components.add (&b);

    test::RecordingGraphics g (400, 200);
    group.draw (g.get(), page);
    // The two sized widgets span x from 10 to 210 and y from 40 to 106, which gives 200 x 66.
    EXPECT_EQ (group.area, juce::Rectangle<int> (10, 40, 200, 66));

    ASSERT_FALSE (g.getFills().empty());
    EXPECT_EQ (g.getFills().front().getFirstColour(), juce::Colour (0x1affffff));
    // The band is inset by 2 on both sides (10 + 2 = 12, 200 - 4 = 196) and runs from 22 to 38,
    // ending 2 above the area.
    EXPECT_EQ (g.getFills().front().path.getBounds(), juce::Rectangle<float> (12.0f, 22.0f, 196.0f, 16.0f));

    bool titleDrawn = false;

    // One glyph in the title colour with its origin between 20 and 40 is enough; the exact
    // baseline depends on the font.
    for (const auto& f : g.getFills())
        if (f.kind == test::RecordedFill::Kind::glyph)
            titleDrawn = titleDrawn || (f.getFirstColour() == juce::Colour (0x66ffffff) && f.origin.y > 20.0f && f.origin.y <= 40.0f);

    EXPECT_TRUE (titleDrawn) << "the title in the band";

    // The area stays what the first paint measured.
    a.setBounds (0, 100, 50, 50);
    test::RecordingGraphics again (400, 200);
    group.draw (again.get(), page);
    // Measured afresh, the moved widget would have made this (0, 40, 210, 110).
    EXPECT_EQ (group.area, juce::Rectangle<int> (10, 40, 200, 66));

    // A group without a sized widget has no area and measures again at the next paint.
    PageTabComponent::Group empty { {}, {}, {} };
    empty.components.add (&hidden);
    test::RecordingGraphics third (400, 200);
    empty.draw (third.get(), page);
    EXPECT_EQ (empty.area, juce::Rectangle<int>());
    // Only now does the group have a sized widget. The empty area left by the paint before doesn't
    // count as measured, so the next draw picks this one up.
    hidden.setBounds (5, 60, 100, 66);
    empty.draw (third.get(), page);
    EXPECT_EQ (empty.area, juce::Rectangle<int> (5, 60, 100, 66));
}

TEST (PageTabComponent, AClickOnATabWithoutATreeShowsItAndStoresNothing)
{
    TreeTabs tabs ({});
    tabs.addTab ("One");
    tabs.addTab ("Two");
    tabs.getTabButton (0)->setToggleState (true, juce::sendNotificationSync);
    tabs.getTabButton (1)->setToggleState (true, juce::sendNotificationSync);

    // The visible page has to change by the click itself here, as there is no stored index to
    // carry the selection.
    EXPECT_FALSE (tabs.getTabs().getUnchecked (0)->isVisible());
    EXPECT_TRUE (tabs.getTabs().getUnchecked (1)->isVisible());
    EXPECT_TRUE (tabs.getTabButton (1)->getToggleState());
    // The tree is still invalid, so the clicks haven't created one to hold the index.
    EXPECT_FALSE (tabs.tree.isValid());
}

} // namespace kobu
