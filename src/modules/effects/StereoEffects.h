#pragma once

#include "modules/effects/BuiltInEffect.h"

/*  The stereo and modulation effects: the stereo panner and the phaser.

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
