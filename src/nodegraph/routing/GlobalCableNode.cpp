/*
 * Ties a network node to a global cable in both directions. The "Connection" property picks the
 * cable through connectionChanged, setParameter sends the node's value into it, and sendValue
 * passes what arrives from the cable to the modulation output. The connection lock guards the
 * cable pointer between connection changes and parameter calls, and the last value is kept so that
 * a fresh cable can start from it.
 */
#include "nodegraph/routing/GlobalCableNode.h"

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/interpreted/ExtraComponentCreatorMap.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/parameter/DefinitionBuilder.h"
#include "nodegraph/routing/CableTargetIcons.h"
#include "nodegraph/routing/GlobalRoutingNodeBase.h"

namespace vantra::routing
{

GlobalCableNode::GlobalCableNode (DspNetwork* network, juce::ValueTree nodeTree)
    : ModulationSourceNode (network, nodeTree)
{
    NodePropertyRegistry::addNodeWithProperty ("global_cable", "IsControlNode");
    NodePropertyRegistry::addNodeWithProperty ("global_cable", "IsFixRuntimeTarget");

    manager = GlobalRoutingManager::getFor (*this);

    connection.initialise (this);
    connection.setCallback ([this] (juce::Identifier, juce::var v) { connectionChanged (v); }, true);

    juce::Array<parameter::Definition> list;
    parameter::DefinitionBuilder<GlobalCableNode> b (*this, list);
    b.add<0> ("Value", 0.0f, 1.0f, 0.0f, 1.0f, 1.0f);
    createParameters (list);
    initModulationTargets();
}

GlobalCableNode::~GlobalCableNode()
{
    // The callback goes first, so that no property change can connect the node again while it is
    // being taken apart.
    connection.setCallback ({}, false);

    {
        kobu::ReadWriteSpinLock::ScopedWriteLock sl (connectionLock);

        if (currentCable != nullptr)
            currentCable->removeTarget (this);

        currentCable = nullptr;
    }

    // Runs after the node has left its cable, so a cable that had no other target is dropped from
    // the manager here.
    if (manager != nullptr)
        manager->removeUnconnectedSlots (GlobalRoutingManager::SlotType::Cable);
}

NodeBase* GlobalCableNode::createNode (DspNetwork* network, juce::ValueTree nodeTree)
{
    auto* node = new GlobalCableNode (network, nodeTree);

    // The editor the interface side listed for the path, if any (the node is its own object).
    juce::SharedResourcePointer<ExtraComponentCreatorMap> editors;
    node->extraComponentFunction = editors->getCreator (nodeTree);
    return node;
}

void GlobalCableNode::connectionChanged (const juce::var& newId)
{
    {
        kobu::ReadWriteSpinLock::ScopedWriteLock sl (connectionLock);
        const auto id = newId.toString();

        GlobalRoutingNodeBase::storeColourForId (*this, id);

        if (currentCable != nullptr)
            currentCable->removeTarget (this);

        currentCable = nullptr;

        // An empty id leaves the node without a cable; any other id finds the cable or makes it.
        if (manager != nullptr && id.isNotEmpty())
        {
            currentCable = dynamic_cast<GlobalRoutingManager::Cable*> (manager->getSlotBase (id, GlobalRoutingManager::SlotType::Cable).get());

            if (currentCable != nullptr)
            {
                // A cable without targets takes over this node's last value; one with targets
                // keeps its own. With a last value of 0.3, an empty cable becomes 0.3, while a
                // cable in use at 0.8 stays there and addTarget sends 0.8 to this node.
                if (currentCable->getNumTargets() == 0)
                    currentCable->sendValue (this, (double) lastValue.load());

                currentCable->addTarget (this);
            }
        }
    }

    if (manager != nullptr)
        manager->removeUnconnectedSlots (GlobalRoutingManager::SlotType::Cable);
}

template <int P>
void GlobalCableNode::setParameter (double v)
{
    // Stored before the lock is tried: a value that meets a connection change is not sent, but it
    // is still there to start an empty cable.
    lastValue.store ((float) v);

    kobu::ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (connectionLock);

    // Naming this node as the source keeps the value from coming back to its own output.
    if (sl.isLocked() && currentCable != nullptr)
        currentCable->sendValue (this, v);
}

// The template body is in this source file, so the one instance that other files can link to is
// made here.
template void GlobalCableNode::setParameter<0> (double);

void GlobalCableNode::sendValue (double v)
{
    // Takes no connection lock: addTarget calls this while connectionChanged holds the write side.
    output.call (v);
}

void GlobalCableNode::prepare (PrepareSpecs specs)
{
    NodeBase::prepare (specs);
    prepareWasCalled = true;
    rebuildModulationConnections();
}

juce::String GlobalCableNode::getTargetId() const
{
    return GlobalRoutingNodeBase::makeTargetId (*this);
}

juce::Path GlobalCableNode::getTargetIcon() const
{
    return CableTargetIcons::cable();
}

} // namespace vantra::routing
