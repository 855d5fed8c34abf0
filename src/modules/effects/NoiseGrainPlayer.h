#pragma once

#include "core/modulation/ExternalDataOwners.h"
#include "modules/effects/BuiltInEffect.h"

namespace kobu
{

/** "NoiseGrainPlayer": plays grains of an audio file into each voice, at a position that its
    two table-index chains modulate.

    The grain engine is not part of this build yet: the effect has the state that a fresh or
    restored module has and leaves the audio as it is.
*/
class NoiseGrainPlayer : public BuiltInEffect<VoiceEffectProcessor>,
                         public ProcessorWithSingleStaticExternalData,
                         public ComplexDataUIUpdaterBase::EventListener
{
public:
    enum Parameters
    {
        Position = 0,
        Mix,
        WhiteNoise,
        GrainSize,
        numParameters
    };

    NoiseGrainPlayer (MainController* mc, const juce::String& id, int numVoices);
    ~NoiseGrainPlayer() override;

    juce::Identifier getType() const override               { return "NoiseGrainPlayer"; }
    juce::String getName() const override                   { return "Noise Grain Player"; }
    juce::String getDescription() const override            { return "plays grains of an audio file per voice"; }

    void renderNextBlock (juce::AudioBuffer<float>&, int, int) override {}
    void applyEffect (int, juce::AudioBuffer<float>&, int, int) override {}

    /** The audio file changed (the grain engine is not part of this build yet). */
    void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType, juce::var) override {}
};

} // namespace kobu
