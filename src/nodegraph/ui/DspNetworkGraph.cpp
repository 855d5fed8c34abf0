#include "nodegraph/ui/DspNetworkGraph.h"

#include "update/SystemOpener.h"
#include "nodegraph/ui/PropertyHelpers.h"
#include "nodegraph/ui/NodeComponentFactory.h"
#include "nodegraph/network/DspNetworkHolder.h"
#include "core/modules/Processor.h"
#include "identifiers/StaticTypefaces.h"

#include "nodegraph/container/NodeContainer.h"
#include "nodegraph/control/dynamic_list.h"
#include "nodegraph/interpreted/WrapperNode.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ui/ContainerComponent.h"
#include "nodegraph/ui/DspNetworkGraphCommands.h"
#include "nodegraph/ui/NodeBoxLayout.h"
#include "nodegraph/ui/ModulationSourceBaseComponent.h"
#include "nodegraph/ui/MultiOutputDragSource.h"
#include "nodegraph/ui/ParameterSlider.h"
#include "nodegraph/ui/dynamic_list_editor.h"
#include "ui/widgets/ZoomableViewport.h"

#include <cmath>
#include <functional>
#include <memory>

namespace vantra
{

DspNetworkGraph::BreadcrumbButton::BreadcrumbButton (NodeBase& n, bool currentRoot)
    : juce::TextButton (n.getId()),
      node (&n),
      isCurrentRoot (currentRoot)
{
    NodeComponentFactory factory;
    nodeIcon = factory.createPath (n.getPath().id);
    nextIcon = factory.createPath ("next");

    setTooltip ("Show " + n.getName() + " as root node");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    // The graph keeps the keys; a crumb is used with the mouse.
    setWantsKeyboardFocus (false);

    const auto font = kobu::StaticTypefaces::getDefaultFont (14.0f);
    setSize ((int) std::ceil (font.getStringWidthFloat (n.getName())) + 84, 32);
}

juce::Colour DspNetworkGraph::BreadcrumbButton::getBaseColour() const
{
    auto* n = node.get();

    if (n == nullptr)
        return juce::Colour (0xff999999);

    juce::Colour c (PropertyHelpers::getColourFromVar (n->getValueTree()["NodeColour"]));

    if (auto* net = n->getRootNetwork(); net != nullptr && net->getRootNode() == n)
    {
        if (auto* host = dynamic_cast<kobu::Processor*> (net->getHolder()))
            c = host->getColour();
    }
    else if (auto* container = dynamic_cast<NodeContainer*> (n))
    {
        // A container type with a colour of its own (a modulation or MIDI chain) shows it.
        if (const auto own = ContainerComponent::getChainColour (container); own.getAlpha() > 0)
            c = own;
    }

    return c.getARGB() == 0 ? juce::Colour (0xff999999) : c;
}

void DspNetworkGraph::BreadcrumbButton::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto s = juce::jmin (w, h);

    getProperties().set ("circleOffsetY", 5);
    getProperties().set ("circleOffsetX", 10 - w / 2);

    kobu::PathFactory::scalePath (nodeIcon, juce::Rectangle<int> (8, 8, juce::jmax (0, s - 16), juce::jmax (0, h - 16)).toFloat());

    const auto s2 = juce::jmin (w - s, h);
    kobu::PathFactory::scalePath (nextIcon, juce::Rectangle<int> (w - s2 + 10, 10, juce::jmax (0, s2 - 20), juce::jmax (0, h - 20)).toFloat());
}

