/*
 * Keeps the selected nodes as weak references and tells the listeners about changes. The methods
 * that alter the selection first bring the list to its new content and then call
 * sendSelectionChange, so a listener does not see a half-made change. Apart from that, queued
 * callbacks are run here, with unfinished ones kept for a later pass, and containers are told to
 * apply their pending setup changes.
 */
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/network/DspNetworkHelpers.h"
#include "nodegraph/routing/GlobalRoutingManager.h"

#include "frontend/controller/MainController.h"
#include "nodegraph/analyse/Factory.h"
#include "nodegraph/container/NodeContainer.h"
#include "nodegraph/container/NodeContainerFactory.h"
#include "nodegraph/control/Factory.h"
#include "nodegraph/core/Factory.h"
#include "nodegraph/dynamics/Factory.h"
#include "nodegraph/envelope/Factory.h"
#include "nodegraph/filters/Factory.h"
#include "nodegraph/fx/Factory.h"
#include "nodegraph/interpreted/ModulationSourceNode.h"
#include "nodegraph/jdsp/Factory.h"
#include "nodegraph/math/Factory.h"
#include "nodegraph/network/DynamicParameterModulationProperties.h"
#include "nodegraph/routing/Factory.h"

#include <algorithm>
#include <optional>

/*  The network's node selection and the callbacks it defers.
*/

namespace vantra
{

//==============================================================================
void DspNetwork::addToSelection (NodeBase* node, SelectionModifiers mods)
{
    const auto anyModifier = mods.shift || mods.ctrl || mods.alt || mods.command;

    // With a modifier, a node inside a selected container is refused, so that extending the
    // selection does not add the content of a container already in it. Without one, the child may
    // replace its container.
    if (anyModifier && node != nullptr)
        for (auto* p = node->getParentNode(); p != nullptr; p = p->getParentNode())
            if (isSelected (p))
                return;

    // Choosing the only selected node again clears the selection, whatever the modifiers, and so
    // does a null node.
    if (selection.size() == 1 && (node == nullptr || selection.getFirst().get() == node))
    {
        deselectAll();
        return;
    }

    if (node == nullptr)
        return;

    if (mods.shift)
    {
        if (! isSelected (node))
            selection.add (node);
    }
    else if (mods.command)
    {
        if (isSelected (node))
            selection.removeAllInstancesOf (node);
        else
            selection.add (node);
    }
    else
    {
        // ctrl or alt alone also ends up here and replaces the selection, as a call without
        // modifiers does.
        selection.clearQuick();
        selection.add (node);
    }

    sendSelectionChange();
}

bool DspNetwork::isSelected (const NodeBase* node) const
{
    for (const auto& n : selection)
        if (n.get() == node)
            return true;

    return false;
}

void DspNetwork::deselect (const NodeBase* node)
{
    const auto before = selection.size();
    selection.removeIf ([node] (const juce::WeakReference<NodeBase>& n) { return n.get() == node; });

    if (selection.size() != before)
        sendSelectionChange();
}

void DspNetwork::deselectAll()
{
    if (selection.isEmpty())
        return;

    selection.clear();
    sendSelectionChange();
}

// The parameter hides the network's own node list of the same name. Null entries and duplicates
// are dropped.
void DspNetwork::setSelection (const juce::Array<juce::WeakReference<NodeBase>>& nodes)
{
    juce::Array<juce::WeakReference<NodeBase>> newSelection;

    for (const auto& n : nodes)
        if (n.get() != nullptr)
            newSelection.addIfNotAlreadyThere (n);

    // Order counts: A, B against B, A is a change. Stopping at an equal list also keeps a listener
    // that sets the same selection again from starting an endless round.
    if (newSelection == selection)
        return;

    selection.swapWith (newSelection);
    sendSelectionChange();
}

void DspNetwork::sendSelectionChange()
{
    // A listener may remove itself (or others) while it is told.
    const auto listeners = selectionListeners;

    // A listener that an earlier one removed is skipped, and one added meanwhile waits for the
    // next change. The live selection is passed, so later listeners get whatever an earlier one
    // made of it.
    for (const auto& l : listeners)
        if (auto* listener = l.get(); listener != nullptr && selectionListeners.contains (l))
            listener->selectionChanged (selection);
}

void DspNetwork::runPendingCallbacks()
{
    // A callback may append further ones: only those present now run in this pass.
    const int numToRun = pendingCallbacks.size();
    int index = 0;

    // A callback that returns false stays queued and is stepped over; others are removed, empty
    // ones included. From A, B, C with B returning false, B remains. A callback may append, but
    // must not remove entries before its own, as index would then point at another one.
    for (int i = 0; i < numToRun && index < pendingCallbacks.size(); ++i)
    {
        // A copy is called, since appending can move the array's storage while the callback runs.
        auto callback = pendingCallbacks[index];

        if (callback && ! callback())
            ++index;
        else
            pendingCallbacks.remove (index);
    }
}

// Nested containers stand in the same flat list as their parents, so one loop reaches them without
// recursion.
void DspNetwork::applyPendingSetupChanges()
{
    // Applying a change prepares the container's children again; the node list stays as it is.
    for (int i = 0; i < nodes.size(); ++i)
        if (auto* container = dynamic_cast<NodeContainer*> (nodes.getObjectPointerUnchecked (i)))
            container->applyPendingSetupChanges();
}

} // namespace vantra
