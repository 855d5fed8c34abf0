#pragma once

#include "modules/effects/BuiltInEffect.h"

namespace kobu
{

/** "Saturator": a soft saturation of both channels with pre and post gain and a dry/wet mix.

    Each sample x becomes

        dry * x + wet * post * (1 + s) * (pre * x) / (1 + s * |pre * x|),   s = 2k / (1 - k),

    where k is the saturation amount (at most 0.999, so Saturation 1 is close to a hard clip
    at +-post) times the value of the "Saturation Modulation" chain, which only time-variant
    modulators may fill. With modulation values per sample, k follows them (kept for the
    samples at multiples of 8); otherwise k is set once per block.

    PreGain and PostGain are set and read in decibels and kept as factors (0 at -100 dB and
    below); WetAmount w gives the dry signal 1 - w.

    Threads: the attributes are atomics set from any thread; k and s belong to the audio
    thread and carry over from block to block.
*/
class SaturatorEffect : public BuiltInEffect<MasterEffectProcessor>
{
public:
    enum Parameters
    {
        Saturation = 0,
        WetAmount,
        PreGain,
        PostGain,
        numParameters
    };

    /** The largest saturation amount. */
    static constexpr float maxSaturation = 0.999f;

    SaturatorEffect (MainController* mc, const juce::String& id);
    ~SaturatorEffect() override;

    juce::Identifier getType() const override               { return "Saturator"; }
    juce::String getName() const override                   { return "Saturator"; }
    juce::String getDescription() const override            { return "Applies a simple saturation effect"; }

    /** The gains in decibels (not below -100), the others as stored; 0 elsewhere. */
    float getAttribute (int index) const override;

    /** WetAmount also sets the dry amount (1 - wet); the gains are kept as factors. */
    void setInternalAttribute (int index, float value) override;

    void applyEffect (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) KOBU_NONBLOCKING override;

    float getDryAmount() const noexcept                     { return dryAmount.load(); }
    float getPreGainFactor() const noexcept                 { return preGain.load(); }
    float getPostGainFactor() const noexcept                { return postGain.load(); }
    ModulatorChain* getSaturationChain() const noexcept     { return saturationChain; }

    /** The curve's factor s for a saturation amount (limited to maxSaturation first). */
    static float getSaturationFactor (float amount) noexcept;

private:
    std::atomic<float> dryAmount { 0.0f };
    std::atomic<float> preGain { 1.0f }, postGain { 1.0f };
    float currentFactor = 0.0f;     // audio thread
    ModulatorChain* saturationChain = nullptr;

    JUCE_DECLARE_NON_COPYABLE (SaturatorEffect)
};

} // namespace kobu