void DspNetworkGraph::BreadcrumbButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const auto w = getWidth(), h = getHeight();
    const auto s = juce::jmin (w, h);
    const auto c = getBaseColour();

    g.setColour (c.withAlpha ((juce::uint8) (isMouseOver ? 0x33 : 0x1a)));
    g.fillRect (juce::Rectangle<int> (5, 5, juce::jmax (0, w - s - 10), juce::jmax (0, h - 10)));

    g.setColour (c);
    g.drawRoundedRectangle (juce::Rectangle<int> (2, 2, juce::jmax (0, w - s - 4), juce::jmax (0, h - 4)).toFloat(), 3.0f, 2.0f);

    auto alpha = isMouseOver ? 0.6f : 0.5f;

    if (isButtonDown)
        alpha += 0.3f;

    g.setColour (juce::Colours::white.withAlpha (juce::jmin (1.0f, alpha)));
    g.setFont (kobu::StaticTypefaces::getDefaultFont (14.0f));

    if (auto* n = node.get())
        g.drawText (n->getName(), juce::Rectangle<int> (s, 0, juce::jmax (0, w - s), h), juce::Justification::centredLeft, true);

    g.setColour (c);
    g.fillPath (nodeIcon);

    if (! isCurrentRoot)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x33));
        g.fillPath (nextIcon);
    }
}

void DspNetworkGraph::BreadcrumbButton::mouseDrag (const juce::MouseEvent& e)
{
    juce::TextButton::mouseDrag (e);
    kobu::ZoomableViewport::checkDragScroll (e, false);
}

void DspNetworkGraph::BreadcrumbButton::mouseUp (const juce::MouseEvent& e)
{
    kobu::ZoomableViewport::checkDragScroll (e, true);
    juce::TextButton::mouseUp (e);

    // Every release, also at the end of a drag that scrolled the view, shows the crumb's
    // node as the root: after the mouse event returns, as an undoable and animated switch.
    juce::MessageManager::callAsync ([graph = juce::Component::SafePointer<DspNetworkGraph> (findParentComponentOfClass<DspNetworkGraph>()),
                                      n = node]
    {
        if (graph != nullptr)
            graph->setCurrentRootNode (n.get(), true, true);
    });
}

//==============================================================================
DspNetworkGraph::DspNetworkGraph (DspNetwork& n, kobu::PooledUIUpdater* u)
    : network (n),
      updater (u)
{
    setWantsKeyboardFocus (true);
    addAndMakeVisible (modulationDragOverlay);
    rebuild();
}

bool DspNetworkGraph::keyPressed (const juce::KeyPress& key)
{
    // F1 opens the documentation page of the first selected node that the graph shows.
    if (key == juce::KeyPress (juce::KeyPress::F1Key))
    {
        juce::Array<NodeComponent*> boxes;
        collectShowingNodeComponents (boxes, this);

        for (auto& selected : network.getSelection())
            for (auto* box : boxes)
                if (selected.get() != nullptr && box->getNode() == selected.get())
                    if (const auto link = box->getLink(); link.toString (kobu::MarkdownLink::UrlWithAnchor).isNotEmpty())
                        return kobu::SystemOpener::openURL (NodeComponent::getDocumentationURL (link)).wasOk();
    }

    return Commands::keyPressed (*this, key);
}

kobu::TextClipboard& DspNetworkGraph::getClipboard() const
{
    return clipboard != nullptr ? *clipboard : kobu::TextClipboard::getSystemClipboard();
}

DspNetworkGraph::~DspNetworkGraph()
{
    cancelPendingUpdate();
    draggedComponent = nullptr;
    releaseCommentButton();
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

    rootBroadcaster.sendMessage (juce::sendNotificationAsync, newShown);
    network.setShowingSubRoot (newRoot != nullptr);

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

    // The keys (fold, zoom, delete ...) go to the graph that now shows the new root.
    if (isShowing())
        grabKeyboardFocus();
}

namespace
{
    /** Raises the layout flag of the shown root container while the graph builds or lays out
        its boxes, and restores it afterwards.
    */
    struct ScopedLayoutFlag
    {
        explicit ScopedLayoutFlag (NodeBase* root)
            : container (dynamic_cast<NodeContainer*> (root))
        {
            if (container != nullptr)
            {
                previous = container->isLayoutFlagRaised();
                container->setLayoutFlag (true);
            }
        }

