#pragma once

#include "nodegraph/container/RepitchResampler.h"
#include "nodegraph/container/SerialNode.h"

#include <array>
#include <atomic>

namespace vantra
{

/** "container.repitch": runs its children on a resampled copy of a mono or stereo block. The
    block of n samples is resampled by the ratio RepitchFactor (0.5 ... 2.0) into a child block
    of m = n / ratio samples (rounded, halves away from zero), the children process it, and it
    is resampled back into the block; the children process the audio compressed in time
    (ratio above 1) or stretched, while they are told the container's own sample rate. The
    resamplers (RepitchResampler, quality by Interpolation: "Cubic", "Linear", "None") keep
    their state from block to block.

    The children are prepared for the longest child block (twice the block size, at ratio
    0.5). Child blocks carry no events: the children get every event through
    handleKobuEvent(). A block of another channel count than 1 or 2 passes and runs no child;
    frames pass unchanged. The bypass is not honoured: the container keeps resampling.

    Threads: the ratio and the quality may be set on any thread; they are handed over and take
    effect at the start of the next block (a new quality resets its state), so a block never
    sees them change and processing never waits. Processing never allocates.
*/
class RepitchNode : public SerialNode
{
public:
    static constexpr int maxChannels = 2;

    RepitchNode (DspNetwork* network, juce::ValueTree nodeTree);
    ~RepitchNode() override;

    static NodeBase* createNode (DspNetwork* network, juce::ValueTree nodeTree)  { return new RepitchNode (network, std::move (nodeTree)); }

    void process (ProcessData& data) override;
    void prepare (PrepareSpecs specs) override;
    void processFrame (float* frame, int numChannels) override;
    void processMonoFrame (span<1>& frame) override;
    void processStereoFrame (span<2>& frame) override;
    void handleKobuEvent (kobu::KobuEvent& e) override;
    void reset() override;
    juce::String getNodeDescription() const override        { return "Resamples the audio signal and processes its child nodes with a different sample rate"; }
    juce::Array<parameter::Definition> createInternalParameterList() const override;

    /** Does nothing: the container keeps resampling and running its children. */
    void setBypassed (bool shouldBeBypassed) override;

    bool hasFixedParameters() const override                { return true; }
    int getBlockSizeForChildNodes() const override;

    /** 0: RepitchFactor, 1: Interpolation. */
    template <int P>
    void setParameter (double value)
    {
        if constexpr (P == 0)
            setRepitchFactor (value);
        else
            setInterpolationType (value);
    }

    /** The number of samples the children get from a block of that length. */
    int getChildBlockSize (int numSamples) const noexcept;
    static int childBlockSize (int numSamples, double repitchRatio) noexcept;

    double getRatio() const noexcept                        { return ratio.load(); }
    int getInterpolationType() const noexcept               { return resamplers[0].getQuality(); }

    /** The number of floats the child buffer holds. */
    int getBufferCapacity() const noexcept                  { return capacity; }

private:
    void setRepitchFactor (double value);
    void setInterpolationType (double value);
    void applyPendingQuality() noexcept;

    /** The output resamplers of channels 0 and 1, then the input resamplers. */
    std::array<RepitchResampler, 4> resamplers;
    std::atomic<double> ratio { 1.0 };
    std::atomic<int> pendingQuality { -1 };
    DynamicSerialProcessor processor;
    juce::HeapBlock<float> childBuffer;
    int capacity = 0;
};

} // namespace vantra
