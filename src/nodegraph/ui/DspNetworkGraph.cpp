#include "nodegraph/ui/DspNetworkGraph.h"

#include "nodegraph/interpreted/WrapperNode.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ui/NodeBoxLayout.h"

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
                    {
                        safe->setCurrentRoot (weak.get());
                        safe->resizeNodes();
                    }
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
