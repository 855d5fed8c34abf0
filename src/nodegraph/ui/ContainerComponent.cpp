/*
 * Implements the box of a container node, which holds the boxes of its children. Changes in the
 * node's tree reach the box through the Updater, which merges them into one pending action and
 * runs it later, either refreshing the children here or asking the graph to rebuild.
 * refreshChildComponents() is the one place that fills the child list, with shown children only,
 * so positions in the box and in the tree can differ. Mouse handling keeps two separate markers,
 * insertPosition for the hovered gap and dropIndex for a dragged node, both -1 when unset.
 * Dragging runs through removeDraggedNode(), setDropTarget() and insertDraggedNode(), in that
 * order.
 */
#include "nodegraph/ui/ContainerComponent.h"

#include "nodegraph/container/CloneNode.h"
#include "nodegraph/container/NodeContainer.h"
#include "nodegraph/container/SerialNode.h"
#include "nodegraph/interpreted/ExtraComponentCreatorMap.h"
#include "nodegraph/interpreted/WrapperNode.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ui/ContainerParameterComponent.h"
#include "nodegraph/ui/DeactivatedComponent.h"
#include "nodegraph/ui/DefaultParameterNodeComponent.h"
#include "nodegraph/ui/LockedContainerExtraComponent.h"
#include "nodegraph/ui/DspNetworkGraph.h"
#include "nodegraph/ui/DuplicateComponent.h"
#include "nodegraph/ui/KeyboardPopup.h"
#include "nodegraph/ui/HelpManager.h"
#include "nodegraph/ui/NodeBoxLayout.h"
#include "nodegraph/ui/ParallelNodeComponent.h"
#include "nodegraph/ui/SerialNodeComponent.h"
#include "nodegraph/ui/VantraExtraComponentBase.h"
#include "ui/widgets/ZoomableViewport.h"

#include <mutex>

namespace vantra
{

namespace containerComponentHelpers
{
    struct Hooks
    {
        ContainerComponent::ParameterStripCreator stripCreator;
        ContainerComponent::InsertHandler insertHandler;
    };

    // One set of hooks serves all container boxes. It is built on first use, so a hook can be
    // installed before any box exists.
    Hooks& getHooks()
    {
        static Hooks hooks;
        return hooks;
    }

    /** The container's parameter knobs, toolbar and page tabs, at the height that the box
        layout reserves for them.
    */
    std::unique_ptr<juce::Component> createDefaultStrip (ContainerComponent& c)
    {
        if (auto* n = c.getNode())
            return std::make_unique<ContainerParameterComponent> (*n);

        // Even without a node a component is returned, because resized() uses the strip without a
        // null check.
        return std::make_unique<juce::Component> ("Parameters");
    }

} // namespace containerComponentHelpers

//==============================================================================
ContainerComponent::Updater::Updater (ContainerComponent& o, const juce::ValueTree& nodeTree)
    : owner (o),
      tree (nodeTree)
{
    // JUCE ties a listener to the ValueTree object it was added to, not to the data shared behind
    // it. The registration is therefore made on the member, which lives as long as the Updater.
    tree.addListener (this);
}

ContainerComponent::Updater::~Updater()
{
    // Listening ends first, so that no change can trigger another update after the pending one was
    // cancelled.
    tree.removeListener (this);
    cancelPendingUpdate();
}

// Keeps the strongest action asked for since the last update, which relies on the enum values
// rising with the amount of work. A weaker request leaves the stored one alone. When the exchange
// fails, current is reloaded and compared again, so a stronger request from another thread is not
// overwritten. Several triggers before the update runs lead to a single handleAsyncUpdate().
void ContainerComponent::Updater::raise (PendingAction a)
{
    auto current = pending.load();

    while (current < (int) a && ! pending.compare_exchange_weak (current, (int) a))
    {
    }

    triggerAsyncUpdate();
}

// A tree listener also hears changes further down, and only the "IsVertical" test checks that the
// change belongs to this container. Bypassing or folding a nested node therefore makes this box
// repaint or rebuild as well.
void ContainerComponent::Updater::valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& id)
{
    // A chain that turns from vertical to side by side (or back) needs the other kind of box.
    if (id == juce::Identifier ("Value") && changed.getProperty ("ID").toString() == "IsVertical"
        && changed.getParent().hasType ("Properties") && changed.getParent().getParent() == tree)
        raise (PendingAction::RebuildGraph);
    else if (id == juce::Identifier ("Bypassed"))
        raise (PendingAction::Repaint);
    else if (id == juce::Identifier ("Folded") || id == juce::Identifier ("ShowParameters"))
        raise (PendingAction::Rebuild);
}

