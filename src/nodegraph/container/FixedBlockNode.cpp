/*
 * Cuts the host block into chunks of at most N samples before the children see it. The size the
 * children are prepared for has to match that cut, so getBlockSizeForChildNodes() and process()
 * both branch on isBypassed(), and a bypass change ends in a new preparation. Frames and single
 * events skip the cutting and go straight to the processor.
 */
#include "nodegraph/container/FixedBlockNode.h"

#include "nodegraph/wrap/fix_block.h"

namespace vantra
{

template <int N>
FixedBlockNode<N>::FixedBlockNode (DspNetwork* network, juce::ValueTree nodeTree)
    : SerialNode (network, std::move (nodeTree))
{
    initListeners (true);
    processor.initialise (this);
}

template <int N>
FixedBlockNode<N>::~FixedBlockNode() = default;

template <int N>
juce::String FixedBlockNode<N>::getNodeDescription() const
{
    return "Split the audio signal into fixed length chunks of " + juce::String (N) + " samples.";
}

template <int N>
int FixedBlockNode<N>::getBlockSizeForChildNodes() const
{
    if (isBypassed())
        return originalBlockSize;

    // An upper limit, not the exact chunk length: with N = 32, host blocks of 512 and of 16 both
    // give 32.
    return originalBlockSize == 1 ? 1 : N;
}

template <int N>
void FixedBlockNode<N>::prepare (PrepareSpecs specs)
{
    NodeBase::prepare (specs);
    prepareContainer (specs);
}

template <int N>
void FixedBlockNode<N>::setBypassed (bool shouldBeBypassed)
{
    // The new state goes in first, because getBlockSizeForChildNodes() reads it.
    NodeBase::setBypassed (shouldBeBypassed);
    prepareAgainWithStoredSpecs();
}

template <int N>
void FixedBlockNode<N>::process (ProcessData& data)
{
    if (isBypassed())
        processor.process (data);
    else
        wrap::processInChunks (data, N, [this] (ProcessData& chunk) { processor.process (chunk); });
}

template <int N>
void FixedBlockNode<N>::processFrame (float* frame, int numChannels)
{
    // Other channel counts match neither branch and leave the frame untouched.
    if (numChannels == 1)
        processMonoFrame (*reinterpret_cast<span<1>*> (frame));
    else if (numChannels == 2)
        processStereoFrame (*reinterpret_cast<span<2>*> (frame));
}

template <int N>
void FixedBlockNode<N>::processMonoFrame (span<1>& frame)
{
    processor.processFrame (frame);
}

template <int N>
void FixedBlockNode<N>::processStereoFrame (span<2>& frame)
{
    processor.processFrame (frame);
}

template <int N>
void FixedBlockNode<N>::handleKobuEvent (kobu::KobuEvent& e)
{
    processor.handleKobuEvent (e);
}

template <int N>
void FixedBlockNode<N>::reset()
{
    processor.reset();
}

// The members are defined in this file only, so a further size needs a line here and an extern one
// in the header, or it fails to link.
template class FixedBlockNode<8>;
template class FixedBlockNode<16>;
template class FixedBlockNode<32>;
template class FixedBlockNode<64>;
template class FixedBlockNode<128>;
template class FixedBlockNode<256>;

} // namespace vantra
