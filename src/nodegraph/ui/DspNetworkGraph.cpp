#include "nodegraph/ui/DspNetworkGraph.h"

#include "nodegraph/interpreted/WrapperNode.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ui/NodeBoxLayout.h"
#include "ui/widgets/ZoomableViewport.h"

#include <functional>

namespace vantra
{

DspNetworkGraph::BreadcrumbButton::BreadcrumbButton (NodeBase& n)
    : juce::TextButton (n.getId()),
      node (&n)
{
    setSize ((int) NodeBoxLayout::getTitleWidth (n) + 20, 24);
}

//==============================================================================
DspNetworkGraph::DspNetworkGraph (DspNetwork& n, kobu::PooledUIUpdater* u)
    : network (n),
      updater (u)
{
    addAndMakeVisible (modulationDragOverlay);
    rebuild();
}

DspNetworkGraph::~DspNetworkGraph()
{
    rootComponent = nullptr;
    breadcrumbs.clear();
}

NodeBase* DspNetworkGraph::getDisplayedRoot() const
{
    if (auto* root = currentRoot.get())
        return root;

    return network.getRootNode();
}

void DspNetworkGraph::setCurrentRoot (NodeBase* newRoot)
{
    currentRoot = newRoot != network.getRootNode() ? newRoot : nullptr;
    rebuild();
}

namespace graphRootHelpers
{
    /** A switch of the shown root, undone by switching back. */
    struct RootUndoAction : public juce::UndoableAction
    {
        RootUndoAction (DspNetworkGraph& g, NodeBase* oldRootNode, NodeBase* newRootNode)
            : graph (&g), oldRoot (oldRootNode), newRoot (newRootNode) {}

        bool perform() override
        {
            if (auto* g = graph.get())
                g->setCurrentRootNode (newRoot.get(), false, true);

            return true;
        }

        bool undo() override
        {
            if (auto* g = graph.get())
                g->setCurrentRootNode (oldRoot.get(), false, true);

            return true;
        }

        juce::WeakReference<DspNetworkGraph> graph;
        juce::WeakReference<NodeBase> oldRoot, newRoot;
    };

    /** Calls the function once the millisecond counter has reached the due time. JUCE counts a
        new timer's first period from the timer thread's last wake-up, so callAfterDelay() may
        fire early (by tens of milliseconds on a busy machine): the call then waits again for
        what is left.
    */
    void callWhenDue (juce::uint32 dueTime, std::function<void()> f)
    {
        const auto remaining = (juce::int32) (dueTime - juce::Time::getMillisecondCounter());

        if (remaining > 0)
            juce::Timer::callAfterDelay ((int) remaining, [dueTime, f = std::move (f)]() mutable { callWhenDue (dueTime, std::move (f)); });
        else
            f();
    }
} // namespace graphRootHelpers

void DspNetworkGraph::setCurrentRootNode (NodeBase* newRoot, bool useUndo, bool animate)
{
    if (newRoot == network.getRootNode())
        newRoot = nullptr;

    if (newRoot == currentRoot.get())
        return;

    if (useUndo)
    {
        const auto name = newRoot != nullptr ? newRoot->getName() : network.getValueTree()["ID"].toString();
        rootUndoManager.beginNewTransaction ("show " + name + " as root");
        rootUndoManager.perform (new graphRootHelpers::RootUndoAction (*this, currentRoot.get(), newRoot));
        return;
    }

    auto* oldShown = getDisplayedRoot();
    currentRoot = newRoot;
    auto* newShown = getDisplayedRoot();
    const auto inwards = oldShown != nullptr && newShown != nullptr
                      && newShown->getValueTree().isAChildOf (oldShown->getValueTree());

    auto* viewport = findParentComponentOfClass<kobu::ZoomableViewport>();

    if (animate && viewport != nullptr)
    {
        viewport->makeSwapSnapshot (inwards ? zoomStepInwards : zoomStepOutwards);

        juce::WeakReference<DspNetworkGraph> safeThis (this);
        graphRootHelpers::callWhenDue (juce::Time::getMillisecondCounter() + (juce::uint32) rebuildDelayMilliseconds, [safeThis]
        {
            if (auto* g = safeThis.get())
                g->finishRootChange();
        });

        return;
    }

    finishRootChange();
}

void DspNetworkGraph::finishRootChange()
{
    auto* viewport = findParentComponentOfClass<kobu::ZoomableViewport>();

    if (viewport != nullptr)
    {
        viewport->clearSwapSnapshot();
        viewport->repaint();
    }

    rebuildNodes();

    if (viewport != nullptr)
        viewport->zoomToRectangle (getBoundsInParent().expanded (20));

    repaint();
}

void DspNetworkGraph::rebuild()
{
    rootComponent = nullptr;
    breadcrumbs.clear();

    if (auto* root = currentRoot.get())
    {
        // The way from the network's root down to the current root, one button each.
        juce::Array<NodeBase*> path;

        for (auto* n = root; n != nullptr && path.size() < 1024; n = n->getParentNode())
            path.insert (0, n);

        for (auto* n : path)
        {
            auto* b = breadcrumbs.add (new BreadcrumbButton (*n));
            b->onClick = [this, weak = juce::WeakReference<NodeBase> (n)]
            {
                juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<DspNetworkGraph> (this), weak]
                {
                    if (safe != nullptr)
                        safe->setCurrentRootNode (weak.get(), true, true);
                });
            };
            addAndMakeVisible (b);
        }
    }

    if (auto* displayed = getDisplayedRoot())
    {
        rootComponent = NodeComponent::createFor (displayed, updater);
        addAndMakeVisible (*rootComponent);
    }

    modulationDragOverlay.toFront (false);
    resized();
}

