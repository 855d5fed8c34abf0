#pragma once

#include "core/modulation/ModulationQuery.h"
#include "modules/effects/BuiltInEffect.h"
#include "modules/effects/Smoother.h"
#include "nodegraph/dsp/DelayLine.h"

#include <atomic>

namespace kobu
{

/** "SimpleGain": a utility effect with a smoothed gain, a static stereo delay, stereo width by
    mid/side, balance with a constant-power pan law and polarity inversion. Gain, delay, width
    and balance each have a modulation chain.

    Per block, in this order: polarity; the gain ramps get their target (gain × gain
    modulation, reached linearly within 50 ms); both channels run through their delay lines
    (only while Delay is not 0) and their gain ramps; the width factor (modulated) scales the
    side signal; the balance, smoothed once per block and scaled by the pan modulation, sets
    the channel gains √2·cos and √2·sin of (x + 1)·π/4. The output peaks become the module's
    display values.

    Attributes may be set from any thread while the audio thread renders: they are atomics, and
    the delay lines take delay changes through their own request slots.
*/
class GainEffect : public MasterEffectProcessor
{
public:
    enum Parameters
    {
        Gain = 0,
        Delay,
        Width,
        Balance,
        InvertPolarity,
        numParameters
    };

    enum InternalChains
    {
        GainChain = 0,
        DelayChain,
        WidthChain,
        BalanceChain,
        numInternalChains
    };

    /** The capacity of each delay line; the longest delay is one sample less. */
    static constexpr int delayLineCapacity = 16384;

    GainEffect (MainController* mc, const juce::String& id);
    ~GainEffect() override;

    //==============================================================================
    juce::Identifier getType() const override                   { return "SimpleGain"; }
    juce::String getName() const override                       { return "Simple Gain"; }
    juce::String getDescription() const override                { return "A utility effect that allows smooth gain changes, static delays and panning."; }

    /** Gain in decibels (-100 for silence), Delay in ms, Width in percent, Balance -100 ... 100,
        InvertPolarity 0 or 1; 1 for any other index.
    */
    float getAttribute (int index) const override;

    float getDefaultValue (int) const override                  { return 0.0f; }
    void setInternalAttribute (int index, float value) override;

    /** The base state and "Gain", "Delay", "Width", "Balance", "InvertPolarity". */
    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    bool hasTail() const override                               { return false; }

    /** The output peaks are measured in the pass that applies the gain. */
    bool setsOwnOutputPeaks() const noexcept override           { return true; }

    /** The query function of the chain that modulates the attribute (0 to 3), or null. */
    ModulationDisplayValue::QueryFunction::Ptr getModulationQueryFunction (int attributeIndex) const override;

    //==============================================================================
    /** The delay lines take the rate and a crossfade of one block; the delay is converted
        again at the new rate; the gain ramps (50 ms) jump to the current gain; the balance is
        smoothed once per block with a time of one second.
    */
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    void applyEffect (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;

    /** The linear gain factor of the Gain attribute. */
    float getGainFactor() const noexcept                        { return gainFactor.load (std::memory_order_relaxed); }

    /** The delay in samples that the Delay attribute asks for at the lines' current rate. */
    int getDelaySamplesForAttribute() const noexcept;

private:
    float getChainValue (int chainIndex, int startSample) const noexcept;
    void requestDelay (int numSamples) noexcept;
    void applyGainAndDelay (float* data, int numSamples, DelayLine<delayLineCapacity>& line,
                            juce::SmoothedValue<float>& ramp, bool useDelay) noexcept;

    std::atomic<float> gainFactor { 1.0f };
    std::atomic<float> delayMs { 0.0f };
    std::atomic<float> widthFactor { 1.0f };
    std::atomic<float> balance { 0.0f };
    std::atomic<bool> invertPolarity { false };

    DelayLine<delayLineCapacity> leftDelay, rightDelay;
    int lastRequestedDelay = 0;   // audio thread

    juce::SmoothedValue<float> leftRamp { 1.0f }, rightRamp { 1.0f };
    Smoother balanceSmoother;

    // The channel gains of the last balance (audio thread): a settled balance needs no cosine
    // and sine per block.
    float lastBalance = 0.0f;
    float lastLeftBalanceGain = 1.0f, lastRightBalanceGain = 1.0f;

    ModulatorChain* gainChain = nullptr;
    ModulatorChain* delayChain = nullptr;
    ModulatorChain* widthChain = nullptr;
    ModulatorChain* balanceChain = nullptr;

    JUCE_DECLARE_NON_COPYABLE (GainEffect)
};

} // namespace kobu
