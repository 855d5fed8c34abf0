/*
 * Runs the parallel container inside an interpreted network, where the children are nodes in a
 * list and not template arguments. Preparing sizes the work buffer, and both processing paths hand
 * that buffer a callback which offers it the children one at a time; the buffer does the copying
 * and summing. Blocks, frames and events are gated by the split's own bypass, while a reset is
 * not.
 */
#include "nodegraph/container/SplitNode.h"

#include "nodegraph/network/DspNetwork.h"

namespace vantra
{

SplitNode::SplitNode (DspNetwork* network, juce::ValueTree nodeTree)
    : ParallelNode (network, std::move (nodeTree))
{
    initListeners (true);
}

SplitNode::~SplitNode() = default;

void SplitNode::prepare (PrepareSpecs specs)
{
    NodeBase::prepare (specs);
    prepareContainer (specs);
    buffer.prepare (specs.numChannels, specs.blockSize);
}

void SplitNode::process (ProcessData& data)
{
    if (isBypassed() || ! buffer.isPrepared())
        return;

    // The editor's signal display shows the levels entering the split and leaving each of its
    // children and the split itself.
    auto* network = getRootNetwork();
    const auto measure = network != nullptr && network->isSignalDisplayEnabled();

    if (measure)
        storeSignalLevels (false, data);

    // Read once before the children run, like the display flag, so each child in a block is
    // handled with the same settings.
    const auto timed = isTimingChildren();

    buffer.process (data, [this, measure, timed] (auto&& f)
    {
        // Null entries and bypassed children are never offered to the buffer, so they take no part
        // in the sum.
        for (auto& n : nodes)
            if (auto* child = n.get(); child != nullptr && ! child->isBypassed())
                f ([child, measure, timed] (ProcessData& d)
                {
                    processChild (*child, d, timed);

                    if (measure)
                        child->storeSignalLevels (true, d);
                });
    });

    if (measure)
        storeSignalLevels (true, data);
}

template <size_t C>
void SplitNode::processSplitFrame (std::array<float, C>& frame)
{
    // With no children there is nothing to sum, so the frame keeps its input.
    if (isBypassed() || nodes.isEmpty())
        return;

    container::SplitBuffer::processFrame (frame, [this] (auto&& f)
    {
        for (auto& n : nodes)
            if (auto* child = n.get())
                f ([child] (std::array<float, C>& fr) { child->processFrame (fr.data(), (int) C); });
    });
}

void SplitNode::processFrame (float* frame, int numChannels)
{
    // The casts need as many contiguous floats at the pointer as the count says. A count other
    // than 1 or 2 leaves the frame untouched.
    if (numChannels == 2)
        processStereoFrame (*reinterpret_cast<span<2>*> (frame));
    else if (numChannels == 1)
        processMonoFrame (*reinterpret_cast<span<1>*> (frame));
}

void SplitNode::processMonoFrame (span<1>& frame)
{
    processSplitFrame (frame);
}

void SplitNode::processStereoFrame (span<2>& frame)
{
    processSplitFrame (frame);
}

void SplitNode::handleKobuEvent (kobu::KobuEvent& e)
{
    if (isBypassed())
        return;

    // The children share one event object, so a change one of them makes to it is seen by those
    // after it.
    for (auto& n : nodes)
        if (auto* child = n.get())
            child->handleKobuEvent (e);
}

void SplitNode::reset()
{
    // Runs even while the split or a child is bypassed, so no child comes back from bypass with
    // state from before the reset.
    for (auto& n : nodes)
        if (auto* child = n.get())
            child->reset();
}

} // namespace vantra
