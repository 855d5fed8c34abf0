#include "nodegraph/container/ChainNode.h"

#include "nodegraph/network/DspNetwork.h"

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
    if (isBypassed())
        return;

    // The editor's signal display shows the levels of the signal entering and leaving the
    // chain, and after each of its children.
    auto* network = getRootNetwork();
    const auto measure = network != nullptr && network->isSignalDisplayEnabled();

    // The processor times the children itself while the network shows CPU usage.
    if (! measure)
    {
        processor.process (data);
        return;
    }

    // What the processor does, child by child, with each child's output measured.
    const auto timed = isTimingChildren();
    storeSignalLevels (false, data);

    for (auto& n : getNodeList())
    {
        if (auto* child = n.get())
        {
            processChild (*child, data, timed);
            child->storeSignalLevels (true, data);
        }
    }

    storeSignalLevels (true, data);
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