        ~ScopedLayoutFlag()
        {
            if (container != nullptr)
                container->setLayoutFlag (previous);
        }

        NodeContainer* const container;
        bool previous = false;
    };
} // namespace

void DspNetworkGraph::releaseCommentButton()
{
    if (auto* n = commentButtonNode.get())
        if (auto* help = helps->find (*n))
            if (auto* b = help->getCommentButton(); b != nullptr && b->getParentComponent() == this)
                removeChildComponent (b);

    commentButtonNode = nullptr;
}

void DspNetworkGraph::rebuild()
{
    const ScopedLayoutFlag layoutFlag (getDisplayedRoot());

    // The comment button of the root shown before goes back to the box that shows that node
    // now (its container takes it when it makes the node's box).
    releaseCommentButton();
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
            addAndMakeVisible (breadcrumbs.add (new BreadcrumbButton (*n, n == root)));
        }
    }

    if (auto* displayed = getDisplayedRoot())
    {
        rootComponent = NodeComponent::createFor (displayed, updater);
        addAndMakeVisible (*rootComponent);

        // No container holds the shown root, so its comment sits beside its box in this view,
        // and its comment button (shown while "ShowComments" is off) is ours to hold.
        helps->getFor (*displayed).holdCommentButtonIn (*this, (bool) network.getValueTree().getProperty ("ShowComments"));
        commentButtonNode = displayed;
    }

    modulationDragOverlay.toFront (false);
    resized();
}

void DspNetworkGraph::setMarkingMode (bool shouldBeOn)
{
    if (markingMode == shouldBeOn)
        return;

    markingMode = shouldBeOn;

    // The knobs draw the rings of their marks only while the mode is on.
    repaint();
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
    const ScopedLayoutFlag layoutFlag (root);

    forEachNodeComponent (this, [] (NodeComponent& c)
    {
        if (auto* wrapper = dynamic_cast<WrapperNode*> (c.getNode()))
            NodeBoxLayout::resetExtraComponentBounds (*wrapper);

        return false;
    });

    // The root's box keeps the room of its comment (beside it, or below it inside a serial
    // container laid out side by side); the root's component takes the box without that room,
    // and paint() draws the comment there.
    const auto box = NodeBoxLayout::getGraphBounds (*root, { 10, 10 }, updater);
    rootBounds = helps->getFor (*root).getBoundsWithoutHelp (box);
    auto w = box.getWidth(), h = box.getHeight();
    const auto showsNetworkRoot = root == network.getRootNode();

    // The network's root gets a comment box's room once more, on top of what its box keeps.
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

    // A hidden child hides everything inside it, a box or any other component that holds
    // boxes: the walk does not enter it.
    for (auto* c : parent->getChildren())
    {
        if (! c->isVisible())
            continue;

        if (auto* nc = dynamic_cast<NodeComponent*> (c))
            list.add (nc);

        collectShowingNodeComponents (list, c);
    }
}

//==============================================================================
DspNetworkGraph* DspNetworkGraph::findDraggingGraph (NodeComponent& box)
{
    if (auto* graph = dynamic_cast<DspNetworkGraph*> (box.getParentComponent()))
        if (graph->draggedComponent.get() == &box)
            return graph;

    return nullptr;
}

bool DspNetworkGraph::startNodeDrag (NodeComponent& box, const juce::MouseEvent& e)
{
    return startNodeDrag (box, e.getEventRelativeTo (&box).getMouseDownPosition(), e.mods.isAltDown());
}

