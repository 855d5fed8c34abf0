// The size of a node's box in the graph: the parameter grid, pages and sub-groups, the extra
// editor and its cached size, the title, the folded state, the comment and the error state.

#include "NodeBoxTestNodes.h"

#include "nodegraph/container/NodeContainer.h"
#include "nodegraph/ui/HelpManager.h"
#include "nodegraph/ui/NodeBoxLayout.h"

#include <gtest/gtest.h>

namespace vantra
{

using namespace boxtest;

namespace
{
    juce::Point<int> boxOf (NodeBase& node, const HelpManager* help = nullptr)
    {
        return NodeBoxLayout::getBoundsToDisplay (node, NodeBoxLayout::getParameterAreaSize (node, nullptr), help);
    }

    void addParameterGroups (NodeBase& node, const juce::StringArray& pages, const juce::StringArray& subGroups)
    {
        auto parameters = node.getValueTree().getChildWithName ("Parameters");

        for (int i = 0; i < pages.size(); ++i)
            parameters.getChild (i).setProperty ("Page", pages[i], nullptr).setProperty ("SubGroup", subGroups[i], nullptr);
    }
} // namespace

TEST (NodeBoxLayout, ParameterGridFollowsTheColumnRules)
{
    struct Case { int n, width, height; };

    for (auto c : { Case { 0, 276, 44 }, Case { 1, 120, 110 }, Case { 2, 220, 110 }, Case { 4, 420, 110 },
                    Case { 6, 320, 186 }, Case { 7, 420, 186 }, Case { 8, 420, 186 }, Case { 9, 320, 262 },
                    Case { 11, 520, 262 }, Case { 14, 220, 566 }, Case { 15, 520, 262 } })
        EXPECT_EQ (NodeBoxLayout::getParameterGridSize (c.n), juce::Point<int> (c.width, c.height)) << c.n << " parameters";
}

TEST (NodeBoxLayout, WrapperNodesTakeTheGridOfTheirParameters)
{
    ChainNetwork net;

    struct Case { int n, width, height; };

    for (auto c : { Case { 0, 276, 44 }, Case { 7, 420, 186 }, Case { 14, 220, 566 } })
    {
        auto node = net.makeNode ("w", c.n);
        EXPECT_EQ (NodeBoxLayout::getGraphBounds (*node, { 5, 7 }, nullptr), juce::Rectangle<int> (5, 7, c.width, c.height)) << c.n;
    }

    // A container holds the boxes of its children.
    EXPECT_EQ (NodeBoxLayout::getGraphBounds (net.getChain(), { 5, 7 }, nullptr),
               NodeBoxLayout::getContainerBounds (net.getChain(), true, { 5, 7 }, nullptr));
}

TEST (NodeBoxLayout, ALockedContainerIsAParameterBoxWithRoomForItsLockedEditor)
{
    // Locked, a container is the box of its own parameters (none here: the grid of 276 x 44)
    // with its locked editor below them: 128 x 22, or 256 x 60 with the drag handle of a
    // locked modulation source, each with 10 pixels more. While its layout flag is raised (the
    // graph shows it as its root) it holds the boxes of its children, as an open one does.
    struct Case { bool locked, withModulationSource, flagRaised; juce::Rectangle<int> extra, box; };

    const Case cases[] =
    {
        { false, false, false, {}, {} },
        { true, false, false, { 0, 0, 128, 32 }, { 5, 7, 276, 76 } },
        { true, true, false, { 0, 0, 256, 70 }, { 5, 7, 276, 114 } },
        { true, true, true, {}, {} },
    };

    for (const auto& c : cases)
    {
        ChainNetwork net;
        auto inner = juce::ValueTree ("Node", { { "ID", "inner" }, { "FactoryPath", "container.chain" }, { "Locked", c.locked } });
        auto innerNodes = inner.getOrCreateChildWithName ("Nodes", nullptr);

        if (c.withModulationSource)
            innerNodes.appendChild (juce::ValueTree ("Node", { { "ID", "drag" }, { "FactoryPath", "control.locked_mod" } }), nullptr);

        net.network.getRootTree().getOrCreateChildWithName ("Nodes", nullptr).appendChild (inner, nullptr);
        auto* node = net.network.getNodeWithId ("inner");
        ASSERT_NE (node, nullptr);

        SCOPED_TRACE (juce::String (c.locked ? "locked" : "open") + (c.withModulationSource ? " with a modulation source" : "")
                      + (c.flagRaised ? ", shown as root" : ""));

        auto* container = dynamic_cast<NodeContainer*> (node);
        container->setLayoutFlag (c.flagRaised);
        EXPECT_EQ (NodeBoxLayout::getLockedContainerExtraBounds (*node), c.extra);
        EXPECT_EQ (NodeBoxLayout::showsChildBoxes (*node), c.extra.isEmpty());

        if (! c.extra.isEmpty())
            EXPECT_EQ (NodeBoxLayout::getGraphBounds (*node, { 5, 7 }, nullptr), c.box);
        else
            EXPECT_EQ (NodeBoxLayout::getGraphBounds (*node, { 5, 7 }, nullptr),
                       NodeBoxLayout::getContainerBounds (*container, true, { 5, 7 }, nullptr));

        container->setLayoutFlag (false);
    }
}

TEST (NodeBoxLayout, ANeuralNodeGetsTheBoxOfItsEditorArea)
{
    // The neural node is no wrapper: its box is the one of an editor area of 128 x 100, in
    // which its editor (the model and high-pass boxes) is shown.
    ChainNetwork net;
    juce::ValueTree tree ("Node", { { "ID", "neural" }, { "FactoryPath", "math.neural" } });
    net.network.getRootTree().getOrCreateChildWithName ("Nodes", nullptr).appendChild (tree, nullptr);
    auto* node = net.network.getNodeWithId ("neural");
    ASSERT_NE (node, nullptr);

    const int width = juce::jmax (128, (int) (NodeBoxLayout::getTitleWidth (*node) + 96.0f));
    EXPECT_EQ (NodeBoxLayout::getGraphBounds (*node, { 5, 7 }, nullptr), juce::Rectangle<int> (5, 7, width, 100));
}

TEST (NodeBoxLayout, TheSpecsNodeGetsTheBoxOfItsPanel)
{
    ChainNetwork net;
    juce::ValueTree tree ("Node", { { "ID", "specs" }, { "FactoryPath", "analyse.specs" } });
    net.network.getRootTree().getOrCreateChildWithName ("Nodes", nullptr).appendChild (tree, nullptr);
    auto* node = net.network.getNodeWithId ("specs");
    ASSERT_NE (node, nullptr);

    const int width = juce::jmax (256, (int) (NodeBoxLayout::getTitleWidth (*node) + 96.0f));
    EXPECT_EQ (NodeBoxLayout::getGraphBounds (*node, { 5, 7 }, nullptr), juce::Rectangle<int> (5, 7, width, 150));
}

TEST (NodeBoxLayout, TheTitleWidensTheBoxOnceItNeedsMoreThanTheGrid)
{
    ChainNetwork net;
    auto node = net.makeNode ("w", 0);

    node->getValueTree().setProperty ("Name", "x", nullptr);
    EXPECT_EQ (boxOf (*node), juce::Point<int> (276, 44));

    const juce::String longTitle ("A rather long node title for the box");
    node->getValueTree().setProperty ("Name", longTitle, nullptr);
    const auto titleWidth = NodeBoxLayout::getTitleWidth (*node);
    ASSERT_GT (titleWidth, 180.0f);
    EXPECT_EQ (boxOf (*node).x, (int) (titleWidth + 96.0f));

    // An empty name shows the id.
    node->getValueTree().setProperty ("Name", "", nullptr);
    node->getValueTree().setProperty ("ID", longTitle, nullptr);
    EXPECT_EQ (NodeBoxLayout::getTitleWidth (*node), titleWidth);
}

TEST (NodeBoxLayout, FoldedNodesShowTheirTitleBarOnly)
{
    ChainNetwork net;

    for (int n : { 0, 14 })
    {
        auto node = net.makeNode ("w", n);
        node->getValueTree().setProperty ("Folded", true, nullptr);
        const auto box = boxOf (*node);
        EXPECT_EQ (box.y, 24) << n;
        EXPECT_GE (box.x, 128) << n;
        EXPECT_EQ (box.x, juce::jmax (128, (int) (NodeBoxLayout::getTitleWidth (*node) + 96.0f))) << n;
    }
}

TEST (NodeBoxLayout, ANodeWithAnErrorIsAtLeast150High)
{
    ChainNetwork net;
    auto node = net.makeNode ("w", 0);
    auto other = net.makeNode ("other", 0);

    net.network.addError (node.get(), Error (Error::ChannelCountDiffers, 2, 1));
    ASSERT_TRUE (net.network.getErrorHandler().getErrorText (node.get()).isNotEmpty());

    EXPECT_EQ (boxOf (*node), juce::Point<int> (276, 150));
    EXPECT_EQ (boxOf (*other), juce::Point<int> (276, 44)) << "only the node with the error";

    node->getValueTree().setProperty ("Folded", true, nullptr);
    EXPECT_EQ (boxOf (*node).y, 150) << "folded too";
}

TEST (NodeBoxLayout, TheCommentGoesRightOfTheBoxOrBelowItInASideBySideChain)
{
    ChainNetwork net;
    auto node = net.makeNode ("w", 0);
    HelpManager help (*node);
    help.setHelpSize (100.0f, 40.0f);

    net.setVertical (true);
    EXPECT_EQ (boxOf (*node, &help), juce::Point<int> (276 + 130, 60));

    net.setVertical (false);
    EXPECT_EQ (boxOf (*node, &help), juce::Point<int> (276, 44 + 60));

    // Outside any container the comment goes to the right as well.
    auto single = net.makeNode ("single", 0, {}, false);
    HelpManager singleHelp (*single);
    singleHelp.setHelpSize (100.0f, 40.0f);
    EXPECT_EQ (boxOf (*single, &singleHelp), juce::Point<int> (406, 60));

    // Collapsed, the comment is a 30 x 30 button; without any size it takes no room.
    help.setCommentCollapsed (true);
    net.setVertical (true);
    EXPECT_EQ (boxOf (*node, &help), juce::Point<int> (306, 44));
    help.setHelpSize (0.0f, 0.0f);
    EXPECT_EQ (boxOf (*node, &help), juce::Point<int> (276, 44));

    // A comment without a rendered height takes no room.
    help.setCommentCollapsed (false);
    help.setHelpSize (100.0f, 0.0f);
    EXPECT_EQ (boxOf (*node, &help), juce::Point<int> (276, 44));
}

TEST (NodeBoxLayout, TheExtraEditorIsMeasuredOnceAndAddedBelowTheSliders)
{
    ChainNetwork net;
    auto node = net.makeNode ("w", 2, { 300, 50 });
    auto& wrapper = dynamic_cast<TestWrapperNode&> (*node);

    EXPECT_EQ (NodeBoxLayout::getExtraComponentBounds (wrapper, nullptr), juce::Rectangle<int> (0, 0, 300, 60));
    EXPECT_EQ (NodeBoxLayout::getParameterAreaSize (wrapper, nullptr), juce::Point<int> (300, 110 + 60));
    EXPECT_EQ (wrapper.numEditorsMade, 1) << "the size is kept";

    NodeBoxLayout::resetExtraComponentBounds (wrapper);
    NodeBoxLayout::getExtraComponentBounds (wrapper, nullptr);
    EXPECT_EQ (wrapper.numEditorsMade, 2) << "measured again after a reset";

    auto plain = net.makeNode ("plain", 2);
    EXPECT_EQ (NodeBoxLayout::getExtraComponentBounds (dynamic_cast<WrapperNode&> (*plain), nullptr), juce::Rectangle<int>());
}

TEST (NodeBoxLayout, PagesAndSubGroupsGiveTheLargestPage)
{
    ChainNetwork net;

    // Two pages: "A" with sub-groups "" (2 parameters) and "X" (3), "B" with one of 4.
    auto node = net.makeNode ("w", 9);
    addParameterGroups (*node, { "A", "", "", "", "", "B", "", "", "" }, { "", "", "X", "", "", "", "", "", "" });

    // A: 110 - 34 = 76, then X: 20 + 76 + 76 = 172; B: X of 4 (420 wide): 20 + 76 = 96.
    EXPECT_EQ (NodeBoxLayout::getParameterAreaSize (*node, nullptr), juce::Point<int> (420, 172 + 64));

    // Expanded pages (-1) use the plain grid of all nine.
    node->getValueTree().setProperty ("CurrentPageIndex", -1, nullptr);
    EXPECT_EQ (NodeBoxLayout::getParameterAreaSize (*node, nullptr), juce::Point<int> (320, 262));

    // One page: only that page counts.
    auto single = net.makeNode ("s", 4);
    addParameterGroups (*single, { "A", "", "", "" }, { "", "", "", "" });
    EXPECT_EQ (NodeBoxLayout::getParameterAreaSize (*single, nullptr), juce::Point<int> (420, 76 + 64));
}

} // namespace vantra