void ContainerComponent::Updater::childrenChanged (const juce::ValueTree& parent)
{
    // Only the container's own list of children: nested containers follow theirs.
    if (parent.hasType ("Nodes") && parent.getParent() == tree)
        raise (PendingAction::RebuildGraph);
}

void ContainerComponent::Updater::handleAsyncUpdate()
{
    // Reads and resets in one step: a request raised while the action below runs is stored anew
    // and triggers its own update.
    const auto action = (PendingAction) pending.exchange ((int) PendingAction::None);

    switch (action)
    {
        case PendingAction::Repaint:
            owner.repaint();
            break;

        case PendingAction::Rebuild:
        {
            // The children are renewed at once, then the graph is asked to rebuild, since folding
            // or showing parameters affects more than the inside of this box.
            owner.refreshChildComponents();

            if (auto* graph = owner.findParentComponentOfClass<DspNetworkGraph>())
                graph->triggerAsyncRebuild();

            break;
        }

        case PendingAction::RebuildGraph:
        {
            // The graph deletes this box when it rebuilds: it does so later, never in here.
            if (auto* graph = owner.findParentComponentOfClass<DspNetworkGraph>())
                graph->triggerAsyncRebuild();
            else
                owner.refreshChildComponents();

            break;
        }

        case PendingAction::None:
        default:
            break;
    }
}

//==============================================================================
ContainerComponent::ContainerComponent (NodeContainer* c, kobu::PooledUIUpdater* u)
    : NodeComponent (c != nullptr ? &c->getContainerNode() : nullptr, u, false),
      kobu::PooledUIUpdater::SimpleTimer (u),
      pooledUpdater (u),
      container (c),
      rootButton ("workspace", nullptr, iconFactory)
{
    // The container must not be null: the lines below use the node without a check.
    jassert (c != nullptr);

    updater = std::make_unique<Updater> (*this, getNode()->getValueTree());

    // A creator may decline by returning null; the default strip then fills in, so parameterStrip
    // is set from here on.
    if (auto& creator = containerComponentHelpers::getHooks().stripCreator)
        parameterStrip = creator (*this);

    if (parameterStrip == nullptr)
        parameterStrip = containerComponentHelpers::createDefaultStrip (*this);

    addAndMakeVisible (rootButton);
    rootButton.setTooltip ("Show this container as root");
    // The click only posts the change of root. The call holds the graph and the node weakly and
    // does not touch this box, so it does no harm if either is deleted before it runs.
    rootButton.onClick = [this]
    {
        if (auto* graph = findParentComponentOfClass<DspNetworkGraph>())
        {
            juce::Component::SafePointer<DspNetworkGraph> safeGraph (graph);
            juce::WeakReference<NodeBase> safeNode (getNode());

            juce::MessageManager::callAsync ([safeGraph, safeNode]
            {
                if (auto* g = safeGraph.getComponent())
                    if (auto* n = safeNode.get())
                        g->setCurrentRootNode (n, true, true);
            });
        }
    };

    // Added hidden; resized() shows it according to the node's "ShowParameters".
    addChildComponent (*parameterStrip);
    setOpaque (true);

    lasso.setInterceptsMouseClicks (false, false);

    // Comes last because it ends in resized(), which needs the strip and the root button in place.
    refreshChildComponents();
}