bool DspNetworkGraph::startNodeDrag (NodeComponent& box, juce::Point<int> grabPosition, bool copyNode)
{
    auto* parentComponent = box.getParentComponent();
    auto* source = dynamic_cast<NodeDropTarget*> (parentComponent);

    if (source == nullptr || draggedComponent != nullptr || ! isParentOf (&box))
        return false;

    const auto boundsInGraph = getLocalArea (parentComponent, box.getBounds());
    dragOffset = grabPosition;

    source->removeDraggedNode (&box);

    // Only a box that its container gave up is carried (and owned) by the view.
    if (box.getParentComponent() == parentComponent)
        return false;

    // The source gave the box up: the view owns it while it is carried, drawn from an image
    // of itself so that moving it does not paint its editors again at every step.
    box.setBufferedToImage (true);
    draggedComponent.reset (&box);
    addAndMakeVisible (box);
    box.setBounds (boundsInGraph);
    box.setInterceptsMouseClicks (false, false);
    box.toFront (false);
    copyDrag = copyNode;
    return true;
}

void DspNetworkGraph::dragNode (const juce::MouseEvent& e)
{
    dragNodeTo (e.getEventRelativeTo (this).getPosition(), e.mods.isAltDown());
}

void DspNetworkGraph::dragNodeTo (juce::Point<int> position, bool copyNode)
{
    if (draggedComponent == nullptr)
        return;

    // The carried box draws from its image: a change of Alt draws it again, with or without
    // its copy marker.
    if (std::exchange (copyDrag, copyNode) != copyNode)
        draggedComponent->repaint();

    draggedComponent->setTopLeftPosition (position - dragOffset);

    if (auto* root = dynamic_cast<NodeDropTarget*> (rootComponent.get()))
        root->setDropTarget ({});

    NodeDropTarget* target = nullptr;

    for (auto* c = findComponentAt (position); c != nullptr && c != this; c = c->getParentComponent())
        if ((target = dynamic_cast<NodeDropTarget*> (c)) != nullptr)
            break;

    if (auto* old = currentDropTarget.get(); old != nullptr && old != target)
        old->setDropTarget ({ -1, -1 });

    currentDropTarget = target;

    if (target != nullptr)
        if (auto* c = dynamic_cast<juce::Component*> (target))
            target->setDropTarget (c->getLocalPoint (this, position));

    repaint();
}

juce::Component* DspNetworkGraph::findComponentAt (juce::Point<int> position) const
{
    // The deepest visible box under the point, leaving out the carried one and layers that
    // take no mouse events (the modulation drag's overlay lies over everything), front first.
    const std::function<juce::Component* (juce::Component&, juce::Point<int>)> find = [&] (juce::Component& c, juce::Point<int> p) -> juce::Component*
    {
        for (int i = c.getNumChildComponents(); --i >= 0;)
        {
            auto* child = c.getChildComponent (i);
            bool clicksOnChild = false, clicksOnItsChildren = false;
            child->getInterceptsMouseClicks (clicksOnChild, clicksOnItsChildren);

            if (child == draggedComponent.get() || ! child->isVisible() || ! child->getBounds().contains (p)
                 || ! (clicksOnChild || clicksOnItsChildren))
                continue;

            if (auto* found = find (*child, p - child->getPosition()))
                return found;

            return child;
        }

        return nullptr;
    };

    return find (const_cast<DspNetworkGraph&> (*this), position);
}

//==============================================================================
namespace
{
    juce::DragAndDropTarget::SourceDetails withPositionIn (juce::Component& target, juce::Component& graph,
                                                            const juce::DragAndDropTarget::SourceDetails& details)
    {
        return { details.description, details.sourceComponent.get(), target.getLocalPoint (&graph, details.localPosition) };
    }
} // namespace

bool DspNetworkGraph::isInterestedInDragSource (const SourceDetails& details)
{
    auto* o = details.description.getDynamicObject();
    return o != nullptr && o->hasProperty ("ID");
}

ParameterSlider* DspNetworkGraph::findKnobAt (juce::Point<int> positionInGraph) const
{
    for (auto* c = findComponentAt (positionInGraph); c != nullptr && c != this; c = c->getParentComponent())
        if (auto* knob = dynamic_cast<ParameterSlider*> (c))
            return knob;

    return nullptr;
}

