// The box of an ordinary node: header, extra component and knob grid in their places, page
// tabs for grouped parameters, the expanded state with its "tabs" button, and knobs made
// again when parameters go (and never for a parameter that is gone).

#include "NodeBoxTestNodes.h"

#include "nodegraph/ui/DefaultParameterNodeComponent.h"
#include "nodegraph/ui/DspNetworkGraph.h"
#include "nodegraph/ui/ParameterSlider.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace vantra
{

using namespace boxtest;

namespace
{
    // Writes the names by position: the first goes to parameter 0, the second to parameter 1 and
    // so on, so the node needs at least as many parameters as there are names. The tests call it
    // before they build a box, so the box finds the grouping in the tree.
    void setPages (NodeBase& node, std::initializer_list<const char*> pages)
    {
        int i = 0;

        for (const auto* page : pages)
            node.getParameterTree (i++).setProperty ("Page", page, nullptr);
    }
} // namespace

TEST (DefaultParameterNodeComponent, HeaderExtraComponentAndKnobsTakeTheirPlaces)
{
    ChainNetwork net;
    kobu::PooledUIUpdater updater;
    auto node = net.makeNode ("box", 3);

    DefaultParameterNodeComponent box (node.get(), &updater);
    auto* extra = new juce::Component();
    // Only the height of 50 counts: the layout replaces the width of 10 by the box's width less
    // its margins.
    extra->setSize (10, 50);
    box.setExtraComponent (extra);
    box.setSize (400, 300);

    EXPECT_EQ (box.getHeader().getBounds(), juce::Rectangle<int> (0, 0, 400, 24));
    // The header's 24 pixels and a gap of 10 give y 34; 400 less 10 on either side gives the width
    // 380.
    EXPECT_EQ (extra->getBounds(), juce::Rectangle<int> (10, 34, 380, 50));
    ASSERT_EQ (box.getNumSliders(), 3);
    auto* first = box.getSlider (0);
    ASSERT_NE (first, nullptr);
    // 34 + 50 + a gap of 10 gives y 94. Three knobs of 100 take 300 of the 400 pixels, so the row
    // starts at x 50.
    EXPECT_EQ (first->getBounds(), juce::Rectangle<int> (50, 94, 100, 66)) << "the grid starts at y 94, centred";
    EXPECT_NE (dynamic_cast<ParameterSlider*> (box.getSlider (2)), nullptr);
    EXPECT_EQ (box.getPageTabs(), nullptr);
    EXPECT_FALSE (box.getTabsButton().isVisible());

    // Laid out in a box too small for it, it keeps its own height for the next layout.
    box.setSize (400, 60);
    // At height 60 only 26 pixels were left below y 34, fewer than the 50 asked for; the full 50
    // must come back here.
    box.setSize (400, 300);
    EXPECT_EQ (extra->getBounds(), juce::Rectangle<int> (10, 34, 380, 50));

    box.setExtraComponent (nullptr);
    // No resize is needed: removing the component lays the box out again, and the grid moves up by
    // its 50 pixels and the gap of 10. The knob itself is kept, so the pointer still holds.
    EXPECT_EQ (first->getY(), 34);
}

TEST (DefaultParameterNodeComponent, GroupedParametersGetPageTabsUnlessExpanded)
{
    const struct
    {
        const char* name;
        // A void value means that the property is not written at all. The stored page is 1 and not
        // 0, so that it differs from the first tab shown by default.
        juce::var pageIndex;
        bool tabs;
    } cases[] = {
        { "no stored page: tabs", juce::var(), true },
        { "a stored page: tabs", 1, true },
        { "expanded: a plain grid", -1, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ChainNetwork net;
        kobu::PooledUIUpdater updater;
        auto node = net.makeNode ("box", 4);
        // Only the two names that are not empty open a tab: four parameters, two tabs.
        setPages (*node, { "Main", "", "Mod", "" });

        if (! c.pageIndex.isVoid())
            node->getValueTree().setProperty ("CurrentPageIndex", c.pageIndex, nullptr);

        DefaultParameterNodeComponent box (node.get(), &updater);
        box.setSize (400, 300);

        EXPECT_EQ (box.getNumSliders(), 4);
        EXPECT_EQ (box.getPageTabs() != nullptr, c.tabs);
        // Tabs and button exclude each other: the button is the way back from the plain grid.
        EXPECT_EQ (box.getTabsButton().isVisible(), ! c.tabs);

        if (auto* tabs = box.getPageTabs())
        {
            // The height is 300 - 34 - 10 = 256.
            EXPECT_EQ (tabs->getBounds(), juce::Rectangle<int> (10, 34, 380, 256));
            ASSERT_EQ (tabs->getNumTabs(), 2);
            const auto selected = c.pageIndex.isVoid() ? 0 : (int) c.pageIndex;
            EXPECT_TRUE (tabs->getTabButtons().getUnchecked (selected)->getToggleState());
            auto* third = box.getSlider (2);
            ASSERT_NE (third, nullptr);
            // Knobs are counted across the pages: index 2 is the parameter that starts "Mod", so
            // it sits in the second tab.
            EXPECT_EQ (third->getParentComponent(), tabs->getTabs().getUnchecked (1));
        }
        else
        {
            // Right and bottom edges stay 14 pixels inside the box: 370 + 16 = 386 and 270 + 16 =
            // 286.
            EXPECT_EQ (box.getTabsButton().getBounds(), juce::Rectangle<int> (370, 270, 16, 16));
        }
    }
}

TEST (DefaultParameterNodeComponent, TheTabsButtonOfANarrowBoxShrinksToWhatIsLeft)
{
    ChainNetwork net;
    auto node = net.makeNode ("box", 1);
    node->getValueTree().setProperty ("CurrentPageIndex", -1, nullptr);

    DefaultParameterNodeComponent box (node.get(), nullptr);
    box.setSize (30, 300);
    // 14 pixels off both sides of 30 leave 30 - 28 = 2, in place of the usual 16.
    EXPECT_EQ (box.getTabsButton().getWidth(), 2);
}

TEST (DefaultParameterNodeComponent, KnobsAreMadeAgainForTheParametersThatRemain)
{
    for (const bool grouped : { false, true })
    {
        SCOPED_TRACE (grouped ? "page tabs" : "plain grid");
        ChainNetwork net;
        kobu::PooledUIUpdater updater;
        auto node = net.makeNode ("box", 3);

        if (grouped)
            setPages (*node, { "A", "B", "B" });

        DefaultParameterNodeComponent box (node.get(), &updater);
        box.setSize (400, 300);
        ASSERT_EQ (box.getNumSliders(), 3);

        // The grouping, built with three parameters, still names the last index.
        ASSERT_TRUE (node->removeParameter (node->getParameterTree (2)));
        // The parameter object has already left the node when its tree goes; a knob made from the
        // old grouping would have nothing to control.
        node->getValueTree().getChildWithName ("Parameters").removeChild (2, nullptr);

        // The knobs are made again later, from the message loop, so the count may still be 3 when
        // the removal returns.
        ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the knobs to be made again", [&] { return box.getNumSliders() == 2; }));

        for (int i = 0; i < box.getNumSliders(); ++i)
        {
            auto* slider = dynamic_cast<ParameterSlider*> (box.getSlider (i));
            ASSERT_NE (slider, nullptr);
            EXPECT_NE (slider->getParameter(), nullptr);
        }
    }
}

TEST (DefaultParameterNodeComponent, APostedGraphRebuildOutlivingItsGraphDoesNothing)
{
    ChainNetwork net;
    kobu::PooledUIUpdater updater;
    auto node = net.makeNode ("box", 2);
    setPages (*node, { "A", "B" });

    // Held by pointer so that the graph can be ended before the box and before the posted message
    // runs.
    auto graph = std::make_unique<DspNetworkGraph> (net.network, &updater);
    DefaultParameterNodeComponent box (node.get(), &updater);
    graph->addAndMakeVisible (box);
    box.setSize (400, 300);
    ASSERT_NE (box.getPageTabs(), nullptr);

    // The expand button stores -1 and posts a rebuild of the graph, which goes first.
    box.getPageTabs()->buttonClicked (&box.getPageTabs()->getExpandButton());
    // The index is written during the click itself; only the rebuild is left for later.
    EXPECT_EQ ((int) node->getValueTree()["CurrentPageIndex"], -1);

    // The order makes the case: box out, graph deleted, and only then the messages, so the rebuild
    // finds its graph gone.
    graph->removeChildComponent (&box);
    graph = nullptr;
    kobu::test::dispatchPendingMessages();

    // The "tabs" button of the expanded box (no graph around it now) stores 0.
    DefaultParameterNodeComponent expanded (node.get(), &updater);
    expanded.setSize (400, 300);
    ASSERT_TRUE (expanded.getTabsButton().isVisible());
    // The callback is called directly, so no mouse event or window is needed.
    expanded.getTabsButton().onClick();
    EXPECT_EQ ((int) node->getValueTree()["CurrentPageIndex"], 0);
}

} // namespace vantra
