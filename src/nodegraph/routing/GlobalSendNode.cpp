/*
 * Writes a node's audio into a signal slot, block by block. The base class chooses the slot and
 * calls connectTo() and disconnectFrom() to enter this node as its sender or take it out.
 * process() and reset() only try the connection lock, so a call that meets a connection change
 * does nothing instead of making the audio thread wait.
 */
#include "nodegraph/routing/GlobalSendNode.h"

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

namespace vantra::routing
{

GlobalSendNode::GlobalSendNode (DspNetwork* network, juce::ValueTree nodeTree)
    : GlobalRoutingNodeBase (network, nodeTree)
{
    NodePropertyRegistry::addNodeWithProperty ("global_send", "UncompileableNode");
    // Runs connectTo() at once for the stored id, so it belongs in this constructor, where the
    // override is in force.
    initConnection();

    juce::Array<parameter::Definition> list;
    createParameters (list);
    NodeBase::createParameters (list);
}

NodeBase* GlobalSendNode::createNode (DspNetwork* network, juce::ValueTree nodeTree)
{
    return new GlobalSendNode (network, nodeTree);
}

void GlobalSendNode::createParameters (juce::Array<parameter::Definition>& list)
{
    parameter::DefinitionBuilder<GlobalSendNode> b (*this, list);
    b.add<0> ("Value", 0.0f, 1.0f, 0.0f, 1.0f, 1.0f);
}

juce::String GlobalSendNode::connectTo (GlobalRoutingManager::Signal& slot)
{
    return slot.connectSendNode (this, lastSpecs);
}

void GlobalSendNode::disconnectFrom (GlobalRoutingManager::Signal& slot)
{
    slot.disconnectSendNode (this);
}

void GlobalSendNode::process (ProcessData& data)
{
    kobu::ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (connectionLock);

    if (sl.isLocked() && currentSlot != nullptr && ! isBypassed())
        currentSlot->writeFrom (data, gain.load (std::memory_order_relaxed));
}

void GlobalSendNode::reset()
{
    kobu::ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (connectionLock);

    // Clears the slot even while the node is bypassed, unlike process(), which then writes
    // nothing.
    if (sl.isLocked() && currentSlot != nullptr)
        currentSlot->clearBuffer();
}

} // namespace vantra::routing