ContainerComponent::~ContainerComponent()
{
    // While a lasso is being dragged it is a child of the graph, not of this box, so it has to be
    // taken out there.
    if (lasso.getParentComponent() != nullptr)
        lasso.getParentComponent()->removeChildComponent (&lasso);

    // The Updater goes first, so no tree change or late update can reach the box while its
    // children are being deleted.
    updater = nullptr;
    cloneDisplay = nullptr;
    childComponents.clear();
    parameterStrip = nullptr;
    stop();
}

void ContainerComponent::setParameterStripCreator (ParameterStripCreator creator)
{
    containerComponentHelpers::getHooks().stripCreator = std::move (creator);
}

void ContainerComponent::setInsertHandler (InsertHandler handler)
{
    containerComponentHelpers::getHooks().insertHandler = std::move (handler);
}

std::unique_ptr<NodeComponent> ContainerComponent::createFor (NodeBase* node, kobu::PooledUIUpdater* updater)
{
    // Null means "not a container with child boxes", which createChildComponent() takes as the cue
    // to try the other kinds of box.
    if (node == nullptr || ! NodeBoxLayout::showsChildBoxes (*node))
        return {};

    auto* c = dynamic_cast<NodeContainer*> (node);

    if (c == nullptr)
        return {};

    if (NodeBoxLayout::isVerticalContainer (*node))
        return std::make_unique<SerialNodeComponent> (c, updater);

    return std::make_unique<ParallelNodeComponent> (c, updater);
}

// Picks the box for a child; the first match wins. Containers that show their children come first,
// then wrapper nodes, locked containers, nodes with an editor listed for their path, and finally
// the general factory. The order matters for a node that fits several cases: a wrapper node, for
// example, uses its own editor and its path is not looked up.
std::unique_ptr<NodeComponent> ContainerComponent::createChildComponent (NodeBase* node, kobu::PooledUIUpdater* updater)
{
    if (auto c = createFor (node, updater))
        return c;

    if (auto* wrapper = dynamic_cast<WrapperNode*> (node))
    {
        auto box = std::make_unique<DefaultParameterNodeComponent> (node, updater);

        // An editor is optional: when none is created, the node keeps a box with just its
        // parameters.
        if (auto* editor = wrapper->createExtraComponent (updater))
            box->setExtraComponent (editor);

        return box;
    }

    // A locked container is a plain box of its own parameters, with its locked editor.
    if (node != nullptr && NodeBoxLayout::isLockedContainer (*node))
    {
        auto box = std::make_unique<DefaultParameterNodeComponent> (node, updater);
        box->setExtraComponent (new LockedContainerExtraComponent (node, updater));
        return box;
    }

    // A node that is no wrapper but has an editor listed for its path (the neural node, the
    // global send and receive nodes) shows it in the parameter box too, under the header and
    // above its knobs, if it has any.
    if (node != nullptr && dynamic_cast<NodeContainer*> (node) == nullptr)
    {
        juce::SharedResourcePointer<ExtraComponentCreatorMap> editors;

        if (auto creator = editors->getCreator (node->getValueTree()))
        {
            auto box = std::make_unique<DefaultParameterNodeComponent> (node, updater);

            if (auto* editor = creator (node, updater))
                box->setExtraComponent (editor);

            return box;
        }
    }

    return NodeComponent::createFor (node, updater);
}

