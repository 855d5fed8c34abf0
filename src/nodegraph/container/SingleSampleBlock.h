#pragma once

#include "nodegraph/container/SerialNode.h"

namespace vantra
{

/** "container.frame1_block" and "container.frame2_block": run their children sample by
    sample on exactly N channels. For every sample the values of the channels form a frame that
    every child processes in order (processFrame), and the frame is written back; the children
    are prepared with a block size of 1, which is how other nodes recognise a per-sample
    context. Channels the block lacks start at 0 in every frame (what the children leave there
    is dropped); channels beyond N pass unchanged. Events reach the children only through
    handleKobuEvent().

    Bypassing does not silence the children: it prepares them again for the whole block size
    and runs them on whole blocks, events included, like a chain; clearing it goes back to
    frames. The re-preparation holds the holder's network lock, so processing skips the
    network meanwhile.

    The loop is the compile-time wrap::frame_x's (wrap::forEachFrame); it allocates nothing.
*/
template <int N>
class SingleSampleBlock : public SerialNode
{
public:
    SingleSampleBlock (DspNetwork* network, juce::ValueTree nodeTree);
    ~SingleSampleBlock() override;

    static NodeBase* createNode (DspNetwork* network, juce::ValueTree nodeTree)  { return new SingleSampleBlock (network, std::move (nodeTree)); }

    void process (ProcessData& data) override;
    void prepare (PrepareSpecs specs) override;

    /** The incoming frame's values, as a frame of N (missing values start at 0). */
    void processFrame (float* frame, int numChannels) override;
    void handleKobuEvent (kobu::KobuEvent& e) override;
    void reset() override;
    juce::String getNodeDescription() const override;
    void setBypassed (bool shouldBeBypassed) override;

    int getBlockSizeForChildNodes() const override;

private:
    DynamicSerialProcessor processor;
};

extern template class SingleSampleBlock<1>;
extern template class SingleSampleBlock<2>;

} // namespace vantra
