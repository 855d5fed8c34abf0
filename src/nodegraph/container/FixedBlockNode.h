#pragma once

#include "nodegraph/container/SerialNode.h"

namespace vantra
{

/** "container.fix8_block" to "container.fix256_block": serial containers whose children never
    see more than N samples per call. Each block is cut into chunks of N samples (the last one
    shorter), and every event is handed to the chunk it falls in, its stamp relative to that
    chunk (restored before the block leaves); a block shorter than N goes whole. The children
    are prepared for N (1 in a per-sample context). The chunk loop is the compiled
    wrap::fix_block's (wrap::processInChunks).

    Bypassed, the children are prepared for and given the whole host block. A bypass change
    prepares them again under the holder's network lock. Frames of 1 or 2 values and events
    reach the children bypassed or not.

    Processing copies no audio and no event and allocates nothing.
*/
template <int N>
class FixedBlockNode : public SerialNode
{
public:
    FixedBlockNode (DspNetwork* network, juce::ValueTree nodeTree);
    ~FixedBlockNode() override;

    static NodeBase* createNode (DspNetwork* network, juce::ValueTree nodeTree)  { return new FixedBlockNode (network, std::move (nodeTree)); }

    void process (ProcessData& data) override;
    void prepare (PrepareSpecs specs) override;
    void processFrame (float* frame, int numChannels) override;
    void processMonoFrame (span<1>& frame) override;
    void processStereoFrame (span<2>& frame) override;
    void handleKobuEvent (kobu::KobuEvent& e) override;
    void reset() override;
    juce::String getNodeDescription() const override;
    void setBypassed (bool shouldBeBypassed) override;

    int getBlockSizeForChildNodes() const override;

private:
    DynamicSerialProcessor processor;
};

extern template class FixedBlockNode<8>;
extern template class FixedBlockNode<16>;
extern template class FixedBlockNode<32>;
extern template class FixedBlockNode<64>;
extern template class FixedBlockNode<128>;
extern template class FixedBlockNode<256>;

} // namespace vantra
