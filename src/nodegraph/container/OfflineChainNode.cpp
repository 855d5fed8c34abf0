/*
 * Keeps the setup side of a serial chain, with prepare and reset reaching the children, while the
 * block, frame and event callbacks have empty bodies.
 */
#include "nodegraph/container/OfflineChainNode.h"

namespace vantra
{

OfflineChainNode::OfflineChainNode (DspNetwork* network, juce::ValueTree nodeTree)
    : SerialNode (network, std::move (nodeTree))
{
    initListeners (true);
    // Needed although process never uses it, because reset goes through this processor.
    processor.initialise (this);
}

OfflineChainNode::~OfflineChainNode() = default;

void OfflineChainNode::prepare (PrepareSpecs specs)
{
    NodeBase::prepare (specs);
    prepareContainer (specs);
}

void OfflineChainNode::process (ProcessData&)
{
}

void OfflineChainNode::processFrame (float*, int)
{
}

void OfflineChainNode::handleKobuEvent (kobu::KobuEvent&)
{
}

void OfflineChainNode::reset()
{
    processor.reset();
}

} // namespace vantra
