// The graph view's resize pass and its walk over node components.

#include "NodeBoxTestNodes.h"

#include "nodegraph/analyse/ui/SpecNodeComponent.h"
#include "nodegraph/ui/ContainerComponent.h"
#include "nodegraph/ui/DspNetworkGraph.h"
#include "nodegraph/ui/NodeBoxLayout.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace vantra
{

using namespace boxtest;

// Builds small networks, lays them out in a DspNetworkGraph and compares the view's size with the
// box that NodeBoxLayout computes for the displayed root, so margins and comment room have to
// agree between the two. Comments reach the layout through HelpManager::Registry, a shared
// resource that hands the tests the same help per node as the graph uses. A help reads its comment
// later, from the message loop, so tests that set one through the tree wait for it before they
// measure. The remaining tests cover the breadcrumb bar, the walk over node components and the
// component type chosen for a node.
TEST (DspNetworkGraph, TheViewFitsTheRootBoxAndItsComment)
{
    ChainNetwork net;
    kobu::PooledUIUpdater updater;
    DspNetworkGraph graph (net.network, &updater);

    // Taken before a help size is set, so this is the root's box without a comment, and it stays
    // the reference for both passes.
    const auto root = NodeBoxLayout::getGraphBounds (net.getChain(), { 10, 10 }, &updater);
    graph.resizeNodes();
    // The 20 is the margin of 10 on both sides; 60 is the least width the view takes while there
    // are no breadcrumb buttons.
    EXPECT_EQ (graph.getWidth(), juce::jmax (root.getWidth() + 20, 60));
    EXPECT_EQ (graph.getHeight(), root.getHeight() + 20);
    EXPECT_FALSE (graph.isResizing());
    EXPECT_EQ (graph.getNumBreadcrumbButtons(), 0);

    // The network root's box keeps the room of its comment (130.7 x 60.2, rounded), and the
    // view adds the comment box once more beside it (its fractions dropped).
    juce::SharedResourcePointer<HelpManager::Registry> helps;
    helps->getFor (net.getChain()).setHelpSize (100.7f, 40.2f);
    graph.resizeNodes();
    // The comment counts twice, 131 inside the layout's box and 130 from the view, so the view
    // ends up 261 wider than in the first pass if that was above its minimum width.
    EXPECT_EQ (graph.getWidth(), root.getWidth() + 131 + 130 + 20);
    // The comment stands beside the box, so the heights compete instead of adding up: its 60 only
    // matters when the root's box is lower.
    EXPECT_EQ (graph.getHeight(), juce::jmax (root.getHeight(), 60) + 20);
    EXPECT_EQ (graph.getRootComponent()->getBounds(), root) << "the root's component leaves the comment's room free";
}

TEST (DspNetworkGraph, AHelpThatTakesOrChangesItsCommentLaysTheGraphOutAgain)
{
    // A network loaded with a commented node: the help reads the comment after the first
    // layout (asynchronously) and the graph makes room for it by itself (the network shows
    // its comments in full).
    ChainNetwork net;
    net.network.getValueTree().setProperty ("ShowComments", true, nullptr);
    juce::ValueTree commented ("Node", { { "ID", "m" }, { "FactoryPath", "math.mul" }, { "Comment", "A comment of a node\nwith a second line" } });
    net.network.getRootTree().getOrCreateChildWithName ("Nodes", nullptr).appendChild (commented, nullptr);
    auto* node = net.network.getNodeWithId ("m");
    ASSERT_NE (node, nullptr) << net.network.getLastCreationError();

    kobu::PooledUIUpdater updater;
    DspNetworkGraph graph (net.network, &updater);
    graph.resizeNodes();
    // The message loop has not run yet, so the help has not read the comment and these are the
    // bounds without it. The last check of the test returns to them.
    const auto before = graph.getBounds();

    juce::SharedResourcePointer<HelpManager::Registry> helps;
    auto& help = helps->getFor (*node);

    // The fresh graph shares the network and, through the registry, the helps. Its bounds give the
    // expected result without fixed numbers that would depend on text widths.
    const auto laidOut = [&graph]
    {
        // What a layout pass gives for the help as it is now.
        DspNetworkGraph fresh (graph.getNetwork(), graph.getUpdater());
        fresh.resizeNodes();
        return fresh.getBounds();
    };

    // From here on the test no longer calls resizeNodes() on the graph itself, so a change of its
    // bounds comes from its own reaction to the help.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the help to read the comment", [&] { return help.getHeight() > 0.0f; }));
    const auto withComment = laidOut();
    EXPECT_GT (withComment.getWidth(), before.getWidth()) << "the comment takes room beside the box";
    EXPECT_EQ (graph.getBounds(), withComment) << "the graph made room for the comment itself";

    // An edit while the graph is shown: a wider comment, then none.
    node->getValueTree().setProperty ("Comment", "A much longer comment, one line that is wider than the first one was", nullptr);
    // The height is already above zero from the first comment, so this wait has to look at the
    // text to notice the edit.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the help to read the new comment", [&] { return help.getComment().startsWith ("A much"); }));
    EXPECT_EQ (graph.getBounds(), laidOut());
    EXPECT_GT (graph.getWidth(), withComment.getWidth());

    node->getValueTree().setProperty ("Comment", "", nullptr);
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the help to drop the comment", [&] { return help.getComment().isEmpty(); }));
    EXPECT_EQ (graph.getBounds(), before) << "without the comment the graph is as small as before";
}

TEST (DspNetworkGraph, TheNetworkRootsCommentIsDrawnInTheRoomKeptBesideItsBox)
{
    // The comment of the network's root is drawn by the view itself (no container holds the
    // root), in the room the layout keeps to the right of the root's box.
    ChainNetwork net;
    net.network.getValueTree().setProperty ("ShowComments", true, nullptr);
    // The colour is too large for a signed 32-bit int and juce::var has no unsigned type, hence
    // the cast to int64.
    net.getChain().getValueTree().setProperty ("NodeColour", (juce::int64) 0xffff2020, nullptr);
    net.getChain().getValueTree().setProperty ("Comment", "The root of this network\nwith a second line", nullptr);

    juce::SharedResourcePointer<HelpManager::Registry> helps;
    auto& help = helps->getFor (net.getChain());

    kobu::PooledUIUpdater updater;
    DspNetworkGraph graph (net.network, &updater);
    // The layout pass comes after this wait because the room it keeps depends on the size the help
    // gets from its comment.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the root's help to read its comment", [&] { return help.getHeight() > 0.0f; }));
    graph.resizeNodes();

    // The result is a size: x is the width and y the height. With a width of zero the pixel loops
    // would compare nothing, so the next line rules that out.
    const auto area = ContainerComponent::getCommentArea (net.getChain());
    ASSERT_GT (area.x, 0);
    const juce::Rectangle<int> commentArea (graph.getRootComponent()->getRight(), graph.getRootComponent()->getY(), area.x, area.y);
    ASSERT_TRUE (graph.getLocalBounds().contains (commentArea)) << "the view keeps the room";

    // At scale 1 a component pixel is an image pixel, so the same x and y address the same spot in
    // the snapshot and in the reference image.
    const auto painted = graph.createComponentSnapshot (commentArea, false, 1.0f);

    juce::Image expected (juce::Image::ARGB, area.x, area.y, true);
    {
        juce::Graphics g (expected);
        // The reference image begins at the comment's corner, so the help renders into the area
        // moved to the origin.
        help.render (g, commentArea.withZeroOrigin().toFloat());
    }

    // "drawn" counts the reference's pixels that are not fully transparent; without it two blank
    // images would pass as equal.
    int differing = 0, drawn = 0;

    for (int y = 0; y < area.y; ++y)
        for (int x = 0; x < area.x; ++x)
        {
            differing += painted.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;
            drawn += expected.getPixelAt (x, y).getAlpha() != 0 ? 1 : 0;
        }

    EXPECT_GT (drawn, area.x * area.y / 2) << "the comment fills most of its room";
    EXPECT_EQ (differing, 0) << "the view shows the root's comment as its help draws it";

    // Without "ShowComments" the view holds the root's comment button in the collapsed room.
    net.network.getValueTree().setProperty ("ShowComments", false, nullptr);
    graph.rebuildNodes();
    auto* button = help.getCommentButton();
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getParentComponent(), &graph);
    EXPECT_TRUE (button->isVisible());

    juce::Image sink (juce::Image::ARGB, graph.getWidth(), graph.getHeight(), true);
    juce::Graphics g (sink);
    graph.paintEntireComponent (g, false);
    // The position is checked after a paint pass. The 30 by 30 room loses 3 on each side: with the
    // root's right edge at 200 and its top at 10, the button is 24 by 24 at (203, 13).
    EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (graph.getRootComponent()->getRight(), graph.getRootComponent()->getY(), 30, 30).reduced (3));
}