//==============================================================================
void ContainerComponent::refreshChildComponents()
{
    juce::SharedResourcePointer<HelpManager::Registry> helps;

    // The comment buttons of the children go with their boxes.
    for (auto* c : childComponents)
        if (auto* childNode = c->getNode())
            if (auto* help = helps->find (*childNode))
                if (auto* b = help->getCommentButton(); b != nullptr && b->getParentComponent() == this)
                    removeChildComponent (b);

    cloneDisplay = nullptr;
    childComponents.clear();

    auto* n = getNode();

    // A missing "Folded" property reads as false, so a node without it counts as unfolded. A
    // folded container keeps no child boxes at all, not hidden ones.
    if (n != nullptr && ! (bool) n->getValueTree().getProperty ("Folded"))
    {
        const auto& children = container->getNodeList();
        int numHidden = 0;

        // Without the network's "ShowComments" the comments of the children are collapsed to
        // their buttons, which this box holds and their help places (HelpManager::render()).
        auto* net = n->getRootNetwork();
        const auto showComments = net != nullptr && (bool) net->getValueTree().getProperty ("ShowComments");

        for (int i = 0; i < children.size(); ++i)
        {
            auto* child = children[i].get();

            if (child == nullptr)
                continue;

            if (! NodeBoxLayout::isChildShown (*n, i))
            {
                ++numHidden;
                continue;
            }

            auto c = createChildComponent (child, pooledUpdater);

            if (c == nullptr)
                continue;

            helps->getFor (*child).holdCommentButtonIn (*this, showComments);

            addAndMakeVisible (*c);
            // The list takes over the box. Its positions count shown children: with the second of
            // five children hidden, entry 1 is the third node. insertDraggedNode() has to undo
            // this shift.
            childComponents.add (c.release());
        }

        // The clone display also tells how many children were left out, so it appears whenever
        // something is hidden, even if the layout would not ask for it.
        if (numHidden > 0 || NodeBoxLayout::showsCloneDisplay (*n))
        {
            cloneDisplay = std::make_unique<DuplicateComponent> (n, numHidden);
            cloneDisplay->setTooltip ("Click to edit range of displayed clones");
            addAndMakeVisible (*cloneDisplay);
        }
    }

    resized();
    repaint();
}

void ContainerComponent::resized()
{
    const auto w = getWidth(), h = getHeight();
    getHeader().setBounds (0, 0, w, juce::jmin (h, headerHeight));

    auto* n = getNode();
    const auto showParameters = n != nullptr && (bool) n->getValueTree().getProperty ("ShowParameters");

    parameterStrip->setVisible (showParameters);
    // Leaves 10 on either side, so a box 200 wide has a strip of 180. Below a width of 20 the
    // strip gets 0 instead of a negative width. The height is the strip's own and is kept.
    parameterStrip->setBounds (10, juce::jmin (h, headerHeight), juce::jmax (w, 20) - 20, parameterStrip->getHeight());

    bool isRoot = false;

    // Depends on the parents: until the box sits inside a graph it does not count as root, and the
    // button stays visible.
    if (auto* graph = findParentComponentOfClass<DspNetworkGraph>())
        isRoot = graph->getRootComponent() == this;

    rootButton.setVisible (! isRoot);

    // A hidden strip still has its bounds, so its top edge is used then, which puts the button 10
    // below the header.
    const auto buttonTop = showParameters ? parameterStrip->getBottom() + 10 : parameterStrip->getY() + 10;
    rootButton.setBounds (parameterStrip->getX(), buttonTop, 16, 16);
}

NodeComponent* ContainerComponent::getChildComponent (int index) const
{
    // An index out of range gives null, as the JUCE array checks its bounds.
    return childComponents[index];
}

juce::Rectangle<float> ContainerComponent::getInsertMarkerArea (int) const
{
    return {};
}

// Kept between 1 and 16, so a container with 0 channels still gives 1.
int ContainerComponent::getNumCableChannels() const
{
    // The channels the container processes: a sidechain container's children see twice the
    // channels of its signal.
    if (auto* n = getNode())
        return juce::jlimit (1, 16, n->getNumChannelsToProcess());

    return 1;
}

juce::Colour ContainerComponent::getCableColour() const
{
    const juce::Colour c (getColour());
    const auto core = c.withMultipliedBrightness (0.7f);

    // A node without a colour gives transparent black, which darkening leaves at 0; its cables
    // would be invisible without this grey.
    if (core.getARGB() == 0)
        return juce::Colour (0xffaaaaaa);

    return core;
}

juce::Colour ContainerComponent::getChainColour (const NodeContainer* c)
{
    // The grey that every container type answers by default is no colour of its own.
    constexpr juce::uint32 defaultContainerColour = 0xff949494;
    const auto own = c != nullptr ? c->getContainerColour() : defaultContainerColour;
    return own != defaultContainerColour ? juce::Colour (own) : juce::Colour();
}

