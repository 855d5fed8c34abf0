/*
 * Folds or unfolds the node trees of a graph, then fits the enclosing viewport to the result.
 * Unless a fold finds a large graph, the viewport first takes a snapshot; then "Folded" is written
 * into the value trees, and a delayed callback drops the snapshot and zooms. The zoom area is
 * computed in that last step, from the component bounds at that time, so it can follow the layout
 * changes that the folding brings. Between the steps only a weak reference to the graph, the due
 * time and the function to call are kept.
 */
#include "nodegraph/ui/DspNetworkGraphActions.h"

#include "nodegraph/NodeBase.h"
#include "nodegraph/network/DspNetwork.h"
#include "ui/widgets/ZoomableViewport.h"

#include <functional>

namespace vantra
{

namespace
{
    /** Calls the function on the message thread once the delay has passed, as long as the
        graph exists. A JUCE timer may fire early (it counts from the timer thread's last
        wake-up), so an early call waits again for the rest.
    */
    void callLater (DspNetworkGraph& graph, int delayMilliseconds, std::function<void (DspNetworkGraph&)> f)
    {
        struct Deferred
        {
            static void run (juce::WeakReference<DspNetworkGraph> graph, juce::uint32 due, std::function<void (DspNetworkGraph&)> f)
            {
                if (graph.get() == nullptr)
                    return;

                // The unsigned difference read as signed stays right when the millisecond counter
                // wraps: with due at 5 and the counter at 4294967291 it is 10. Zero or less means
                // the time has come.
                const auto remaining = (juce::int32) (due - juce::Time::getMillisecondCounter());

                if (remaining > 0)
                    juce::Timer::callAfterDelay ((int) remaining, [graph, due, f = std::move (f)]() mutable { run (graph, due, std::move (f)); });
                else
                    f (*graph.get());
            }
        };

        juce::WeakReference<DspNetworkGraph> weak (&graph);
        const auto due = juce::Time::getMillisecondCounter() + (juce::uint32) delayMilliseconds;
        juce::Timer::callAfterDelay (delayMilliseconds, [weak, due, f = std::move (f)]() mutable { Deferred::run (weak, due, std::move (f)); });
    }

    /** True when the component and every parent up to the graph are visible. */
    bool isShowingInGraph (const juce::Component& c, const DspNetworkGraph& graph)
    {
        // The loop stops before the graph, so the graph's own visibility does not count.
        for (auto* p = &c; p != nullptr && p != &graph; p = p->getParentComponent())
            if (! p->isVisible())
                return false;

        return true;
    }

    void endTransition (kobu::ZoomableViewport* viewport)
    {
        if (viewport != nullptr)
            viewport->clearSwapSnapshot();
    }

    void finishZoom (DspNetworkGraph& graph, juce::Rectangle<int> area)
    {
        if (auto* viewport = graph.findParentComponentOfClass<kobu::ZoomableViewport>())
            viewport->zoomToRectangle (area);

        graph.repaint();

        // Keyboard focus can only go to a component that is on screen, and a deferred call may
        // come while the graph is hidden.
        if (graph.isShowing())
            graph.grabKeyboardFocus();
    }

    /** True when b is a or lies above or below a in the container tree. */
    bool isRelated (const NodeBase* a, const NodeBase* b)
    {
        if (a == nullptr || b == nullptr)
            return false;

        // The walk starts at a itself, so a node is related to itself. The limit of 1024 steps
        // ends it even if the parent chain never reached null.
        int depth = 0;

        for (auto* p = a; p != nullptr && depth < 1024; p = p->getParentNode(), ++depth)
            if (p == b)
                return true;

        depth = 0;

        for (auto* p = b; p != nullptr && depth < 1024; p = p->getParentNode(), ++depth)
            if (p == a)
                return true;

        return false;
    }

