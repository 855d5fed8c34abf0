#pragma once

#include "modules/effects/BaseHarmonicFilter.h"
#include "modules/effects/BuiltInEffect.h"

namespace kobu
{

/** "HarmonicFilter": a bank of band filters on the harmonics of each voice's note.

    Its processing is not part of this build yet: it has the state that a fresh or restored
    module has and leaves the audio as it is.
*/
class HarmonicFilter : public BuiltInEffect<VoiceEffectProcessor>,
                       public BaseHarmonicFilter
{
public:
    HarmonicFilter (MainController* mc, const juce::String& id, int numVoices);
    ~HarmonicFilter() override;

    juce::Identifier getType() const override               { return "HarmonicFilter"; }
    juce::String getName() const override                   { return "Harmonic Filter"; }
    juce::String getDescription() const override            { return "a filter bank on the harmonics of each voice"; }

    /** NumFilterBands (1 to 5) resizes the slider packs to its band count. */
    void setInternalAttribute (int index, float value) override;

    void renderNextBlock (juce::AudioBuffer<float>&, int, int) override {}
    void applyEffect (int, juce::AudioBuffer<float>&, int, int) override {}

    /** The number of per-voice filter banks: one per voice (at most 256). */
    int getNumVoiceBanks() const noexcept                   { return numVoiceBanks; }

private:
    int numVoiceBanks = 0;
};

} // namespace kobu