TEST (DspNetworkGraph, ASubContainerMakesRoomForTheBreadcrumbBar)
{
    ChainNetwork net;
    kobu::PooledUIUpdater updater;

    juce::ValueTree inner ("Node", { { "ID", "inner" }, { "FactoryPath", "container.chain" } });
    // Appending the tree is what makes the network create the node, so the lookup by ID follows
    // it.
    net.network.getRootTree().getOrCreateChildWithName ("Nodes", nullptr).appendChild (inner, nullptr);
    auto* container = net.network.getNodeWithId ("inner");
    ASSERT_NE (container, nullptr) << net.network.getLastCreationError();

    DspNetworkGraph graph (net.network, &updater);
    graph.resizeNodes();
    const auto rootHeight = graph.getHeight();

    graph.setCurrentRoot (container);
    ASSERT_EQ (graph.getDisplayedRoot(), container);
    ASSERT_EQ (graph.getNumBreadcrumbButtons(), 2);

    // The sub-root's box keeps the room of its comment; the view adds no comment box of its
    // own, which only the network's root gets.
    juce::SharedResourcePointer<HelpManager::Registry> helps;
    // Whole numbers keep rounding out of this test: the comment box is 100 + 30 = 130 wide and 40
    // + 20 = 60 high.
    helps->getFor (*container).setHelpSize (100.0f, 40.0f);

    graph.resizeNodes();
    const auto box = NodeBoxLayout::getGraphBounds (*container, {}, &updater);
    EXPECT_LT (box.getHeight(), rootHeight) << "the inner chain is smaller than the root that holds it";
    EXPECT_EQ (graph.getHeight(), box.getHeight() + 20 + 60) << "its box with its comment, 60 lower";

    // The bar needs 60 plus the widths of its buttons. Two buttons of 50 and 70 would keep the
    // view at least 180 wide, however narrow the box is.
    auto buttons = 60;

    for (int i = 0; i < graph.getNumBreadcrumbButtons(); ++i)
        if (auto* b = graph.getBreadcrumbButton (i))
            buttons += b->getWidth();

    EXPECT_EQ (graph.getWidth(), juce::jmax (box.getWidth() + 20, buttons));
    EXPECT_EQ (graph.getRootComponent()->getWidth(), box.getWidth() - 130) << "the component leaves the comment's room free";

    // Null selects the network's own root again, which also removes the breadcrumbs.
    graph.setCurrentRoot (nullptr);
    EXPECT_EQ (graph.getDisplayedRoot(), net.network.getRootNode());
    EXPECT_EQ (graph.getNumBreadcrumbButtons(), 0);
}