// The point is a size, width in x and height in y, and an empty one means there is nothing to
// draw. An open comment of 200 by 80 takes 230 by 100 with its margins, while a collapsed one
// takes a fixed 30 by 30 for its button. A comment whose size is still 0 takes no space.
juce::Point<int> ContainerComponent::getCommentArea (NodeBase& node)
{
    juce::SharedResourcePointer<HelpManager::Registry> helps;
    auto* help = helps->find (node);

    if (help == nullptr || help->getComment().isEmpty())
        return {};

    if (! help->isCommentCollapsed())
    {
        if (help->getHeight() > 0.0f)
            return { juce::roundToInt (help->getWidth()) + 30, juce::roundToInt (help->getHeight()) + 20 };

        return {};
    }

    if (help->getWidth() == 0.0f && help->getHeight() == 0.0f)
        return {};

    return { 30, 30 };
}

juce::Rectangle<int> ContainerComponent::getChildBoxAt (NodeComponent& child, juce::Point<int> topLeft) const
{
    auto* node = child.getNode();

    if (node == nullptr)
        return {};

    // The bounds from the layout include the room for the node's comment. The child box itself
    // must not cover that room, so it is taken off again.
    const auto box = NodeBoxLayout::getGraphBounds (*node, topLeft, pooledUpdater);
    juce::SharedResourcePointer<HelpManager::Registry> helps;
    return helps->getFor (*node).getBoundsWithoutHelp (box);
}

void ContainerComponent::paintMarkers (juce::Graphics& g, juce::uint32 dropMarkerColour)
{
    // The two markers are independent, and both can be painted in one pass.
    if (insertPosition != -1)
    {
        g.fillAll (juce::Colours::white.withAlpha ((juce::uint8) 0x03));
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x14));
        g.fillRoundedRectangle (getInsertMarkerArea (insertPosition), 2.5f);
    }

    if (dropIndex != -1)
    {
        g.setColour (juce::Colour (0x0d90ffb1));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);
        g.setColour (juce::Colour (dropMarkerColour));
        g.fillRoundedRectangle (getInsertMarkerArea (dropIndex), 2.5f);
    }
}

void ContainerComponent::paintChildComments (juce::Graphics& g, bool below)
{
    juce::SharedResourcePointer<HelpManager::Registry> helps;

    for (auto* c : childComponents)
    {
        auto* node = c->getNode();

        if (node == nullptr)
            continue;

        const auto area = getCommentArea (*node);

        if (area.x <= 0 || area.y <= 0)
            continue;

        // Comments go under the child or to its right, starting at the matching corner of the box.
        // The child must have its final bounds by the time this paints.
        const auto topLeft = below ? c->getBounds().getBottomLeft() : c->getBounds().getTopRight();
        helps->getFor (*node).render (g, juce::Rectangle<int> (topLeft.x, topLeft.y, area.x, area.y).toFloat());
    }
}

//==============================================================================
void ContainerComponent::setDropTarget (juce::Point<int> position)
{
    if (isClearingPoint (position))
    {
        clearDropTarget();
        return;
    }

    const auto newIndex = getDropIndexAt (position);

    // Called repeatedly during a drag, so it repaints only when the index really changes.
    if (std::exchange (dropIndex, newIndex) != newIndex)
        repaint();
}

void ContainerComponent::clearDropTarget()
{
    if (dropIndex != -1)
    {
        dropIndex = -1;
        repaint();
    }

    // The drag may have left its marker in a nested container, so the call goes down through all
    // levels, even if this box had no marker.
    for (auto* c : childComponents)
        if (auto* nested = dynamic_cast<ContainerComponent*> (c))
            nested->clearDropTarget();
}

