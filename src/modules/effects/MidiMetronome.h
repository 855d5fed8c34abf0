#pragma once

#include "modules/effects/BuiltInEffect.h"

namespace kobu
{

/** "MidiMetronome": clicks on the beats of a MIDI player. Volume is kept as a gain factor and
    read in decibels.

    Its processing is not part of this build yet: it has the state that a fresh or restored
    module has and leaves the audio as it is.
*/
class MidiMetronome : public BuiltInEffect<MasterEffectProcessor>
{
public:
    enum Parameters
    {
        Enabled = 0,
        Volume,
        NoiseAmount,
        numParameters
    };

    MidiMetronome (MainController* mc, const juce::String& id);
    ~MidiMetronome() override;

    juce::Identifier getType() const override               { return "MidiMetronome"; }
    juce::String getName() const override                   { return "MidiMetronome"; }
    juce::String getDescription() const override            { return "a metronome that follows a MIDI player"; }

    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float value) override;

    void applyEffect (juce::AudioBuffer<float>&, int, int) override {}

    float getVolumeGain() const noexcept                    { return volumeGain.load(); }

private:
    std::atomic<float> volumeGain { 0.25f };
};

} // namespace kobu
