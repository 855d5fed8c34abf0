#pragma once

#include "nodegraph/container/SerialNode.h"

namespace vantra
{

/** "container.modchain": a serial chain for modulation sources. Its children run in order on
    a private mono buffer that starts silent, at an eighth of the sample rate and block size
    (a 100-sample block runs them on 12 samples); nothing they write reaches the audio, which
    passes unchanged. What they compute reaches the network through their modulation outputs
    and connections.

    In a per-sample context (a block size of 1) the children keep the full rate and run once
    per frame on a one-value frame holding 0. The chain must run at the network's own rate: a
    modulation chain inside another (or inside an oversampling container) fails to prepare with
    error 7. While bypassed the children get no blocks or frames, but still events and resets.

    The buffer is sized in prepare(); processing never allocates.
*/
class ModulationChainNode : public SerialNode
{
public:
    ModulationChainNode (DspNetwork* network, juce::ValueTree nodeTree);
    ~ModulationChainNode() override;

    static NodeBase* createNode (DspNetwork* network, juce::ValueTree nodeTree)  { return new ModulationChainNode (network, std::move (nodeTree)); }

    void process (ProcessData& data) override;
    void prepare (PrepareSpecs specs) override;
    void processFrame (float* frame, int numChannels) override;
    void handleKobuEvent (kobu::KobuEvent& e) override;
    void reset() override;
    juce::String getNodeDescription() const override        { return "a serial chain optimized for modulation sources"; }

    juce::uint32 getContainerColour() const override        { return 0xffbe952c; }
    int getBlockSizeForChildNodes() const override;
    double getSampleRateForChildNodes() const override;

    /** The number of samples the private buffer holds. */
    int getBufferCapacity() const noexcept                  { return capacity; }

private:
    static constexpr int decimation = 8;

    DynamicSerialProcessor processor;
    bool isFrameContext = false;
    juce::HeapBlock<float> modulationBuffer;
    int capacity = 0;
};

} // namespace vantra
