#pragma once

#include "modules/effects/BuiltInEffect.h"

#include <atomic>

namespace kobu
{

/** "StereoFX": pans each voice by its pan chain and sets the stereo width of the summed
    signal.

    The pan of a voice is d = m * Pan (m the chain's value of the sample, Pan -100 ... 100);
    the equal-power law with centre compensation multiplies left by cos (a) * sqrt 2 and right
    by sin (a) * sqrt 2, a = (d / 100 + 1) * pi / 4 (limited to 0 ... pi / 2): both gains are 1
    at the centre. Without a modulator in the pan chain a voice is not panned at all.

    The width works on mid and side: side * Width / 100; 100 leaves the buffer untouched, 0
    makes it mono.
*/
class StereoEffect : public BuiltInEffect<VoiceEffectProcessor>
{
public:
    enum Parameters
    {
        Pan = 0,
        Width,
        numParameters
    };

    StereoEffect (MainController* mc, const juce::String& id, int numVoices);
    ~StereoEffect() override;

    juce::Identifier getType() const override               { return "StereoFX"; }
    juce::String getName() const override                   { return "Stereo FX"; }
    juce::String getDescription() const override            { return "A polyphonic stereo panner."; }

    /** 100 for Pan and Width, 1 otherwise. */
    float getDefaultValue (int index) const override        { return juce::isPositiveAndBelow (index, (int) numParameters) ? 100.0f : 1.0f; }

    /** The query of the pan chain for Pan, none otherwise. */
    ModulationDisplayValue::QueryFunction::Ptr getModulationQueryFunction (int attributeIndex) const override;

    /** The width stage on the summed buffer. */
    void renderNextBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) KOBU_NONBLOCKING override;

    /** Computes the voice's pan chain for the span and pans the whole span in one call: the
        pan works sample by sample from the chain's values, so it needs no pieces of 64.
    */
    void renderVoice (int voiceIndex, juce::AudioBuffer<float>& buffer, int startSample, int numSamples) KOBU_NONBLOCKING override;

    /** The pan stage on one voice, over a span of any length. */
    void applyEffect (int voiceIndex, juce::AudioBuffer<float>& buffer, int startSample, int numSamples) KOBU_NONBLOCKING override;

    /** The left and right gains of a pan of -100 ... 100. */
    static void getPanGains (float pan, float& left, float& right) noexcept;

private:
    float constantPan = 0.0f;                   // audio thread only
    float constantGains[2] { 1.0f, 1.0f };

    JUCE_DECLARE_NON_COPYABLE (StereoEffect)
};

} // namespace kobu
