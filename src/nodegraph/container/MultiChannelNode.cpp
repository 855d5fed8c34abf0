/*
 * Splits the channels of a block or frame among the children, which work in place on the caller's
 * data. prepare() computes the share per child, hands it down in the child specs and records it in
 * channelRanges. Blocks then follow the channel counts in the children's specs, while frames
 * follow channelRanges, so both paths rely on a prepare() after the child list changes.
 */
#include "nodegraph/container/MultiChannelNode.h"

#include "nodegraph/dsp/NoteEvent.h"
#include "nodegraph/network/DspNetwork.h"

namespace vantra
{

MultiChannelNode::MultiChannelNode (DspNetwork* network, juce::ValueTree nodeTree)
    : ParallelNode (network, std::move (nodeTree))
{
    initListeners (true);
}

MultiChannelNode::~MultiChannelNode() = default;

void MultiChannelNode::prepare (PrepareSpecs specs)
{
    if (auto* network = getRootNetwork())
        network->clearErrors (this, Error::numErrorCodes);

    // The specs are stored before the check, so that a change of the child list that mends
    // the error prepares the container again with them.
    NodeBase::prepare (specs);

    // Stored by hand because this override does not go through prepareContainer(). The two child
    // getters below and a later refreshChannelLayout() read these values.
    originalSampleRate = specs.sampleRate;
    originalBlockSize = specs.blockSize;
    originalVoiceIndex = specs.voiceIndex;

    const int numChildren = nodes.size();

    if (numChildren > specs.numChannels)
        Error::throwError (Error::ChildCountExceeded, specs.numChannels, numChildren);

    // Five channels and two children give two channels each: the ranges become 0 to 2 and 2 to 4,
    // ends excluded, and channel 4 belongs to no child.
    const int channelsPerChild = numChildren > 0 ? juce::jmax (1, specs.numChannels / numChildren) : 0;

    auto childSpecs = specs;
    childSpecs.sampleRate = getSampleRateForChildNodes();
    childSpecs.blockSize = getBlockSizeForChildNodes();
    childSpecs.numChannels = channelsPerChild;

    // Emptied first, so that a slot whose child is gone keeps no range from an earlier, longer
    // list.
    channelRanges.fill ({ 0, 0 });

    for (int i = 0; i < juce::jmin (numChildren, (int) maxChildren); ++i)
    {
        if (auto* child = nodes.getReference (i).get())
            child->prepare (childSpecs);

        channelRanges[(size_t) i] = { i * channelsPerChild, (i + 1) * channelsPerChild };
    }
}

void MultiChannelNode::process (ProcessData& data)
{
    // The editor's signal display shows each channel's level entering and leaving the
    // container, and the output of each child on its own channels.
    auto* network = getRootNetwork();
    const auto measure = network != nullptr && network->isSignalDisplayEnabled();

    if (measure)
        storeSignalLevels (false, data);

    const auto timed = isTimingChildren();
    int channel = 0;

    for (auto& n : nodes)
    {
        auto* child = n.get();

        if (child == nullptr)
            continue;

        // The width comes from the child's own specs. A child whose channels do not all fit into
        // this block is skipped.
        const int count = child->getCurrentSpecs().numChannels;

        if (count > 0 && count <= (int) channelPointers.size() && channel + count <= data.numChannels)
        {
            // The pointers are copied, not the samples, so the child writes straight into the
            // container's channels.
            for (int c = 0; c < count; ++c)
                channelPointers[(size_t) c] = data.channels[channel + c];

            auto d = data.withChannels (channelPointers.data(), count);
            processChild (*child, d, timed);

            if (measure)
                child->storeSignalLevels (true, d);
        }

        // Advances even when the child was skipped, so that the children after it do not slide
        // onto its channels.
        channel += count;
    }

    if (measure)
        storeSignalLevels (true, data);
}

void MultiChannelNode::processFrame (float* frame, int numChannels)
{
    for (int i = 0; i < juce::jmin (nodes.size(), (int) maxChildren); ++i)
    {
        const auto [first, end] = channelRanges[(size_t) i];

        // A frame narrower than the prepared channels reaches only the children it covers.
        if (end > first && end <= numChannels)
            if (auto* child = nodes.getReference (i).get())
                child->processFrame (frame + first, end - first);
    }
}

void MultiChannelNode::handleKobuEvent (kobu::KobuEvent& e)
{
    for (auto& n : nodes)
    {
        if (auto* child = n.get())
        {
            NoteEvent::Storage storage;
            child->handleKobuEvent (NoteEvent::copyInto (e, storage));
        }
    }
}

void MultiChannelNode::reset()
{
    for (auto& n : nodes)
        if (auto* child = n.get())
            child->reset();
}

std::pair<int, int> MultiChannelNode::getChannelRange (int childIndex) const noexcept
{
    // An index outside the slots gives the same empty range, 0 to 0, as a slot without a child.
    return juce::isPositiveAndBelow (childIndex, (int) maxChildren) ? channelRanges[(size_t) childIndex] : std::pair<int, int> {};
}

} // namespace vantra