ParameterSlider* DspNetworkGraph::updateKnobUnderDrag (const SourceDetails& details)
{
    auto* knob = findKnobAt (details.localPosition);

    if (auto* old = knobUnderDrag.getComponent(); old != nullptr && old != knob)
        old->itemDragExit (withPositionIn (*old, *this, details));

    if (knob != nullptr && knob != knobUnderDrag.getComponent())
        knob->itemDragEnter (withPositionIn (*knob, *this, details));

    knobUnderDrag = knob;
    return knob;
}

void DspNetworkGraph::itemDragEnter (const SourceDetails& details)
{
    updateKnobUnderDrag (details);
}

void DspNetworkGraph::itemDragMove (const SourceDetails& details)
{
    updateKnobUnderDrag (details);
}

void DspNetworkGraph::itemDragExit (const SourceDetails& details)
{
    if (auto* old = knobUnderDrag.getComponent())
        old->itemDragExit (withPositionIn (*old, *this, details));

    knobUnderDrag = nullptr;
}

void DspNetworkGraph::itemDropped (const SourceDetails& details)
{
    juce::Component::SafePointer<ParameterSlider> knob (updateKnobUnderDrag (details));
    knobUnderDrag = nullptr;

    // The drop may rebuild the boxes (a container that shows its parameters): the knob is
    // asked while it still exists.
    if (knob != nullptr)
        knob->itemDropped (withPositionIn (*knob, *this, details));
}

bool DspNetworkGraph::isShownInGraph (const juce::Component& c)
{
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
    {
        if (dynamic_cast<const DspNetworkGraph*> (p) != nullptr)
            return true;

        if (! p->isVisible())
            return false;
    }

    return false;
}

void DspNetworkGraph::endNodeDrag()
{
    if (draggedComponent == nullptr)
        return;

    if (auto* target = currentDropTarget.get())
        target->insertDraggedNode (draggedComponent.get(), copyDrag);

    currentDropTarget = nullptr;
    copyDrag = false;

    // The carried box may be running its own mouse handler: it goes later.
    removeChildComponent (draggedComponent.get());
    std::shared_ptr<NodeComponent> carried (draggedComponent.release());
    juce::MessageManager::callAsync ([carried] {});

    rebuildNodes();
}

//==============================================================================
juce::Point<float> DspNetworkGraph::getCableAnchor (const juce::Component& source)
{
    const auto& p = source.getProperties();
    const auto b = source.getLocalBounds().toFloat();
    auto anchor = juce::Point<float> (b.getCentreX(), b.getBottom());

    if (p.contains ("circleOffsetX") && p.contains ("circleOffsetY"))
        anchor += { (float) (double) p["circleOffsetX"], (float) (double) p["circleOffsetY"] };

    return anchor;
}

namespace graphCableHelpers
{
    /** The connection trees a source component stands for, with the colour of its cables. */
    struct SourceConnections
    {
        juce::Array<juce::ValueTree> lists;
        juce::Colour colour { 0xffaaaaaa };
    };

    SourceConnections getConnections (juce::Component& c)
    {
        SourceConnections result;

        if (auto* handle = dynamic_cast<MultiOutputDragSource*> (&c))
        {
            if (auto* node = handle->getDragSourceNode())
            {
                const auto outputs = node->getValueTree().getChildWithName ("SwitchTargets");
                const auto index = handle->getDragOutputIndex();
                result.lists.add (outputs.getChild (index).getChildWithName ("Connections"));
                result.colour = parameter::ui::dynamic_list_editor::getOutputColour (index, handle->getNumDragOutputs());
            }
        }
        else if (auto* source = dynamic_cast<ModulationSourceBaseComponent*> (&c))
        {
            if (auto* node = source->getSourceNodeFromParent())
            {
                result.lists.add (node->getValueTree().getChildWithName ("ModulationTargets"));

                if (const juce::Colour nc (PropertyHelpers::getColourFromVar (node->getValueTree()["NodeColour"])); nc.getAlpha() != 0)
                    result.colour = nc;
            }
        }
        else if (auto* slider = dynamic_cast<ParameterSlider*> (&c))
        {
            // A container's own parameter sends its value to the knobs in its "Connections".
            if (dynamic_cast<NodeContainer*> (slider->getNode()) != nullptr)
                result.lists.add (slider->getParameterTree().getChildWithName ("Connections"));
        }

        return result;
    }

