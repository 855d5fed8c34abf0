// The page tabs of a node's parameters: the grid of 100 by 76 cells, the groups' heights, the
// tabs filled from a grouping, the stored page and the expand button.

#include "nodegraph/ui/PageTabComponent.h"
#include "nodegraph/ui/ParameterGrouping.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kobu
{

namespace
{
    struct TreeTabs : public PageTabComponent
    {
        TreeTabs (juce::ValueTree t) : PageTabComponent (nullptr), tree (t) {}

        juce::ValueTree getValueTree() const override  { return tree; }
        void onExpandTabs() override                    { ++numExpands; }

        juce::ValueTree tree;
        int numExpands = 0;
    };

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

    components.remove (1);

    juce::Rectangle<int> area (0, 0, 300, 200);
    PageTabComponent::layoutComponentGrid (area, list, list.size());
    EXPECT_EQ (components[0]->getBounds(), juce::Rectangle<int> (0, 0, 100, 66));
    EXPECT_EQ (components[1]->getBounds(), juce::Rectangle<int> (200, 0, 100, 66));
}

TEST (PageTabComponent, GroupsNeedTheirRowAndTheirTitle)
{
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

    const auto parameters = parametersWithPages ({ { "A", "" }, { "B", "X" }, { "", "Y" }, { "C", "" } });
    const auto grouping = vantra::ParameterGrouping::build (parameters);
    ASSERT_EQ (grouping->pages.size(), 3);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::ValueTree node ("Node");

        if (! c.storedIndex.isVoid())
            node.setProperty ("CurrentPageIndex", c.storedIndex, nullptr);

        TreeTabs tabs (node);
        juce::OwnedArray<juce::Component> widgets;
        std::vector<int> made;

        grouping->fillTabs (tabs, [&] (int index) -> juce::Component*
        {
            made.push_back (index);
            return widgets.add (new juce::Component());
        });

        EXPECT_EQ (made, (std::vector<int> { 0, 1, 2, 3 }));
        ASSERT_EQ (tabs.getNumTabs(), 3);
        auto& second = *tabs.getTabs().getUnchecked (1);
        ASSERT_EQ (second.groups.size(), 2) << "B holds X and Y";
        EXPECT_EQ (second.groups.getReference (1).title, "Y");
        EXPECT_EQ (widgets.getUnchecked (2)->getParentComponent(), &second);

        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (tabs.getTabButtons().getUnchecked (i)->getToggleState(), i == c.selectedTab) << "button " << i;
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

    tabs.getTabButtons().getUnchecked (1)->setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ ((int) node["CurrentPageIndex"], 1);
    EXPECT_FALSE (tabs.getTabs().getUnchecked (0)->isVisible());
    EXPECT_TRUE (tabs.getTabs().getUnchecked (1)->isVisible());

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
    tabs.setSize (120, 200);

    auto* first = tabs.getTabButton (0);
    EXPECT_EQ (first->getX(), 2);
    EXPECT_EQ (first->getHeight(), 20);
    EXPECT_EQ (tabs.getTabButtons().getUnchecked (1)->getX(), first->getRight() + 4);
    EXPECT_EQ (tabs.getTabButtons().getUnchecked (1)->getRight(), 120) << "the long one takes what remains";
    EXPECT_EQ (tabs.getTabButtons().getUnchecked (2)->getWidth(), 0);
    EXPECT_EQ (tabs.getTabs().getUnchecked (0)->getBounds(), juce::Rectangle<int> (0, 20, 120, 180));
}

} // namespace kobu