void ContainerComponent::removeDraggedNode (NodeComponent* dragged)
{
    const auto index = childComponents.indexOf (dragged);

    if (index == -1)
        return;

    removeChildComponent (dragged);

    // The placeholder takes over the bounds and the list position of the dragged box. The other
    // children keep their indices during the drag, and insertDraggedNode() can tell from it where
    // the node came from.
    auto* placeholder = new DeactivatedComponent (dragged->getNode());
    addAndMakeVisible (placeholder);
    placeholder->setBounds (dragged->getBounds());

    // The dragged box leaves the list without being deleted: the graph owns it now.
    childComponents.set (index, placeholder, false);

    resized();
    repaint();
}

void ContainerComponent::insertDraggedNode (NodeComponent* dragged, bool copyNode)
{
    for (int i = 0; i < childComponents.size(); ++i)
    {
        if (dynamic_cast<DeactivatedComponent*> (childComponents[i]) != nullptr)
        {
            // A moved node leaves its old place first, which shifts the later ones down by one.
            // With A B C D, dragging A in front of D gives a drop index of 3, but D stands at 2
            // once A is out, so 2 is right. A copy leaves the original where it is and needs no
            // correction.
            if (! copyNode && i < dropIndex)
                --dropIndex;

            childComponents.remove (i);
            break;
        }
    }

    auto* draggedNode = dragged != nullptr ? dragged->getNode() : nullptr;
    auto* n = getNode();

    // Without a drop target nothing is changed in the tree; the placeholder is gone by then in any
    // case.
    if (dropIndex == -1 || draggedNode == nullptr || n == nullptr)
        return;

    // The drop index counts shown children; the tree counts all of them.
    auto treeIndex = dropIndex;
    {
        const auto& children = container->getNodeList();
        int shown = 0;
        // Starts as "append", which stays in force when the drop index lies behind the last shown
        // child. Otherwise, with the second of five children hidden, drop index 1 becomes tree
        // index 2.
        treeIndex = children.size();

        for (int i = 0; i < children.size(); ++i)
        {
            if (! NodeBoxLayout::isChildShown (*n, i))
                continue;

            if (shown++ == dropIndex)
            {
                treeIndex = i;
                break;
            }
        }
    }

    if (! copyNode)
    {
        draggedNode->setParent (juce::var (n), treeIndex);
        return;
    }

    auto* network = n->getRootNetwork();

    if (network == nullptr)
        return;

    juce::Array<DspNetwork::IdChange> changes;
    // The copy gets new ids before it joins the tree, because nodes are looked up by id and must
    // not share one with the original. Its nodes are created from the finished copy, and only then
    // is the tree added to the list, through the undo manager.
    auto copy = network->cloneValueTreeWithNewIds (draggedNode->getValueTree(), changes, true);
    network->createFromValueTree (container->isPolyphonicContainer(), copy, true);

    auto nodes = n->getValueTree().getOrCreateChildWithName ("Nodes", n->getUndoManager());
    nodes.addChild (copy, treeIndex, n->getUndoManager());
}

//==============================================================================
void ContainerComponent::collectShowingContainers (juce::Component* c, juce::Array<ContainerComponent*>& list)
{
    // Goes parent first, so an outer container stands before the ones inside it. A component that
    // is not shown ends the descent, and nothing below it is collected.
    if (c == nullptr || ! DspNetworkGraph::isShownInGraph (*c))
        return;

    if (auto* cc = dynamic_cast<ContainerComponent*> (c))
        list.add (cc);

    for (auto* child : c->getChildren())
        collectShowingContainers (child, list);
}

void ContainerComponent::findLassoItemsInArea (juce::Array<juce::WeakReference<NodeBase>>& items, const juce::Rectangle<int>& area)
{
    auto* graph = findParentComponentOfClass<DspNetworkGraph>();
    auto* network = getNode() != nullptr ? getNode()->getRootNetwork() : nullptr;
    auto* root = network != nullptr ? network->getRootNode() : nullptr;

    DspNetworkGraph::forEachNodeComponent (this, [&] (NodeComponent& c)
    {
        auto* node = c.getNode();

        if (&c == this || node == nullptr || node == root || ! DspNetworkGraph::isShownInGraph (c))
            return false;

        // The lasso is a child of the graph and its area is in graph coordinates, so the box is
        // converted to the same space before the two are compared.
        const auto bounds = graph != nullptr ? graph->getLocalArea (&c, c.getLocalBounds()) : c.getBoundsInParent();

        if (! bounds.intersects (area))
            return false;

        // Skips a node if it or a container around it is already in the list, so lassoing a
        // container does not also select its contents. This takes effect only when the container
        // is visited before its children.
        for (auto* p = node; p != nullptr; p = p->getParentNode())
            if (items.contains (p))
                return false;

        items.add (node);
        return false;
    });
}