void DspNetworkGraph::rebuildNodes()
{
    rebuild();
    resizeNodes();
}

void DspNetworkGraph::resizeNodes()
{
    auto* root = getDisplayedRoot();

    if (root == nullptr)
        return;

    const juce::ScopedValueSetter<bool> resizeFlag (resizing, true);

    forEachNodeComponent (this, [] (NodeComponent& c)
    {
        if (auto* wrapper = dynamic_cast<WrapperNode*> (c.getNode()))
            NodeBoxLayout::resetExtraComponentBounds (*wrapper);

        return false;
    });

    rootBounds = NodeBoxLayout::getGraphBounds (*root, { 10, 10 }, updater);
    auto w = rootBounds.getWidth(), h = rootBounds.getHeight();
    const auto showsNetworkRoot = root == network.getRootNode();

    if (showsNetworkRoot)
    {
        const auto extent = helps->getFor (*root).getHelpExtent().toInt();

        if (extent.x > 0 && extent.y > 0)
        {
            if (HelpManager::isHelpBelow (*root))
                h = juce::jmax (0, h + extent.y);
            else
                w = juce::jmax (0, w + extent.x);
        }
    }

    auto breadcrumbWidth = 60;

    for (auto* b : breadcrumbs)
        breadcrumbWidth += b->getWidth();

    setSize (juce::jmax (w + 20, breadcrumbWidth), showsNetworkRoot ? h + 20 : h + breadcrumbHeight + 20);
    resized();
}

void DspNetworkGraph::resized()
{
    auto x = 10;

    for (auto* b : breadcrumbs)
    {
        b->setTopLeftPosition (x, 10);
        x += b->getWidth();
    }

    if (rootComponent != nullptr)
    {
        const auto top = breadcrumbs.isEmpty() ? 0 : breadcrumbHeight;
        rootComponent->setBounds (rootBounds.translated (0, top));
    }

    modulationDragOverlay.setBounds (getLocalBounds());
}

void DspNetworkGraph::collectShowingNodeComponents (juce::Array<NodeComponent*>& list, juce::Component* parent)
{
    if (parent == nullptr)
        return;

    for (auto* c : parent->getChildren())
    {
        if (auto* nc = dynamic_cast<NodeComponent*> (c))
        {
            if (! nc->isVisible())
                continue;

            bool visible = true;

            for (auto* p = nc->getParentComponent(); p != nullptr && p != parent; p = p->getParentComponent())
                visible = visible && p->isVisible();

            if (visible)
                list.add (nc);
        }

        collectShowingNodeComponents (list, c);
    }
}

bool DspNetworkGraph::forEachNodeComponent (juce::Component* c, const std::function<bool (NodeComponent&)>& f)
{
    if (c == nullptr)
        return false;

    if (auto* nc = dynamic_cast<NodeComponent*> (c))
        if (f (*nc))
            return true;

    for (auto* child : c->getChildren())
        if (forEachNodeComponent (child, f))
            return true;

    return false;
}

} // namespace vantra
