// Folding the graph onto its selection and zooming it to fit: which nodes fold, the 30-node
// rule (more zoom at once, 30 or fewer after 300 ms behind the snapshot), the empty selection,
// the zoom areas, and graphs that are closed before their deferred steps run.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ui/DspNetworkGraphActions.h"
#include "support/MessageLoop.h"
#include "ui/widgets/ZoomableViewport.h"
#include "update/PooledUIUpdater.h"

#include <gtest/gtest.h>

namespace vantra
{

namespace
{
    juce::ValueTree actionNode (const juce::String& id, const juce::String& path)
    {
        // The two properties are all that the network needs here to make a node; parameters and
        // child lists are left out.
        return juce::ValueTree ("Node", { { "ID", id }, { "FactoryPath", path } });
    }

    /** The network "n": root chain n holds the chain outer (holding the chain inner with the
        gains deep1 and deep2) and the gains side1 ... sideN; a graph of it in a viewport.
    */
    struct ActionsFixture
    {
        // Builds the trees from the inside out, so that outer enters the network with its whole
        // content. The network then has numSideNodes + 5 nodes.
        explicit ActionsFixture (int numSideNodes)
        {
            auto inner = actionNode ("inner", "container.chain");
            inner.getOrCreateChildWithName ("Nodes", nullptr).appendChild (actionNode ("deep1", "core.gain"), nullptr);
            inner.getOrCreateChildWithName ("Nodes", nullptr).appendChild (actionNode ("deep2", "core.gain"), nullptr);
            auto outer = actionNode ("outer", "container.chain");
            outer.getOrCreateChildWithName ("Nodes", nullptr).appendChild (inner, nullptr);

            auto rootNodes = network.getRootTree().getOrCreateChildWithName ("Nodes", nullptr);
            rootNodes.appendChild (outer, nullptr);

            for (int i = 1; i <= numSideNodes; ++i)
                rootNodes.appendChild (actionNode ("side" + juce::String (i), "core.gain"), nullptr);

            // The viewport gets its size before its content, because zooming to an area depends on
            // the space there is to fill.
            viewport.setSize (800, 600);
            auto g = std::make_unique<DspNetworkGraph> (network, &updater);
            // The viewport takes ownership of the graph, so this plain pointer holds only until
            // the content is replaced or set to null.
            graph = g.get();
            viewport.setContent (std::move (g));
            graph->resizeNodes();
        }

        bool isFolded (const juce::String& id)
        {
            // A missing property reads as false, so "never folded" and "unfolded" look the same
            // here. The id must exist, as the node is used without a check.
            return (bool) network.getNodeWithId (id)->getValueTree()["Folded"];
        }

        void select (const juce::String& id)
        {
            // Cleared first, so that the selection is exactly this one node.
            network.deselectAll();
            network.addToSelection (network.getNodeWithId (id), {});
        }

        // The order of the members matters: they are destroyed from the last to the first, so the
        // viewport takes the graph down while the updater, the network and the registry still
        // exist.
        NodePropertyRegistry::ScopedReference registry;
        DspNetwork network { juce::ValueTree ("Network", { { "ID", "n" } }, { actionNode ("n", "container.chain") }), nullptr };
        kobu::PooledUIUpdater updater;
        kobu::ZoomableViewport viewport;
        DspNetworkGraph* graph = nullptr;
    };

