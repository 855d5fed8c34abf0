#pragma once

#include "modules/effects/BuiltInEffect.h"

/*  The stereo and modulation effects: the stereo panner, the chorus and the phaser.

    Their processing is not part of this build yet: each effect has the state that a fresh or
    restored module has and leaves the audio as it is.
*/

namespace kobu
{

//==============================================================================
/** "StereoFX": a per-voice panner and stereo width. "Pan" (-100 to 100) scales the value of
    the pan chain; "Width" is in percent.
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
    juce::String getDescription() const override            { return "a stereo panner and width per voice"; }

    void renderNextBlock (juce::AudioBuffer<float>&, int, int) override {}
    void applyEffect (int, juce::AudioBuffer<float>&, int, int) override {}
};

//==============================================================================
/** "Chorus": a modulated stereo delay. */
class ChorusEffect : public BuiltInEffect<MasterEffectProcessor>
{
public:
    enum Parameters
    {
        Rate = 0,
        Width,
        Feedback,
        Delay,
        numParameters
    };

    /** The length of each delay buffer. */
    static constexpr int delayBufferLength = 2048;

    ChorusEffect (MainController* mc, const juce::String& id);
    ~ChorusEffect() override;

    juce::Identifier getType() const override               { return "Chorus"; }
    juce::String getName() const override                   { return "Chorus"; }
    juce::String getDescription() const override            { return "a chorus effect"; }

    void applyEffect (juce::AudioBuffer<float>&, int, int) override {}

    /** The mix of the delayed signal, which is no attribute. */
    float getInternalMix() const noexcept                   { return internalMix; }

private:
    float internalMix = 0.47f;
    juce::AudioBuffer<float> workBuffer { 2, 0 };
    juce::AudioBuffer<float> delayBuffers { 2, delayBufferLength };
};

//==============================================================================
/** "PhaseFX": a phaser whose centre moves between two frequencies with its modulation
    chain.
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

    PhaseFX (MainController* mc, const juce::String& id);
    ~PhaseFX() override;

    juce::Identifier getType() const override               { return "PhaseFX"; }
    juce::String getName() const override                   { return "Phase FX"; }
    juce::String getDescription() const override            { return "a phaser"; }

    void applyEffect (juce::AudioBuffer<float>&, int, int) override {}

    ModulatorChain* getPhaseChain() const noexcept          { return phaseChain; }

private:
    ModulatorChain* phaseChain = nullptr;
};

} // namespace kobu
