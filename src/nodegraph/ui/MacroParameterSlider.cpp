/*
 * Builds the knob of a container parameter together with its drag handle, two buttons and a
 * painted sticker. Value-tree watchers drive it: a range or connection change ends in
 * checkTargetRange(), which shows or hides the warning button, and an external-modulation change
 * makes the sticker read the network again and hands the resulting slot to the slider. User
 * actions go the other way, as a drag description, a posted removal or a range copy through the
 * undo manager. The watcher callbacks run later and capture their owner, so the destructors cancel
 * them. The list of parameters in edit mode is static and outlives the components.
 */
#include "nodegraph/ui/MacroParameterSlider.h"

#include "nodegraph/ui/Factory.h"
#include "nodegraph/ui/PropertyHelpers.h"

#include "core/modules/Processor.h"
#include "update/PresetHandler.h"
#include "frontend/controller/NodePropertyRegistry.h"
#include "identifiers/StaticTypefaces.h"
#include "nodegraph/modulation/ParameterProperties.h"
#include "nodegraph/ui/KobuModulationColours.h"
#include "nodegraph/ui/NodeComponent.h"
#include "nodegraph/NodeBase.h"
#include "nodegraph/container/NodeContainer.h"
#include "nodegraph/ui/DragHelpers.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/network/DspNetworkHolder.h"
#include "core/modulation/NetworkModulationDisplaySource.h"
#include "nodegraph/network/DynamicParameterModulationProperties.h"
#include "nodegraph/ranges/RangeHelpers.h"
#include "nodegraph/ui/DspNetworkGraph.h"
#include "nodegraph/ui/DspNetworkGraphActions.h"
#include "nodegraph/ui/ModulationSourceBaseComponent.h"
#include "update/ValueTreeHelpers.h"
#include "ui/widgets/ZoomableViewport.h"

namespace vantra
{

namespace macroParameterSliderHelpers
{
    // Climbs to the tree that has no parent. The range watcher is attached there, because a
    // connected target may sit in a nested node. A tree without a parent is returned as it is.
    juce::ValueTree getTopmost (juce::ValueTree t)
    {
        while (t.getParent().isValid())
            t = t.getParent();

        return t;
    }

    // Compares exactly, with no tolerance. Two ranges from 0 to 1 still differ when one has an
    // interval of 0.01 and the other 0, or when just one is inverted.
    bool rangesMatch (const ParameterRange& a, const ParameterRange& b)
    {
        return a.range.start == b.range.start && a.range.end == b.range.end && a.range.interval == b.range.interval
            && a.range.skew == b.range.skew && a.inverted == b.inverted;
    }