    /** The node trees besides the side nodes: n, outer, inner, deep1 and deep2. */
    constexpr int numFixedNodes = 5;
} // namespace

// Runs the same fold on both sides of the limit. The limit itself still belongs to the small
// networks: 30 nodes defer the zoom, 31 do not.
TEST (DspNetworkGraphActions, SmallNetworksZoomLaterBehindTheSnapshotLargeOnesAtOnce)
{
    const struct
    {
        const char* name;
        int numNodes;
        bool deferred;
    } cases[] = {
        { "30 nodes", DspNetworkGraph::Actions::manyNodes, true },
        { "31 nodes", DspNetworkGraph::Actions::manyNodes + 1, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // 30 - 5 makes 25 side nodes and 31 - 5 makes 26.
        ActionsFixture f (c.numNodes - numFixedNodes);
        // A node that failed to be made would shift the count and put both cases on the same side
        // of the limit.
        ASSERT_EQ (f.network.getNumNodes(), c.numNodes) << f.network.getLastCreationError();
        EXPECT_EQ (DspNetworkGraph::Actions::hasManyNodes (f.network), ! c.deferred);

        f.select ("side1");
        const auto zoomBefore = f.viewport.getZoomFactor();
        // Taken before the fold, so that the measured time covers the whole delay.
        const auto started = juce::Time::getMillisecondCounter();
        DspNetworkGraph::Actions::foldUnselectedNodes (*f.graph);

        EXPECT_TRUE (f.isFolded ("side2")) << "the tree changes at once either way";
        EXPECT_EQ (f.viewport.hasSwapSnapshot(), c.deferred);

        if (c.deferred)
        {
            EXPECT_FLOAT_EQ (f.viewport.getSwapScaleStep(), DspNetworkGraph::Actions::foldSnapshotStep);
            EXPECT_FLOAT_EQ (f.viewport.getZoomFactor(), zoomBefore) << "not zoomed yet";
            ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the zoom step", [&] { return ! f.viewport.hasSwapSnapshot(); }));
            // Only a lower bound is checked, since a busy message loop may run the step later. The
            // unsigned difference stays right even when the counter wraps round.
            EXPECT_GE (juce::Time::getMillisecondCounter() - started, (juce::uint32) DspNetworkGraph::Actions::foldZoomDelayMilliseconds);
        }

        EXPECT_TRUE (f.graph->isVisible());
        EXPECT_NE (f.viewport.getZoomFactor(), zoomBefore) << "zoomed onto the one box";
    }
}

TEST (DspNetworkGraphActions, FoldingKeepsTheSelectionItsContainersAndItsChildren)
{
    const struct
    {
        const char* name;
        // Selected are the ids to start from; the other two lists name what must be open and what
        // must be folded after the command.
        juce::StringArray selected, unfolded, folded;
    } cases[] = {
        { "a chain in the middle", { "inner" }, { "outer", "inner", "deep1", "deep2" }, { "side1", "side2" } },
        { "a node deep inside", { "deep2" }, { "outer", "inner", "deep2" }, { "deep1", "side1", "side2" } },
        { "two nodes", { "deep1", "side2" }, { "outer", "inner", "deep1", "side2" }, { "deep2", "side1" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ActionsFixture f (2);
        f.network.deselectAll();

        // With these modifiers each call adds to the selection, which the case of two nodes needs.
        for (const auto& id : c.selected)
            f.network.addToSelection (f.network.getNodeWithId (id), { true, false, false, false });

        // Makes sure that every id was taken up; otherwise the fold would be judged for a smaller
        // selection.
        ASSERT_EQ (f.network.getSelection().size(), c.selected.size());
        DspNetworkGraph::Actions::foldUnselectedNodes (*f.graph);

        // With deep2 selected, outer and inner stay open because they hold it, while its sibling
        // deep1 folds. With inner selected, both of its children stay open.
        for (const auto& id : c.unfolded)
            EXPECT_FALSE (f.isFolded (id)) << id;

        for (const auto& id : c.folded)
            EXPECT_TRUE (f.isFolded (id)) << id;

        // Asks for the property itself, because a written false would read the same as none.
        EXPECT_FALSE (f.network.getRootNode()->getValueTree().hasProperty ("Folded")) << "the root is left as it is";

        // Closed before the deferred zoom: it finds no graph and does nothing.
        f.viewport.setContent (nullptr);
        // Waits 50 ms longer than the delay, so that the step has come due without a graph. The
        // fixture's graph pointer must not be used any more.
        kobu::test::runMessageLoopFor (DspNetworkGraph::Actions::foldZoomDelayMilliseconds + 50);
    }
}

TEST (DspNetworkGraphActions, AnEmptySelectionUnfoldsEverythingAndFits)
{
    ActionsFixture f (2);
    // Folds something first, so that there is something to unfold.
    f.select ("deep1");
    DspNetworkGraph::Actions::foldUnselectedNodes (*f.graph);
    ASSERT_TRUE (f.isFolded ("side1"));
    // The fold's snapshot has to be gone; otherwise it could pass for the one that the fit shows
    // below.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the fold's zoom", [&] { return ! f.viewport.hasSwapSnapshot(); }));

    f.network.deselectAll();
    const auto started = juce::Time::getMillisecondCounter();
    DspNetworkGraph::Actions::foldUnselectedNodes (*f.graph);

    for (const auto* id : { "outer", "inner", "deep1", "deep2", "side1", "side2" })
        EXPECT_FALSE (f.isFolded (id)) << id;

    EXPECT_TRUE (f.viewport.hasSwapSnapshot());
    // The step tells the two deferred paths apart: the empty selection goes the way of the fit,
    // not of the fold.
    EXPECT_FLOAT_EQ (f.viewport.getSwapScaleStep(), DspNetworkGraph::Actions::fitSnapshotStep);
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the fit step", [&] { return ! f.viewport.hasSwapSnapshot(); }));
    EXPECT_GE (juce::Time::getMillisecondCounter() - started, (juce::uint32) DspNetworkGraph::Actions::fitDelayMilliseconds);

    // Closed before the fit step.
    DspNetworkGraph::Actions::zoomFit (*f.graph);
    f.viewport.setContent (nullptr);
    kobu::test::runMessageLoopFor (DspNetworkGraph::Actions::fitDelayMilliseconds + 50);
}

TEST (DspNetworkGraphActions, ZoomAreasFollowTheShowingBoxes)
{
    ActionsFixture f (2);
    auto* rc = f.graph->getRootComponent();
    ASSERT_NE (rc, nullptr);

    // The fit leaves a margin of 20 on each side, the selection's area one of 10.
    EXPECT_EQ (DspNetworkGraph::Actions::getFitZoomArea (*f.graph), rc->getBoundsInParent().expanded (20));

    // Nothing selected or showing: the empty area, expanded.
    f.network.deselectAll();
    // An empty rectangle at the origin grows by 10 on each side: x and y become -10, width and
    // height 20.
    EXPECT_EQ (DspNetworkGraph::Actions::getSelectionZoomArea (*f.graph), juce::Rectangle<int> (-10, -10, 20, 20));

    // The boxes that the root's container shows for two of its nodes.
    juce::Array<NodeComponent*> boxes;
    DspNetworkGraph::collectShowingNodeComponents (boxes, f.graph);
    NodeComponent* side1 = nullptr;
    NodeComponent* side2 = nullptr;

    for (auto* b : boxes)
    {
        // A box may have no node, so this is checked before the id is read.
        if (b->getNode() != nullptr && b->getNode()->getId() == "side1")
            side1 = b;
        else if (b->getNode() != nullptr && b->getNode()->getId() == "side2")
            side2 = b;
    }

    ASSERT_NE (side1, nullptr);
    ASSERT_NE (side2, nullptr);

    f.network.addToSelection (side1->getNode(), {});
    f.network.addToSelection (side2->getNode(), { true, false, false, false });
    // The boxes lie deeper in the component tree, so their bounds are converted to the graph's
    // coordinates before they are joined.
    const auto a1 = f.graph->getLocalArea (side1, side1->getLocalBounds());
    const auto a2 = f.graph->getLocalArea (side2, side2->getLocalBounds());
    // The margin goes once round the union, not round each box.
    EXPECT_EQ (DspNetworkGraph::Actions::getSelectionZoomArea (*f.graph), a1.getUnion (a2).expanded (10));

    // A hidden box leaves the area; a component that edits its connections joins it.
    side2->setVisible (false);
    // side2 is still selected; only what shows counts.
    EXPECT_EQ (DspNetworkGraph::Actions::getSelectionZoomArea (*f.graph), a1.expanded (10));

    side1->setVisible (false);
    EXPECT_EQ (DspNetworkGraph::Actions::getSelectionZoomArea (*f.graph), juce::Rectangle<int> (-10, -10, 20, 20));

    juce::Component editing;
    editing.setBounds (5, 7, 30, 20);
    rc->addAndMakeVisible (editing);
    // The property alone marks the component: a plain one without a node is taken in. In the root
    // component's coordinates its area grows from (5, 7, 30, 20) to (-5, -3, 50, 40).
    editing.getProperties().set (DspNetworkGraph::Actions::editingConnectionsProperty, true);
    EXPECT_EQ (DspNetworkGraph::Actions::getSelectionZoomArea (*f.graph), f.graph->getLocalArea (&editing, editing.getLocalBounds()).expanded (10));
    // Taken out again, or it would add to the areas checked below.
    rc->removeChildComponent (&editing);

    // A box inside a hidden component that is no box shows as little as a hidden box.
    side1->setVisible (true);
    juce::Component holder;
    holder.setBounds (rc->getLocalBounds());
    // Added without being made visible, so the holder stays hidden.
    rc->addChildComponent (holder);
    // Moves the box out of its old parent. side1 counts as visible itself while its parent is not,
    // so looking at the box's own flag would not be enough.
    holder.addAndMakeVisible (side1);

    // Collects a new list on each call, so that it follows the change of visibility.
    auto showing = [&]
    {
        juce::Array<NodeComponent*> list;
        DspNetworkGraph::collectShowingNodeComponents (list, f.graph);
        return list;
    };

    EXPECT_FALSE (showing().contains (side1));
    EXPECT_EQ (DspNetworkGraph::Actions::getSelectionZoomArea (*f.graph), juce::Rectangle<int> (-10, -10, 20, 20));

    holder.setVisible (true);
    EXPECT_TRUE (showing().contains (side1));
    // The box goes back to the root component before the holder, a local variable, is taken out.
    rc->addAndMakeVisible (side1);
    rc->removeChildComponent (&holder);

    // A container shown as the root: the whole graph.
    f.graph->setCurrentRootNode (f.network.getNodeWithId ("outer"), false, false);
    // With a container other than the network's root on show, the area comes from the graph's own
    // bounds and no longer from the root component's.
    EXPECT_EQ (DspNetworkGraph::Actions::getFitZoomArea (*f.graph), f.graph->getLocalBounds().expanded (20));
}

} // namespace vantra
