/*
 * Keeps a node joined to the signal slot that its connection property names. A change of the name
 * runs connectionChanged(), which leaves the old slot, looks up the new one and has the derived
 * class join it through connectTo(); prepare() joins the same slot again with new specs. The slot
 * pointer is swapped under the write lock, so readers meet the old slot or the new one, not a
 * half-made change.
 */
#include "nodegraph/routing/GlobalRoutingNodeBase.h"

#include "nodegraph/core/Error.h"
#include "nodegraph/network/DspNetwork.h"

#include <juce_graphics/juce_graphics.h>

namespace vantra::routing
{

// The handler is not installed here: it ends in connectTo(), which is pure virtual in this class,
// so the derived constructor has to call initConnection().
GlobalRoutingNodeBase::GlobalRoutingNodeBase (DspNetwork* network, juce::ValueTree nodeTree)
    : NodeBase (network, nodeTree)
{
    connection.initialise (this);

    manager = GlobalRoutingManager::getFor (*this);
}

GlobalRoutingNodeBase::~GlobalRoutingNodeBase()
{
    // Goes first, so that a late change of the property cannot run the handler on a half-destroyed
    // node.
    connection.setCallback ({}, false);

    if (currentSlot != nullptr)
    {
        // Both kinds of entry: the derived part is gone already.
        kobu::ReadWriteSpinLock::ScopedWriteLock sl (connectionLock);
        currentSlot->disconnectSendNode (this);
        currentSlot->disconnectReceiveNode (this);
        currentSlot = nullptr;
    }

    if (manager != nullptr)
        manager->removeUnconnectedSlots (GlobalRoutingManager::SlotType::Signal);
}

void GlobalRoutingNodeBase::initConnection()
{
    connection.setCallback ([this] (juce::Identifier, juce::var v) { connectionChanged (v); }, true);
}

juce::int64 GlobalRoutingNodeBase::getColourForId (const juce::String& id)
{
    if (id.isEmpty())
        return 0;

    const auto hash = (juce::uint32) id.hashCode();
    // The hash decides the hue, while saturation and brightness are set to fixed values. Alpha
    // 0xFF makes the result non-zero, so it differs from the 0 of an empty id.
    const auto c = juce::Colour (hash).withSaturation (0.6f).withAlpha ((juce::uint8) 0xFF).withBrightness (0.7f);
    return (juce::int64) c.getARGB();
}

void GlobalRoutingNodeBase::storeColourForId (NodeBase& node, const juce::String& id)
{
    node.getValueTree().setProperty ("NodeColour", getColourForId (id), node.getUndoManager());
}

void GlobalRoutingNodeBase::connectionChanged (const juce::var& newId)
{
    {
        kobu::ReadWriteSpinLock::ScopedWriteLock sl (connectionLock);
        const auto id = newId.toString();

        storeColourForId (*this, id);

        if (currentSlot != nullptr)
            disconnectFrom (*currentSlot);

        if (manager == nullptr)
        {
            currentSlot = nullptr;
            connectionResult = Error::describe (Error::NoRoutingManager, 0, 0);
        }
        else if (id.isEmpty())
        {
            currentSlot = nullptr;
            connectionResult = "Unconnected";
        }
        else
        {
            // A slot that is not a Signal casts to null and ends as "Unconnected".
            currentSlot = dynamic_cast<GlobalRoutingManager::Signal*> (manager->getSlotBase (id, GlobalRoutingManager::SlotType::Signal).get());
            connectionResult = currentSlot != nullptr ? connectTo (*currentSlot) : juce::String ("Unconnected");
        }
    }

    if (manager != nullptr)
        manager->removeUnconnectedSlots (GlobalRoutingManager::SlotType::Signal);
}

void GlobalRoutingNodeBase::prepare (PrepareSpecs specs)
{
    if (specs.blockSize == 1)
        Error::throwError (Error::NoFrameProcessing);

    // Has to precede connectTo(), which joins with lastSpecs.
    NodeBase::prepare (specs);

    kobu::ReadWriteSpinLock::ScopedReadLock sl (connectionLock);

    if (currentSlot != nullptr)
        connectionResult = connectTo (*currentSlot);
}

juce::String GlobalRoutingNodeBase::getTargetId() const
{
    return makeTargetId (*this);
}

juce::String GlobalRoutingNodeBase::makeTargetId (const NodeBase& node)
{
    auto* n = node.getRootNetwork();
    return (n != nullptr ? n->getId() : juce::String()) + "." + node.getId() + " (Node)";
}

} // namespace vantra::routing
