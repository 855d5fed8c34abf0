/*
 * Hands blocks, frames and resets to the serial processor, while the override for single events
 * has an empty body, which is what keeps them from the children.
 */
#include "nodegraph/container/NoMidiChainNode.h"

namespace vantra
{

NoMidiChainNode::NoMidiChainNode (DspNetwork* network, juce::ValueTree nodeTree)
    : SerialNode (network, std::move (nodeTree))
{
    initListeners (true);
    processor.initialise (this);
}

NoMidiChainNode::~NoMidiChainNode() = default;

void NoMidiChainNode::prepare (PrepareSpecs specs)
{
    NodeBase::prepare (specs);
    // An Error thrown by a child is stored inside this call and does not leave it.
    prepareContainer (specs);
}

void NoMidiChainNode::process (ProcessData& data)
{
    processor.process (data);
}

void NoMidiChainNode::processFrame (float* frame, int numChannels)
{
    processor.processFrame (frame, numChannels);
}

void NoMidiChainNode::handleKobuEvent (kobu::KobuEvent&)
{
}

void NoMidiChainNode::reset()
{
    processor.reset();
}

} // namespace vantra