juce::SelectedItemSet<juce::WeakReference<NodeBase>>& ContainerComponent::getLassoSelection()
{
    // The set is a working copy, filled anew from the network's selection when a lasso asks for
    // it. mouseDrag() carries the result back to the network.
    lassoSelection.deselectAll();

    if (auto* n = getNode())
        if (auto* network = n->getRootNetwork())
            for (auto& s : network->getSelection())
                lassoSelection.addToSelection (s);

    return lassoSelection;
}

juce::Array<ContainerComponent::InsertTarget> ContainerComponent::findInsertTargets()
{
    juce::Array<InsertTarget> found;
    auto* graph = findParentComponentOfClass<DspNetworkGraph>();
    auto* network = getNode() != nullptr ? getNode()->getRootNetwork() : nullptr;

    if (graph == nullptr || network == nullptr)
        return found;

    NodeBase* target = nullptr;
    int index = -1;

    if (auto* selected = network->getSelection().isEmpty() ? nullptr : network->getSelection().getFirst().get())
    {
        if (dynamic_cast<NodeContainer*> (selected) != nullptr && selected->getParentNode() != nullptr)
        {
            // The index stays -1 for a selected container; the loop at the end then uses that
            // box's own insertPosition.
            target = selected;
        }
        else
        {
            target = selected->getParentNode();
            const auto tree = selected->getValueTree();
            const auto parentTree = tree.getParent();
            // The new node goes right behind the selected one: for the third child, at index 2,
            // this gives 3.
            index = parentTree.isValid() ? parentTree.indexOf (tree) + 1 : 0;
        }
    }

    juce::Array<ContainerComponent*> containers;
    collectShowingContainers (graph, containers);

    bool anyInsertPosition = false;

    for (auto* c : containers)
        anyInsertPosition = anyInsertPosition || c->insertPosition != -1;

    // A hovered gap beats the selection as long as the mouse is over the graph, so a click inserts
    // where the marker shows and not next to the selected node.
    if (anyInsertPosition && graph->isMouseOverOrDragging (true))
    {
        target = nullptr;
        index = -1;
    }

    for (auto* c : containers)
        if ((target != nullptr && c->getNode() == target) || (target == nullptr && c->insertPosition != -1))
            found.add ({ c, index != -1 ? index : c->insertPosition });

    return found;
}

ContainerComponent* ContainerComponent::findInsertTarget (int& index)
{
    // Containers were collected from the outside in, so the last entry is the innermost along a
    // nested chain. With no targets, a default InsertTarget supplies both the index and the
    // returned component.
    const auto targets = findInsertTargets();
    const auto last = targets.isEmpty() ? InsertTarget() : targets.getLast();
    index = last.index;
    return last.component;
}

