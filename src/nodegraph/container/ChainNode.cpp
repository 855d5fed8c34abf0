#include "nodegraph/container/ChainNode.h"

namespace vantra
{

ChainNode::ChainNode (DspNetwork* network, juce::ValueTree nodeTree)
    : SerialNode (network, std::move (nodeTree))
{
    initListeners (true);
    processor.initialise (this);
}

ChainNode::~ChainNode() = default;

void ChainNode::process (ProcessData& data)
{
    if (! isBypassed())
        processor.process (data);
}

void ChainNode::prepare (PrepareSpecs specs)
{
    NodeBase::prepare (specs);
    prepareContainer (specs);
}

void ChainNode::processFrame (float* frame, int numChannels)
{
    if (numChannels == 1)
        processMonoFrame (*reinterpret_cast<span<1>*> (frame));
    else if (numChannels == 2)
        processStereoFrame (*reinterpret_cast<span<2>*> (frame));
}

void ChainNode::processMonoFrame (span<1>& frame)
{
    if (! isBypassed())
        processor.processFrame (frame);
}

void ChainNode::processStereoFrame (span<2>& frame)
{
    if (! isBypassed())
        processor.processFrame (frame);
}

void ChainNode::handleKobuEvent (kobu::KobuEvent& e)
{
    if (! isBypassed())
        processor.handleKobuEvent (e);
}

void ChainNode::reset()
{
    processor.reset();
}

} // namespace vantra
