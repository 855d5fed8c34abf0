/*
 * Runs the children on frames of N values, or on whole blocks while bypassed. The bypass state
 * picks both the path in process() and the block size the children are prepared for, so the two
 * have to change together. Events and resets go straight to the children in either mode.
 */
#include "nodegraph/container/SingleSampleBlock.h"

#include "nodegraph/wrap/frame_x.h"

namespace vantra
{

template <int N>
SingleSampleBlock<N>::SingleSampleBlock (DspNetwork* network, juce::ValueTree nodeTree)
    : SerialNode (network, std::move (nodeTree))
{
    initListeners (true);
    processor.initialise (this);
}

template <int N>
SingleSampleBlock<N>::~SingleSampleBlock() = default;

template <int N>
juce::String SingleSampleBlock<N>::getNodeDescription() const
{
    return "Per sample processing for " + juce::String (N) + " audio channels";
}

template <int N>
int SingleSampleBlock<N>::getBlockSizeForChildNodes() const
{
    // With a block size of 512, the children are given 1 normally and 512 while bypassed.
    return isBypassed() ? originalBlockSize : 1;
}

template <int N>
void SingleSampleBlock<N>::prepare (PrepareSpecs specs)
{
    NodeBase::prepare (specs);
    prepareContainer (specs);
}

template <int N>
void SingleSampleBlock<N>::setBypassed (bool shouldBeBypassed)
{
    NodeBase::setBypassed (shouldBeBypassed);
    // Comes after the flag is stored, because getBlockSizeForChildNodes() reads it.
    prepareAgainWithStoredSpecs();
}

template <int N>
void SingleSampleBlock<N>::process (ProcessData& data)
{
    if (isBypassed())
    {
        processor.process (data);
        return;
    }

    processor.processFrames<N> (data);
}

template <int N>
void SingleSampleBlock<N>::processFrame (float* frame, int numChannels)
{
    // For N = 2, a mono frame runs as { x, 0 } and only x is copied back; of four channels, the
    // last two stay untouched.
    const int n = juce::jmin (N, numChannels);
    span<N> values {};

    for (int c = 0; c < n; ++c)
        values[(size_t) c] = frame[c];

    processor.processFrame (values);

    for (int c = 0; c < n; ++c)
        frame[c] = values[(size_t) c];
}

template <int N>
void SingleSampleBlock<N>::handleKobuEvent (kobu::KobuEvent& e)
{
    processor.handleKobuEvent (e);
}

template <int N>
void SingleSampleBlock<N>::reset()
{
    processor.reset();
}

// The member bodies live in this source file, so another width links only if it is instantiated
// here too.
template class SingleSampleBlock<1>;
template class SingleSampleBlock<2>;

} // namespace vantra
