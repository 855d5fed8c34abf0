#pragma once

#include "modules/effects/BuiltInEffect.h"

#include <array>
#include <atomic>

namespace kobu
{

/** "PhaseFX": a phaser of six first-order allpass stages with feedback per channel, its
    allpass frequency between Frequency1 and Frequency2 following the "Phase Modulation"
    chain (the effect has no oscillator of its own: a sweep needs a modulator there).

    The two corners glide over 50 ms of blocks to a new value; the lower one is always the
    chain's 0, however the two attributes are ordered. A frequency set before the first
    preparation (a preset restored before playback) is there from the first block; one never
    set glides up from 0 Hz to its initial value. Feedback is used times 0.99; the output is
    (wet + dry) * Mix + dry * (1 - Mix).
*/
class PhaseFX : public BuiltInEffect<MasterEffectProcessor>
{
public:
    enum Parameters
    {
        Frequency1 = 0,
        Frequency2,
        Feedback,
        Mix,
        numParameters
    };

    /** One channel's cascade of six allpass stages. */
    class Phaser
    {
    public:
        static constexpr int numStages = 6;

        void setSampleRate (double newSampleRate) noexcept  { sampleRate = newSampleRate; updateDelays(); }
        void setRange (float lowHz, float highHz) noexcept;
        void setFeedback (float newFeedback) noexcept       { feedback = newFeedback; }

        /** The coefficient for a modulation value of 0 ... 1. */
        float getCoefficient (float modulation) const noexcept
        {
            const float d = lowDelay + (highDelay - lowDelay) * modulation;
            return (1.0f - d) / (1.0f + d);
        }

        float processSample (float x, float coefficient) noexcept
        {
            float y = x + lastOutput * feedback;

            for (auto& z : states)
            {
                const float out = z - coefficient * y;
                z = coefficient * out + y;
                y = out;
            }

            lastOutput = y;
            return y;
        }

        void clear() noexcept                               { states.fill (0.0f); lastOutput = 0.0f; }

    private:
        void updateDelays() noexcept;

        std::array<float, numStages> states {};
        float feedback = 0.7f;
        double sampleRate = -1.0;
        float lowFrequency = 440.0f, highFrequency = 1600.0f;
        float lowDelay = 0.0f, highDelay = 0.0f;
        float lastOutput = 0.0f;
    };

    PhaseFX (MainController* mc, const juce::String& id);
    ~PhaseFX() override;

    juce::Identifier getType() const override               { return "PhaseFX"; }
    juce::String getName() const override                   { return "Phase FX"; }
    juce::String getDescription() const override            { return "A general purpose phase effect used for phasers."; }

    /** 1 for any index above the attributes. */
    float getAttribute (int index) const override;

    /** No defaults of its own: the module base's 1 for every index. */
    float getDefaultValue (int) const override              { return 1.0f; }
    void setInternalAttribute (int index, float value) override;

    bool canBeSuspended() const override                    { return true; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void applyEffect (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) KOBU_NONBLOCKING override;

    ModulatorChain* getPhaseChain() const noexcept          { return phaseChain; }

private:
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    /** A new target for a ramp: it jumps while no ramp length is set. */
    static void setRampTarget (Ramp& ramp, float target, int numSteps) noexcept;

    ModulatorChain* phaseChain = nullptr;

    // Targets written by the attribute setters, taken by the audio thread at its next block.
    std::atomic<float> frequencyTargets[2] { { 400.0f }, { 1600.0f } };

    // Which frequencies were set before the first preparation (those start there), and
    // whether it happened.
    std::atomic<bool> setBeforePreparation[2] { { false }, { false } };
    std::atomic<bool> prepared { false };
    Ramp ramps[2];
    int rampSteps = 0;
    double lastSampleRate = 0.0;
    Phaser phasers[2];

    JUCE_DECLARE_NON_COPYABLE (PhaseFX)
};

} // namespace kobu