    // Has the signature that callLater() expects, so the same step can run at once for a large
    // graph and delayed for a small one.
    void foldZoomStep (DspNetworkGraph& graph)
    {
        endTransition (graph.findParentComponentOfClass<kobu::ZoomableViewport>());
        finishZoom (graph, DspNetworkGraph::Actions::getSelectionZoomArea (graph));
    }
} // namespace

bool DspNetworkGraph::Actions::hasManyNodes (const DspNetwork& network)
{
    int count = 0;

    // Depth first, stopping as soon as the count is past the limit.
    std::function<bool (const juce::ValueTree&)> walk = [&] (const juce::ValueTree& t)
    {
        // With manyNodes at 30, the 31st "Node" tree ends the walk; exactly 30 still count as few.
        if (t.hasType ("Node") && ++count > manyNodes)
            return true;

        for (const auto& child : t)
            if (walk (child))
                return true;

        return false;
    };

    return walk (network.getValueTree());
}

void DspNetworkGraph::Actions::foldUnselectedNodes (DspNetworkGraph& graph)
{
    auto& network = graph.getNetwork();
    // Dead references are dropped here, so an empty array means no live node, and the first entry
    // can be dereferenced below.
    juce::Array<juce::WeakReference<NodeBase>> selection;

    for (const auto& s : network.getSelection())
        if (s.get() != nullptr)
            selection.add (s);

    if (selection.isEmpty())
    {
        zoomFit (graph);
        return;
    }

    auto* first = selection.getFirst().get();
    auto* shown = graph.getDisplayedRoot();

    // A root shown inside the first selected node gives way to that node.
    if (shown != nullptr && shown != first && shown->getValueTree().isAChildOf (first->getValueTree()))
        graph.setCurrentRootNode (first, true, true);

    const auto many = hasManyNodes (network);
    auto* viewport = graph.findParentComponentOfClass<kobu::ZoomableViewport>();

    // The picture has to be taken before the first "Folded" changes, or it would show the graph
    // already folding.
    if (! many && viewport != nullptr)
        viewport->makeSwapSnapshot (foldSnapshotStep);

    auto* root = network.getRootNode();

    for (const auto& weak : network.getListOfUsedNodes())
    {
        auto* n = weak.get();

        if (n == nullptr || n == root)
            continue;

        auto related = false;

        for (const auto& s : selection)
            related = related || isRelated (n, s.get());

        // Related nodes are written too, with false, so a folded parent of the selection opens.
        // With A holding B, C beside A, and B selected, A and B unfold and C folds.
        n->getValueTree().setProperty ("Folded", ! related, n->getUndoManager());
    }

    if (many)
        foldZoomStep (graph);
    else
        callLater (graph, foldZoomDelayMilliseconds, foldZoomStep);
}

void DspNetworkGraph::Actions::zoomFit (DspNetworkGraph& graph)
{
    auto& network = graph.getNetwork();

    if (auto* viewport = graph.findParentComponentOfClass<kobu::ZoomableViewport>())
        viewport->makeSwapSnapshot (fitSnapshotStep);

    for (const auto& weak : network.getListOfUsedNodes())
        if (auto* n = weak.get())
            n->getValueTree().setProperty ("Folded", false, n->getUndoManager());

    // The viewport is looked up again when the callback runs, since only the graph is guarded
    // against deletion in between.
    callLater (graph, fitDelayMilliseconds, [] (DspNetworkGraph& g)
    {
        endTransition (g.findParentComponentOfClass<kobu::ZoomableViewport>());
        finishZoom (g, getFitZoomArea (g));
    });
}

juce::Rectangle<int> DspNetworkGraph::Actions::getSelectionZoomArea (DspNetworkGraph& graph)
{
    auto& network = graph.getNetwork();
    juce::Rectangle<int> area;
    auto any = false;

    const auto add = [&] (juce::Component& c)
    {
        const auto r = graph.getLocalArea (&c, c.getLocalBounds());

        if (r.isEmpty() || ! isShowingInGraph (c, graph))
            return;

        area = any ? area.getUnion (r) : r;
        any = true;
    };

    // A std::function, since the lambda calls itself. Boxes at (0, 0, 100, 50) and (200, 20, 50,
    // 50) give the union (0, 0, 250, 70), returned as (-10, -10, 270, 90).
    std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
    {
        if (auto* nc = dynamic_cast<NodeComponent*> (&c))
        {
            if (network.isSelected (nc->getNode()))
                add (c);
        }
        else if ((bool) c.getProperties()[editingConnectionsProperty])
        {
            add (c);
        }

        for (auto* child : c.getChildren())
            walk (*child);
    };

    for (auto* child : graph.getChildren())
        walk (*child);

    return area.expanded (10);
}

juce::Rectangle<int> DspNetworkGraph::Actions::getFitZoomArea (DspNetworkGraph& graph)
{
    juce::Rectangle<int> area;

    // Without a root component the area stays empty and comes back as (-20, -20, 40, 40).
    if (graph.getDisplayedRoot() != graph.getNetwork().getRootNode())
        area = graph.getLocalBounds();
    else if (auto* rc = graph.getRootComponent())
        area = rc->getBoundsInParent();

    return area.expanded (20);
}

} // namespace vantra