void ContainerComponent::openInsertPopup()
{
    // Each box in turn: the viewport shows one browser at a time, so the last one that fits
    // stays.
    for (const auto& t : findInsertTargets())
    {
        auto* target = t.component;
        const auto area = target->getInsertMarkerArea (t.index).toNearestInt();
        // The marker area is in the box's coordinates, but the popup is placed in the viewport's.
        // Without a viewport the handler gets the unconverted area.
        auto shown = area;

        if (auto* viewport = target->findParentComponentOfClass<kobu::ZoomableViewport>())
            shown = viewport->getLocalArea (target, area);

        // An installed handler replaces the built-in browser completely for this target.
        if (auto& handler = containerComponentHelpers::getHooks().insertHandler)
        {
            handler (*target, t.index, shown);
            continue;
        }

        // Without a handler of its own the graph's viewport shows the node browser there, if
        // the browser fits into it (a few pixels of slack); one that would stick out is not
        // shown.
        if (auto* viewport = target->findParentComponentOfClass<kobu::ZoomableViewport>())
        {
            auto popup = std::make_unique<KeyboardPopup> (target->getNode(), t.index, target->pooledUpdater);
            constexpr int slack = 3;

            // A browser 603 wide still opens in a viewport of 600, one of 604 does not. The
            // pointer is released only when the browser is shown; otherwise it is deleted at the
            // end of the block.
            if (popup->getWidth() - viewport->getWidth() <= slack && popup->getHeight() - viewport->getHeight() <= slack)
                viewport->showModalComponent (popup.release(), shown);
        }
    }
}

//==============================================================================
void ContainerComponent::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (e.mods.isShiftDown() ? juce::MouseCursor::CrosshairCursor : juce::MouseCursor::NormalCursor);
    // Recomputed with every move, since the gap under the mouse is also what a plain click uses
    // for inserting.
    insertPosition = getDropIndexAt (e.getPosition());
    repaint();
}

void ContainerComponent::mouseEnter (const juce::MouseEvent& e)
{
    insertPosition = getDropIndexAt (e.getPosition());
    repaint();
}

void ContainerComponent::mouseExit (const juce::MouseEvent&)
{
    insertPosition = -1;
    repaint();
}

void ContainerComponent::mouseDown (const juce::MouseEvent& e)
{
    auto* graph = findParentComponentOfClass<DspNetworkGraph>();

    if (graph == nullptr)
        return;

    if (e.mods.isShiftDown())
    {
        // Shift alone starts a new selection, shift with command extends the present one. The old
        // selection must be cleared before beginLasso(), which reads the starting set through
        // getLassoSelection().
        if (! e.mods.isCommandDown())
            if (auto* network = getNode() != nullptr ? getNode()->getRootNetwork() : nullptr)
                network->deselectAll();

        // The lasso is put into the graph, so it can be drawn across the borders of this box; its
        // events are converted to graph coordinates for the same reason.
        graph->addChildComponent (lasso);
        lasso.setVisible (true);
        lasso.beginLasso (e.getEventRelativeTo (graph), this);
        return;
    }

    openInsertPopup();
}

void ContainerComponent::mouseDrag (const juce::MouseEvent& e)
{
    auto* graph = findParentComponentOfClass<DspNetworkGraph>();

    // The visible lasso serves as the sign that a lasso drag is running. A drag after a plain
    // click has none and is ignored.
    if (graph == nullptr || ! lasso.isVisible())
        return;

    lasso.dragLasso (e.getEventRelativeTo (graph));

    // The lasso wrote its result into the selection set: the network's selection becomes
    // exactly that (an earlier selection kept with shift keeps its nodes inside the lassoed
    // containers).
    if (auto* network = getNode() != nullptr ? getNode()->getRootNetwork() : nullptr)
        network->setSelection (lassoSelection.getItemArray());
}

void ContainerComponent::mouseUp (const juce::MouseEvent&)
{
    if (! lasso.isVisible())
        return;

    // Ending the lasso also hides it, which resets that sign. The selection was already passed on
    // during the drag, so nothing is left to store here.
    lasso.endLasso();

    if (auto* p = lasso.getParentComponent())
        p->removeChildComponent (&lasso);
}

bool ContainerComponent::keyPressed (const juce::KeyPress& k)
{
    // Both keys work only without modifiers. Anything else returns false, so a parent component
    // can still handle the key.
    const auto noModifiers = ! k.getModifiers().isAnyModifierKeyDown();

    if (k.getKeyCode() == juce::KeyPress::F3Key && noModifiers)
    {
        rootButton.triggerClick();
        return true;
    }

    if (k.getKeyCode() == juce::KeyPress::F2Key && noModifiers)
    {
        getHeader().setShowRenameLabel (true);
        return true;
    }

    return false;
}

} // namespace vantra
