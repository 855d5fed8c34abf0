#pragma once

#include "nodegraph/container/SerialNode.h"

namespace vantra
{

/** "container.framex_block": runs its children sample by sample on as many channels as the
    block has (1 to 8; a block of 0 or more than 8 channels passes unchanged and no child
    runs), with one loop per channel count. Frames are passed on unchanged. Otherwise as the
    fixed-width per-sample containers (SingleSampleBlock): a block size of 1 for the children,
    bypass switching them back to whole blocks under the holder's network lock.
*/
class SingleSampleBlockX : public SerialNode
{
public:
    static constexpr int maxChannels = 8;

    SingleSampleBlockX (DspNetwork* network, juce::ValueTree nodeTree);
    ~SingleSampleBlockX() override;

    static NodeBase* createNode (DspNetwork* network, juce::ValueTree nodeTree)  { return new SingleSampleBlockX (network, std::move (nodeTree)); }

    void process (ProcessData& data) override;
    void prepare (PrepareSpecs specs) override;
    void processFrame (float* frame, int numChannels) override;
    void handleKobuEvent (kobu::KobuEvent& e) override;
    void reset() override;
    juce::String getNodeDescription() const override        { return "Enables per sample processing for the child nodes."; }
    void setBypassed (bool shouldBeBypassed) override;

    int getBlockSizeForChildNodes() const override;

private:
    DynamicSerialProcessor processor;
};

} // namespace vantra