    // Uses the same id set as the getDoubleRange() calls below, so the watched properties belong
    // to the set the comparison reads. Changing the set in one place needs the same change in the
    // others.
    juce::Array<juce::Identifier> getRangeIds()
    {
        return RangeHelpers::getRangeIds (false, RangeHelpers::IdSet::vantra);
    }
} // namespace macroParameterSliderHelpers

//==============================================================================
MacroParameterSlider::Dragger::Dragger (MacroParameterSlider& owner)
    : parent (owner)
{
    dragPath = parent.createPath ("drag");
    setTooltip ("Drag to control other sliders");
    setRepaintsOnMouseActivity (true);
    setMouseCursor (juce::MouseCursor::CrosshairCursor);
}

// Describes the source end of a connection. Without a node or parameter the ids stay empty
// strings, and the final false marks the source as a parameter, not a modulation source.
juce::var MacroParameterSlider::Dragger::getDragDescription() const
{
    auto* n = parent.slider.getNode();
    auto* p = parent.slider.getParameter();
    return DragHelpers::createDescription (n != nullptr ? n->getId() : juce::String(),
                                               p != nullptr ? p->getId() : juce::String(), false);
}

void MacroParameterSlider::Dragger::mouseDrag (const juce::MouseEvent& e)
{
    // This part runs for each drag event, also after the drag has started, so the viewport can
    // scroll and the graph redraws while the mouse moves.
    kobu::ZoomableViewport::checkDragScroll (e, false);
    parent.repaintGraph();

    // Drag events keep arriving during one gesture, and the flag lets startDragging() run once for
    // it. It is set only when a drag container was found and stays set until mouseUp().
    if (parent.draggingConnection)
        return;

    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
    {
        parent.draggingConnection = true;
        container->startDragging (getDragDescription(), this, ModulationSourceBaseComponent::createDragImage(), false);
    }
}

void MacroParameterSlider::Dragger::mouseUp (const juce::MouseEvent& e)
{
    parent.draggingConnection = false;
    // The second argument is true here and false during the drag: the release ends the gesture for
    // the viewport's scrolling.
    kobu::ZoomableViewport::checkDragScroll (e, true);
    parent.repaintGraph();
}

void MacroParameterSlider::Dragger::paint (juce::Graphics& g)
{
    const auto down = isMouseButtonDown();
    // The steps add up: 0.3 at rest, 0.5 under the mouse and 0.5 + 0.5 = 1.0 while pressed.
    auto alpha = isMouseOverOrDragging() ? 0.5f : 0.3f;

    if (down)
        alpha += 0.5f;

    g.setColour ((down ? juce::Colour (0xFF90FFB1) : juce::Colours::white).withAlpha (juce::jmin (1.0f, alpha)));
    g.fillPath (dragPath);
}

void MacroParameterSlider::Dragger::resized()
{
    // Keeps the icon square, at most 16 pixels, and centred across the width: in a handle of 100
    // by 20 it is 16 wide and starts at x = 42.
    const auto s = juce::jmin (getHeight(), 16);
    kobu::PathFactory::scalePath (dragPath, juce::Rectangle<int> ((getWidth() - s) / 2, 0, s, s).toFloat());
}

//==============================================================================
MacroParameterSlider::ExternalModulationSticker::ExternalModulationSticker (DspNetwork* n, int index, juce::Component& owner)
    : parent (owner),
      parameterIndex (index),
      network (n)
{
    // A null network or a network without a root leaves both watchers unattached. With a null
    // network, update() then returns the initial slot of -1.
    auto* root = n != nullptr ? n->getRootNode() : nullptr;

    if (root == nullptr)
        return;

    auto rootTree = root->getValueTree();
    auto parameters = rootTree.getChildWithName ("Parameters");

    // A missing "Parameters" child is added through the root's undo manager, so merely building a
    // sticker can change the network's tree.
    if (! parameters.isValid())
    {
        parameters = juce::ValueTree ("Parameters");
        rootTree.appendChild (parameters, root->getUndoManager());
    }

    const auto watched = parameters.getChild (parameterIndex);

    // Both watchers end in update(), which reads everything afresh, so their callbacks need no
    // details of what changed.
    propertyWatcher.setCallback (watched, { "ExternalModulation", "ModColour" }, kobu::valuetree::Asynchronously,
                                 [this] (const juce::Identifier&, const juce::var&) { update(); });
    connectionWatcher.setCallback (watched.getChildWithName ("Connections"), kobu::valuetree::Asynchronously,
                                   [this] (juce::ValueTree&, bool) { update(); });
}

MacroParameterSlider::ExternalModulationSticker::~ExternalModulationSticker()
{
    // The callbacks capture this and are delivered asynchronously, so they must be cancelled
    // before the members they write to go away.
    propertyWatcher.cancel();
    connectionWatcher.cancel();
}

// The mode number is the index into the table. "Disabled", at 0 and 5, has no branch in
// createPath() and so gives an empty icon.
juce::String MacroParameterSlider::ExternalModulationSticker::getModeName (int m)
{
    static const char* names[] = { "Disabled", "Combined", "Gain", "Offset", "Pan", "Disabled" };
    return juce::isPositiveAndBelow (m, 6) ? juce::String (names[m]) : juce::String();
}

// The order matters: the slot decides the colour and which node is searched for, and the warning
// check comes last because it replaces both icon and colour. When the network is gone, the former
// values stay and the last slot is returned.
int MacroParameterSlider::ExternalModulationSticker::update()
{
    auto* n = network.get();

    if (n == nullptr)
        return slot;

    const auto t = n->getModulationProperties().getProperties();

    const auto i = parameterIndex;
    // A slot of -1 means that the parameter has none. Parameters from numStreamedParameters on get
    // -1 here, whatever their mode.
    slot = (i < modulation::ParameterProperties::numStreamedParameters && t.numSlots > 0) ? t.getSlot (i) : -1;
    mode = juce::isPositiveAndBelow (i, modulation::ParameterProperties::maxNumParameters) ? t.modes[i] : (juce::uint8) 0;

    // The record holds the modes of the first sixteen parameters only; a later one reads its own.
    if (i >= modulation::ParameterProperties::numStreamedParameters && i < modulation::ParameterProperties::maxNumParameters)
    {
        const auto rootParameters = n->getRootNode() != nullptr ? n->getRootNode()->getValueTree().getChildWithName ("Parameters") : juce::ValueTree();
        const auto name = rootParameters.getChild (i)["ExternalModulation"].toString();
        // An unknown or empty name gives an index of -1. Without jmax() the cast to an unsigned
        // byte would turn that into 255 instead of 0.
        mode = (juce::uint8) juce::jmax (0, modulation::ParameterProperties::getTargetModeNames().indexOf (name));
    }
    icon = createPath (getModeName (mode));

    // The slot is this parameter's, so its colour is the parameter's "ModColour": the record
    // takes it only when it is rebuilt, which a colour change alone does not do.
    const auto rootParameterTree = n->getRootNode() != nullptr ? n->getRootNode()->getValueTree().getChildWithName ("Parameters").getChild (i)
                                                               : juce::ValueTree();
    // A property that was never set reads as void and selects colour index 0.
    const auto colourValue = rootParameterTree["ModColour"];
    const auto colourIndex = (juce::uint8) (colourValue.isVoid() ? 0 : (int) colourValue);

    // Grey is the fallback for a parameter without a slot. The node colours looked up below can
    // still replace it.
    colour = (i < modulation::ParameterProperties::numStreamedParameters && t.numSlots > 0 && slot != -1)
                 ? kobu::KobuModulationColours::getColour (colourIndex)
                 : juce::Colour (0xFF808080);

    // A "core.extra_mod" node whose "Index" is the slot takes it over, in its own colour.
    juce::ValueTree extraMod;

    // Walks the whole network tree, nested containers included. Returning true ends the walk, so
    // the first match is the one that counts.
    kobu::valuetree::Helpers::forEach (n->getValueTree(), [this, &extraMod] (juce::ValueTree& v)
    {
        if (v["FactoryPath"].toString() != "core.extra_mod")
            return false;

        const auto index = v.getChildWithName ("Parameters").getChildWithProperty ("ID", "Index");

        if (index.isValid() && (int) index["Value"] == slot)
        {
            extraMod = v;
            return true;
        }

        return false;
    });

    const auto extraModFound = extraMod.isValid();

    // The top byte is the alpha value. A fully transparent colour counts as not set and leaves the
    // colour chosen before.
    if (extraModFound)
        if (const auto c = PropertyHelpers::getColourFromVar (extraMod["NodeColour"]); (c >> 24) != 0)
            colour = juce::Colour (c);

    // The range check must come first, because slotConnected is indexed with the slot, which can
    // be -1.
    if (juce::isPositiveAndBelow (slot, (int) t.numSlots) && t.slotConnected[slot])
    {
        const auto target = (int) t.getParameter (slot);

        // With an extra-mod node present its colour has already been chosen, so the search for a
        // target node is skipped.
        if (target != -1 && ! extraModFound)
        {
            const auto rootParameters = n->getRootNode() != nullptr ? n->getRootNode()->getValueTree().getChildWithName ("Parameters") : juce::ValueTree();
            // The first connection alone decides the colour, even when the parameter drives
            // several targets. Without connections this tree is invalid and the search below
            // matches nothing.
            const auto first = rootParameters.getChild (parameterIndex).getChildWithName ("Connections").getChild (0);
            juce::ValueTree targetNode;

            kobu::valuetree::Helpers::forEach (n->getValueTree(), [&] (juce::ValueTree& v)
            {
                if (v.hasType ("Node") && first.isValid() && v["ID"].toString() == first["NodeId"].toString())
                {
                    targetNode = v;
                    return true;
                }

                return false;
            });

            if (targetNode.isValid())
                if (const auto c = PropertyHelpers::getColourFromVar (targetNode["NodeColour"]); (c >> 24) != 0)
                    colour = juce::Colour (c);
        }

        // A connected slot needs exactly one taker. A target of 3 without an extra-mod node gives
        // false != false, so no warning; a target of 3 with such a node gives false != true, and a
        // target of -1 without one gives true != false, so both warn.
        warning = (target == -1) != extraModFound;
    }
    else
    {
        // Nothing is connected to the slot here, so just an extra-mod node can account for it. A
        // slot of -1 takes this path too.
        warning = ! extraModFound;
    }

    // This can also be set while the mode is 0, but paintOverChildren() draws no sticker in that
    // mode.
    if (warning)
    {
        icon = createPath ("warning");
        colour = juce::Colour (0xFFBB3434);
    }

    parent.repaint();
    return slot;
}

// The shapes are drawn in units of about 10 by 10 and scaled to their place when painted. An
// unknown name returns an empty path, which draws nothing.
juce::Path MacroParameterSlider::ExternalModulationSticker::createPath (const juce::String& name) const
{
    juce::Path p;

    if (name == "Combined" || name == "Offset")
    {
        // A plus in a ring: the source is added to the value.
        p.addEllipse (0.0f, 0.0f, 10.0f, 10.0f);
        // With even-odd filling the second ellipse cuts a hole into the first, and the bars added
        // inside that hole are filled again.
        p.setUsingNonZeroWinding (false);
        p.addEllipse (1.2f, 1.2f, 7.6f, 7.6f);
        p.addRectangle (4.4f, 2.5f, 1.2f, 5.0f);
        p.addRectangle (2.5f, 4.4f, 5.0f, 1.2f);
    }
    else if (name == "Gain")
    {
        // A rising wedge: the source scales the value.
        p.addTriangle (0.0f, 10.0f, 10.0f, 10.0f, 10.0f, 0.0f);
    }
    else if (name == "Pan")
    {
        // Two arrows apart: the source moves the value both ways.
        p.addArrow ({ 5.0f, 5.0f, 0.0f, 5.0f }, 1.2f, 4.0f, 3.0f);
        p.addArrow ({ 5.0f, 5.0f, 10.0f, 5.0f }, 1.2f, 4.0f, 3.0f);
    }
    else if (name == "warning")
    {
        p.addTriangle (5.0f, 0.0f, 10.0f, 9.0f, 0.0f, 9.0f);
        p.setUsingNonZeroWinding (false);
        p.addRectangle (4.5f, 3.0f, 1.0f, 3.5f);
        p.addRectangle (4.5f, 7.0f, 1.0f, 1.0f);
    }

    return p;
}

//==============================================================================
juce::Array<juce::WeakReference<Parameter>>& MacroParameterSlider::getParametersInEditMode()
{
    // Being static, the list survives the strip's components, which is how a rebuilt knob finds
    // its former mode. The weak references turn null when their parameter is deleted.
    static juce::Array<juce::WeakReference<Parameter>> list;
    return list;
}

bool MacroParameterSlider::isInEditMode (Parameter* p)
{
    // The cast also rejects a null pointer. Without that, null would match an entry whose
    // parameter has been deleted.
    if (dynamic_cast<NodeContainer::MacroParameter*> (p) == nullptr)
        return false;

    for (const auto& w : getParametersInEditMode())
        if (w.get() == p)
            return true;

    return false;
}

MacroParameterSlider::MacroParameterSlider (NodeBase* node, int index)
    : slider (node, index),
      warningButton ("warning", nullptr, *this),
      deleteButton ("delete", nullptr, *this),
      dragger (*this),
      sticker (node != nullptr ? node->getRootNetwork() : nullptr, index, *this)
{
    warningButton.setTooltip ("Range mismatch. Click to resolve");
    deleteButton.setTooltip ("Remove this parameter");

    addAndMakeVisible (slider);
    addAndMakeVisible (dragger);
    addChildComponent (deleteButton);
    setWantsKeyboardFocus (true);
    addAndMakeVisible (warningButton);

    const auto parameterTree = slider.getParameterTree();

    // Watches from the top of the tree, so range changes of unrelated parameters arrive here as
    // well. checkTargetRange() picks out those that belong to a connection.
    rangeWatcher.setCallback (macroParameterSliderHelpers::getTopmost (parameterTree), macroParameterSliderHelpers::getRangeIds(),
                              kobu::valuetree::Asynchronously,
                              [this] (juce::ValueTree& t, const juce::Identifier&) { checkTargetRange (t); });

    // A change of the parameter's own range affects the comparison with each target, so this one
    // checks them all.
    sourceRangeWatcher.setCallback (parameterTree, macroParameterSliderHelpers::getRangeIds(), kobu::valuetree::Asynchronously,
                                    [this] (const juce::Identifier&, const juce::var&) { checkAllParametersForWarning(); });

    connectionWatcher.setCallback (getConnections(), kobu::valuetree::Asynchronously,
                                   [this] (juce::ValueTree&, bool) { checkAllParametersForWarning(); });

    // Attached to the parent, so changes of sibling parameters arrive too.
    // onExternalModulationChange() then refreshes the sticker but leaves this slider's slot alone.
    externalModWatcher.setCallback (parameterTree.getParent(), { "ExternalModulation" }, kobu::valuetree::Asynchronously,
                                    [this] (juce::ValueTree& t, const juce::Identifier&) { onExternalModulationChange (t); });
    // Called directly with the own tree, so that the slider has its slot and query from the start
    // and need not wait for a change.
    onExternalModulationChange (parameterTree);

    deleteButton.onClick = [this] { removeParameter(); };
    warningButton.onClick = [this] { resolveRangeMismatch(); };
    warningButton.setTooltip ("Source / Target range mismatch. Click to copy the first target range");

    // Comes after the children and the slider are set up, because it changes the slider and the
    // delete button. It restores the mode that the parameter was left in.
    setConnectionEditMode (isInEditMode (slider.getParameter()));
}

MacroParameterSlider::~MacroParameterSlider()
{
    slider.removeMouseListener (this);
    rangeWatcher.cancel();
    sourceRangeWatcher.cancel();
    connectionWatcher.cancel();
    externalModWatcher.cancel();
}

// The sticker is updated first, for whichever parameter changed, because its result is the slot
// passed on below.
void MacroParameterSlider::onExternalModulationChange (const juce::ValueTree& changedTree)
{
    const auto slot = sticker.update();
    const auto parameterTree = slider.getParameterTree();

    if (changedTree == parameterTree)
    {
        // Both stay null when there is no slot, and the slider is then given -1 and no query.
        kobu::ModulationDisplayValue::QueryFunction::Ptr query;
        kobu::Processor* host = nullptr;

        // A query is made only if the holder can supply one and this network is its active one.
        // Otherwise the slider still gets the slot, but with a null query.
        if (slot != -1)
        {
            auto* n = slider.getNode();
            auto* network = n != nullptr ? n->getRootNetwork() : nullptr;
            host = network != nullptr ? dynamic_cast<kobu::Processor*> (network->getHolder()) : nullptr;

            // The module's chain of the slot, asked by the parameter's position (which the
            // module's attribute numbers need not follow).
            if (auto* source = dynamic_cast<kobu::NetworkModulationDisplaySource*> (host);
                source != nullptr && network->getHolder()->getActiveNetwork() == network)
                query = source->createNetworkModulationQueryFunction (parameterTree.getParent().indexOf (parameterTree));
        }

        slider.setExternalModulation (slot, query, host);
    }

    repaint();
}

// Asks the macro parameter for its connections when there is one, and otherwise reads the
// "Connections" child, which is an invalid tree with no children if it is absent.
juce::ValueTree MacroParameterSlider::getConnections() const
{
    if (auto* macro = dynamic_cast<NodeContainer::MacroParameter*> (slider.getParameter()))
        return macro->getConnectionTree();

    return slider.getParameterTree().getChildWithName ("Connections");
}

juce::Path MacroParameterSlider::createPath (const juce::String& name) const
{
    juce::Path p;

    if (name == "warning")
    {
        // A triangle with an exclamation mark cut out of it.
        p.addTriangle (5.0f, 0.0f, 10.0f, 9.0f, 0.0f, 9.0f);
        p.setUsingNonZeroWinding (false);
        p.addRectangle (4.5f, 3.0f, 1.0f, 3.5f);
        p.addRectangle (4.5f, 7.0f, 1.0f, 1.0f);
    }
    else if (name == "drag" || name == "delete")
    {
        // The ring with a dot where a cable starts, and the cross: the multi-output strip's too.
        p = parameter::ui::Factory().createPath (name);
    }

    return p;
}

void MacroParameterSlider::setConnectionEditMode (bool enabled)
{
    // A disabled slider no longer changes its value, so the mouse can be used on the connections
    // instead.
    slider.setEnabled (! enabled);
    connectionEditMode = enabled;
    deleteButton.setVisible (enabled);

    // The graph's fold keeps the knobs that edit their connections in view.
    getProperties().set (DspNetworkGraph::Actions::editingConnectionsProperty, enabled);

    // The mode is remembered for macro parameters only; isInEditMode() makes the same distinction.
    if (auto* macro = dynamic_cast<NodeContainer::MacroParameter*> (slider.getParameter()))
    {
        auto& list = getParametersInEditMode();

        // Counts down because remove() shifts the later entries. The pass drops deleted parameters
        // and this one's old entry, so adding it below never leaves a duplicate.
        for (int i = list.size(); --i >= 0;)
            if (list.getReference (i).get() == nullptr || list.getReference (i).get() == macro)
                list.remove (i);

        if (enabled)
            list.add (macro);
    }

    // Hovering the slider child does not by itself reach this component's mouseEnter() and
    // mouseExit(). The listener, which includes nested children, forwards those events in edit
    // mode.
    if (enabled)
        slider.addMouseListener (this, true);
    else
        slider.removeMouseListener (this);

    slider.setMouseCursor (enabled ? juce::MouseCursor::CrosshairCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

// Takes a parameter tree from anywhere in the network and compares it only if one of the own
// connections names both its id and its node's id. Both are needed, as two nodes can have
// parameters with the same id.
void MacroParameterSlider::checkTargetRange (const juce::ValueTree& changedTree)
{
    const auto own = RangeHelpers::getDoubleRange (slider.getParameterTree(), RangeHelpers::IdSet::vantra);
    // Two steps up lead from the parameter over its "Parameters" list to the node.
    const auto targetNode = changedTree.getParent().getParent();

    bool anyFound = false, allEqual = true;

    for (auto c : getConnections())
    {
        if (changedTree["ID"].toString() != c["ParameterId"].toString() || targetNode["ID"].toString() != c["NodeId"].toString())
            continue;

        // An unscaled target is left out of the comparison, so its range can neither show nor hide
        // the warning.
        if (NodePropertyRegistry::isUnscaledParameter (changedTree))
            continue;

        anyFound = true;
        allEqual = allEqual && macroParameterSliderHelpers::rangesMatch (own, RangeHelpers::getDoubleRange (changedTree, RangeHelpers::IdSet::vantra));
    }

    // A tree that is not a compared target leaves the button as it was. Without this test, a range
    // change elsewhere in the network would hide a valid warning.
    if (anyFound)
        warningButton.setVisible (! allEqual);
}

void MacroParameterSlider::checkAllParametersForWarning()
{
    if (getConnections().getNumChildren() == 0)
    {
        warningButton.setVisible (false);
        return;
    }

    // Hidden first: only a found mismatch shows it again.
    warningButton.setVisible (false);

    // Goes up from the parameter over "Parameters" to the container, then down into its "Nodes",
    // where the possible targets are.
    const auto nodes = slider.getParameterTree().getParent().getParent().getChildWithName ("Nodes");

    kobu::valuetree::Helpers::forEach (nodes, [this] (juce::ValueTree& t)
    {
        // Once a mismatch has shown the button, further trees are skipped. Otherwise a later
        // target with an equal range would hide it again.
        if (t.hasType ("Parameter") && ! warningButton.isVisible())
            checkTargetRange (t);

        return false;
    });
}

// The middle is the value at the knob's half-way position, so it reveals a skew: 20 to 20000
// without skew gives 10010, and a skew moves that number while the ends stay the same.
juce::String MacroParameterSlider::getRangeDescription (const juce::NormalisableRange<double>& r)
{
    return "[" + juce::String (r.start) + " - " + juce::String (r.convertFrom0to1 (0.5)) + " - " + juce::String (r.end) + "]";
}

// Looks up the live target first and then asks without blocking, so the copy happens in the
// callback. With no network, connection or existing target, no question is shown.
void MacroParameterSlider::resolveRangeMismatch()
{
    auto* n = slider.getNode();
    auto* network = n != nullptr ? n->getRootNetwork() : nullptr;
    // With several mismatching targets just the first connection is used, so the warning may
    // remain for the others after the copy.
    const auto first = getConnections().getChild (0);

    if (network == nullptr || ! first.isValid())
        return;

    auto* targetNode = network->getNodeWithId (first["NodeId"].toString());
    auto* target = targetNode != nullptr ? targetNode->getParameter (first["ParameterId"].toString()) : nullptr;

    if (target == nullptr)
        return;

    const auto targetTree = target->getTreeWithValue();
    const auto targetRange = RangeHelpers::getDoubleRange (targetTree, RangeHelpers::IdSet::vantra);
    const auto ownRange = RangeHelpers::getDoubleRange (slider.getParameterTree(), RangeHelpers::IdSet::vantra);

    juce::String text;
    text << "Do you want to copy the range of the first target to this parameter?  \n> ";
    text << "Parameter Range: `" << getRangeDescription (ownRange.range) << "`  ";
    text << "First target Range: `" << getRangeDescription (targetRange.range) << "`  ";

    // The answer can arrive after this component is gone, so the callback captures no this. It
    // holds the node weakly, the trees as shared handles and the range as it was when the question
    // was asked.
    juce::WeakReference<NodeBase> safeNode (n);
    auto ownTree = slider.getParameterTree();

    kobu::PresetHandler::showYesNoWindowAsync ("Range mismatch", text, kobu::PresetHandler::Question,
                                               [safeNode, ownTree, targetTree, targetRange] (bool ok) mutable
    {
        auto* node = safeNode.get();

        // A node deleted in the meantime has no undo manager to offer, so a yes is dropped in that
        // case.
        if (! ok || node == nullptr)
            return;

        auto* um = node->getUndoManager();
        // Writing the own range triggers sourceRangeWatcher, which checks the targets again and
        // thereby updates the warning button.
        RangeHelpers::storeDoubleRange (ownTree, targetRange, um, RangeHelpers::IdSet::vantra);
        // The text converter goes along with the range, so the knob's values are also worded like
        // the target's.
        ownTree.setProperty ("TextToValueConverter", targetTree["TextToValueConverter"], um);
    });
}

void MacroParameterSlider::removeParameter()
{
    // The posted call may run after the strip, the graph or the whole network went away: it
    // holds the node weakly and asks it for its undo manager only then.
    juce::MessageManager::callAsync ([tree = slider.getParameterTree(), safeNode = juce::WeakReference<NodeBase> (slider.getNode())]() mutable
    {
        auto* n = safeNode.get();
        // The parent is asked for when the call runs. If the tree was already removed by then, the
        // parent is invalid and a second posted removal does nothing.
        auto parent = tree.getParent();

        if (n != nullptr && parent.isValid())
            parent.removeChild (tree, n->getUndoManager());
    });
}

void MacroParameterSlider::repaintGraph()
{
    if (auto* graph = slider.findParentComponentOfClass<DspNetworkGraph>())
        graph->repaint();
}

void MacroParameterSlider::mouseEnter (const juce::MouseEvent&)
{
    // The sticker's own watchers do not cover extra-mod nodes or node colours, so hovering reads
    // them again. In mode 0 no sticker is drawn and the work is skipped.
    if (sticker.mode != 0)
        sticker.update();

    repaintGraph();
}

void MacroParameterSlider::mouseExit (const juce::MouseEvent&)
{
    repaintGraph();
}

// Paints after the children, as the slider and the handle cover the whole area and would hide the
// tint and the sticker.
void MacroParameterSlider::paintOverChildren (juce::Graphics& g)
{
    if (connectionEditMode)
    {
        auto r = getLocalBounds().reduced (2).toFloat();
        r.setSize (juce::jmax (0.0f, r.getWidth()), juce::jmax (0.0f, r.getHeight()));

        g.setColour (juce::Colour (0x0D90FFB1));
        g.fillRoundedRectangle (r, 3.0f);

        if (hasKeyboardFocus (true))
        {
            g.setColour (juce::Colour (0xFF90FFB1));
            g.drawRoundedRectangle (r, 3.0f, 1.0f);
        }
    }

    if (sticker.mode != 0)
    {
        // Places the icon at the lower left, 7 pixels from the edges. At a height of 80 the
        // reduced area is 66 high, so the icon starts at y = 7 + 66 - 10 = 63 and ends at 73.
        const auto a = getLocalBounds().reduced (7);
        const auto s = juce::jmin (a.getHeight(), 10);
        const juce::Rectangle<int> iconArea (7, 7 + a.getHeight() - s, juce::jmin (a.getWidth(), 10), s);

        // scalePath() changes the path it is given, so a copy is scaled and the sticker's icon
        // keeps its own units.
        auto icon = sticker.icon;
        kobu::PathFactory::scalePath (icon, iconArea.toFloat());
        g.setColour (sticker.colour);
        g.fillPath (icon);

        g.setFont (kobu::StaticTypefaces::getDefaultFont (14.0f));
        // Slots count from 0 internally and from 1 on screen, so slot 2 is shown as 3.
        g.drawText (juce::String (sticker.slot + 1), juce::Rectangle<int> (7 + iconArea.getWidth(), iconArea.getY(),
                                                                             juce::jmin (a.getWidth() - iconArea.getWidth(), 20), s),
                    juce::Justification::centredLeft, true);
    }
}

bool MacroParameterSlider::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Returning false leaves key combinations with a modifier to the parent components.
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;

    if (key.getKeyCode() == juce::KeyPress::deleteKey || key.getKeyCode() == juce::KeyPress::backspaceKey)
    {
        // Goes through the button, so the key and the click share the same path to
        // removeParameter(). triggerClick() delivers the click later, not inside this key handler.
        deleteButton.triggerClick();
        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::F11Key)
    {
        auto* n = slider.getNode();

        if (auto* network = n != nullptr ? n->getRootNetwork() : nullptr)
        {
            // Clearing comes first so that the selection ends up holding the targets alone.
            network->deselectAll();
            auto anyFound = false;

            for (auto c : getConnections())
            {
                if (auto* target = network->getNodeWithId (c["NodeId"].toString()))
                {
                    anyFound = true;

                    // Command toggles: a node with two connected parameters is added once.
                    if (! network->isSelected (target))
                        network->addToSelection (target, { false, true, false, false });
                }
            }

            // Folds only if a target was selected. With an empty selection, folding the unselected
            // nodes would affect the whole graph.
            if (anyFound)
                if (auto* graph = slider.findParentComponentOfClass<DspNetworkGraph>())
                    DspNetworkGraph::Actions::foldUnselectedNodes (*graph);
        }

        // The key counts as handled even if there was nothing to select.
        return true;
    }

    return false;
}

void MacroParameterSlider::resized()
{
    slider.getProperties().set ("circleOffsetY", 12.0);

    const auto w = getWidth(), h = getHeight();
    // The handle takes the lowest 20 pixels and the slider the rest: a height of 90 gives the
    // slider 70. A component lower than 20 is all handle, and the slider gets no height.
    const auto d = juce::jmin (h, 20);
    dragger.setBounds (0, h - d, w, d);
    slider.setBounds (0, 0, w, h - d);

    const auto b = juce::jmin (h - d, 18);
    const auto bw = juce::jmin (w, 18);
    warningButton.setBounds (w - bw, 0, bw, b);
    // The delete button takes only the width that the warning button leaves, so the two never
    // overlap: at a width of 30 the warning button covers 12 to 30 and the delete button 0 to 12.
    deleteButton.setBounds (0, 0, juce::jmin (w - bw, 18), b);
}

} // namespace vantra