    const juce::Identifier circleOffsetXId ("circleOffsetX");

    /** Walks down from a child of the graph: a component reached through visible parents
        only is shown when it is visible itself (no walk back up for each of them).
    */
    void collectSources (juce::Component& c, juce::Array<juce::Component*>& sources, juce::Array<ParameterSlider*>& targets)
    {
        if (! c.isVisible())
            return;

        if (auto* slider = dynamic_cast<ParameterSlider*> (&c))
            targets.add (slider);

        if (dynamic_cast<ModulationSourceBaseComponent*> (&c) != nullptr || c.getProperties().contains (circleOffsetXId))
            sources.add (&c);
        else if (auto* slider = dynamic_cast<ParameterSlider*> (&c); slider != nullptr && dynamic_cast<NodeContainer*> (slider->getNode()) != nullptr)
            sources.add (&c);

        for (auto* child : c.getChildren())
            collectSources (*child, sources, targets);
    }
} // namespace graphCableHelpers

juce::Array<DspNetworkGraph::Cable> DspNetworkGraph::getCables() const
{
    juce::Array<Cable> cables;
    juce::Array<juce::Component*> sources;
    juce::Array<ParameterSlider*> targets;

    for (auto* child : getChildren())
        if (child != draggedComponent.get())
            graphCableHelpers::collectSources (*child, sources, targets);

    for (auto* source : sources)
    {
        const auto connections = graphCableHelpers::getConnections (*source);
        const auto start = getLocalPoint (source, getCableAnchor (*source));

        for (const auto& list : connections.lists)
            for (const auto& connection : list)
            {
                const auto nodeId = connection["NodeId"].toString();
                const auto parameterId = connection["ParameterId"].toString();

                for (auto* t : targets)
                {
                    auto* node = t->getNode();

                    if (t == source || node == nullptr || node->getId() != nodeId
                        || t->getParameterTree()["ID"].toString() != parameterId)
                        continue;

                    const auto end = getLocalPoint (t, juce::Point<float> ((float) t->getWidth() / 2.0f, 0.0f));
                    cables.add ({ start, end, connections.colour, source, t });
                }
            }
    }

    return cables;
}

void DspNetworkGraph::paint (juce::Graphics& g)
{
    // The room that the shown root's box keeps beside (or below) its component holds its
    // comment, for the network's root and for a container shown as the root alike.
    auto* root = rootComponent != nullptr ? rootComponent->getNode() : nullptr;

    if (root == nullptr)
        return;

    const auto area = ContainerComponent::getCommentArea (*root);

    if (area.x <= 0 || area.y <= 0)
        return;

    const auto bounds = rootComponent->getBounds();
    const auto topLeft = HelpManager::isHelpBelow (*root) ? bounds.getBottomLeft() : bounds.getTopRight();
    helps->getFor (*root).render (g, juce::Rectangle<int> (topLeft.x, topLeft.y, area.x, area.y).toFloat());
}

void DspNetworkGraph::paintOverChildren (juce::Graphics& g)
{
    for (const auto& cable : getCables())
    {
        juce::Path p;
        p.startNewSubPath (cable.start);

        const auto bend = juce::jmax (20.0f, std::abs (cable.end.y - cable.start.y) * 0.5f);
        p.cubicTo (cable.start.translated (0.0f, bend), cable.end.translated (0.0f, -bend), cable.end);

        g.setColour (juce::Colour (0xff262626));
        g.strokePath (p, juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (cable.colour);
        g.strokePath (p, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (cable.start));
        g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (cable.end));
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
