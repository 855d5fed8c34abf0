#pragma once

#include "core/effects/EffectProcessor.h"
#include "nodegraph/dsp/SimpleDynamics.h"

#include <atomic>

namespace kobu
{

/** "Dynamics": a noise gate, a compressor with optional make-up gain and a look-ahead limiter
    with optional make-up gain, run in this order on a stereo pair, each switched on and off by
    its own attribute.

    The stages are the simple dynamics kit's gate, compressor and limiter; the key of each is
    the larger magnitude of the two channels. Each stage reports the gain it applied through a
    read-only meter attribute that holds the largest gain and decays slowly (by 0.9999 per
    sample). Switching the gate or the compressor takes effect at the next sample; switching
    the limiter crossfades between the unprocessed and the limited signal over the next block,
    so it never clicks.

    Attributes may be set from any thread while the audio thread renders: the switches, make-up
    gains and meters are atomics, and the kit's settings take their changes at the next frame.
*/
class DynamicsEffect : public MasterEffectProcessor
{
public:
    enum Parameters
    {
        GateEnabled = 0,
        GateThreshold,
        GateAttack,
        GateRelease,
        GateReduction,
        CompressorEnabled,
        CompressorThreshold,
        CompressorRatio,
        CompressorAttack,
        CompressorRelease,
        CompressorReduction,
        CompressorMakeup,
        LimiterEnabled,
        LimiterThreshold,
        LimiterAttack,
        LimiterRelease,
        LimiterReduction,
        LimiterMakeup,
        numParameters
    };

    DynamicsEffect (MainController* mc, const juce::String& id);
    ~DynamicsEffect() override;

    //==============================================================================
    juce::Identifier getType() const override                   { return "Dynamics"; }
    juce::String getName() const override                       { return "Dynamics"; }
    juce::String getDescription() const override                { return "A general purpose dynamics processor based on chunkware's SimpleCompressor"; }

    int getNumInternalChains() const override                   { return 0; }
    int getNumChildProcessors() const override                  { return 0; }
    Processor* getChildProcessor (int) override                 { return nullptr; }
    const Processor* getChildProcessor (int) const override     { return nullptr; }

    /** Switches 0 or 1, thresholds in dB, times in ms, the ratio (4 for 4:1), the meters as
        gain factors; 0 for any other index.
    */
    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void setInternalAttribute (int index, float value) override;

    /** The base state and the fifteen settings (the meters are not stored). */
    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    bool hasTail() const override                               { return false; }

    //==============================================================================
    /** Restarts the three stages and gives them the sample rate; the limiter's look-ahead is
        computed again from its attack at that rate. Sizes the buffer of the limiter's
        crossfade.
    */
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    void applyEffect (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;

    /** The compressor's and the limiter's make-up gain factors (1 while make-up is off). */
    float getCompressorMakeupGain() const noexcept              { return compressorMakeupGain.load(); }
    float getLimiterMakeupGain() const noexcept                 { return limiterMakeupGain.load(); }

    /** The limiter's look-ahead in samples. */
    int getLimiterLookAhead() const noexcept                    { return limiter.getLookAhead(); }

private:
    void updateCompressorMakeup() noexcept;
    void updateLimiterMakeup() noexcept;

    template <typename Stage>
    void runStage (Stage& stage, float* left, float* right, int numSamples, std::atomic<float>& meter) noexcept;

    void runLimiterCrossfade (float* left, float* right, int numSamples, bool nowEnabled) noexcept;

    chunkware_simple::SimpleGate gate;
    chunkware_simple::SimpleComp compressor;
    chunkware_simple::SimpleLimit limiter;

    std::atomic<bool> gateEnabled { false };
    std::atomic<bool> compressorEnabled { false };
    std::atomic<bool> limiterEnabled { false };
    std::atomic<bool> compressorMakeup { false };
    std::atomic<bool> limiterMakeup { false };

    std::atomic<float> compressorMakeupGain { 1.0f };
    std::atomic<float> limiterMakeupGain { 1.0f };

    std::atomic<float> gateMeter { 0.0f };
    std::atomic<float> compressorMeter { 0.0f };
    std::atomic<float> limiterMeter { 0.0f };

    // Audio thread: the limiter state of the last block, and the dry copy of its crossfade.
    bool limiterRendered = false;
    juce::AudioBuffer<float> crossfadeBuffer;

    JUCE_DECLARE_NON_COPYABLE (DynamicsEffect)
};

} // namespace kobu