TEST (DspNetworkGraph, ThePassMeasuresEveryShownExtraEditorAgain)
{
    ChainNetwork net;
    kobu::PooledUIUpdater updater;
    DspNetworkGraph graph (net.network, &updater);

    auto node = net.makeNode ("w", 0, { 200, 30 });
    auto& wrapper = dynamic_cast<TestWrapperNode&> (*node);
    auto component = NodeComponent::createFor (node.get(), &updater);
    // The test keeps ownership. The component is declared after the graph, so it is destroyed
    // first and detaches itself from its parent.
    graph.getRootComponent()->addAndMakeVisible (*component);

    // Makes sure the node has been measured once, so that the editor count taken next is a settled
    // baseline.
    NodeBoxLayout::getExtraComponentBounds (wrapper, &updater);
    const auto made = wrapper.numEditorsMade;

    graph.resizeNodes();
    // The pass leaves the stored size cleared; the next request for the bounds then has to build
    // exactly one new editor.
    EXPECT_EQ (wrapper.extraComponentSize[1], -1) << "marked as not measured";
    NodeBoxLayout::getExtraComponentBounds (wrapper, &updater);
    EXPECT_EQ (wrapper.numEditorsMade, made + 1);

    // The walk visits the component before its children and stops at the first true.
    juce::Array<NodeBase*> visited;
    // The callback returns true at the added node, which ends the walk and becomes its result. The
    // list shows the root's component was visited first.
    EXPECT_TRUE (DspNetworkGraph::forEachNodeComponent (&graph, [&] (NodeComponent& c) { visited.add (c.getNode()); return c.getNode() == node.get(); }));
    EXPECT_EQ (visited, (juce::Array<NodeBase*> { net.network.getRootNode(), node.get() }));

    visited.clear();
    // A callback that stays false lets the walk run through both components, and the result is
    // false.
    EXPECT_FALSE (DspNetworkGraph::forEachNodeComponent (&graph, [&] (NodeComponent& c) { visited.add (c.getNode()); return false; }));
    EXPECT_EQ (visited.size(), 2);
}

} // namespace vantra

namespace vantra
{

TEST (NodeComponent, TheSpecsNodeGetsItsOwnComponentInTheGraph)
{
    boxtest::ChainNetwork net;
    kobu::PooledUIUpdater updater;

    juce::ValueTree specs ("Node", { { "ID", "s" }, { "FactoryPath", "analyse.specs" } });
    net.network.getRootTree().getOrCreateChildWithName ("Nodes", nullptr).appendChild (specs, nullptr);
    auto* node = net.network.getNodeWithId ("s");
    ASSERT_NE (node, nullptr) << net.network.getLastCreationError();

    auto component = NodeComponent::createFor (node, &updater);
    // The factory returns the base type, so a dynamic_cast tells which component the node got.
    EXPECT_NE (dynamic_cast<analyse::SpecNodeComponent*> (component.get()), nullptr);

    auto other = NodeComponent::createFor (net.network.getRootNode(), &updater);
    ASSERT_NE (other, nullptr);
    // The cast has to fail here: the root gets a component of its own, but not the one for
    // "analyse.specs".
    EXPECT_EQ (dynamic_cast<analyse::SpecNodeComponent*> (other.get()), nullptr);
    EXPECT_EQ (other->getNode(), net.network.getRootNode());
}

} // namespace vantra
