#pragma once

#include "modules/effects/BaseHarmonicFilter.h"
#include "modules/effects/BuiltInEffect.h"

#include <memory>

namespace kobu
{

/** "HarmonicFilter": tuned resonant peak filters on the fundamental and the harmonics of each
    voice's note, their gains crossfaded between two slider packs by "Crossfade" or the
    "X-Fade Modulation" chain.

    Each voice has a bank of its own, tuned when the voice starts; voices at or beyond the
    voice count (at most 256) share a spare bank. The filter is mono: it reads the left channel
    and writes the filtered signal to both.
*/
class HarmonicFilter : public BuiltInEffect<VoiceEffectProcessor>,
                       public BaseHarmonicFilter
{
public:
    HarmonicFilter (MainController* mc, const juce::String& id, int numVoices);
    ~HarmonicFilter() override;

    juce::Identifier getType() const override               { return "HarmonicFilter"; }
    juce::String getName() const override                   { return "Harmonic Filter"; }
    juce::String getDescription() const override            { return "A set of tuned hi-resonant peak filters that are set to the root frequency and harmonics of each note"; }

    float getAttribute (int index) const override           { return getHarmonicAttribute (index); }
    void setInternalAttribute (int index, float value) override;

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    bool hasTail() const override                           { return true; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    /** Tunes the voice's bank to its note. */
    void startVoice (int voiceIndex, const KobuEvent& e) override;

    void renderNextBlock (juce::AudioBuffer<float>&, int, int) KOBU_NONBLOCKING override {}
    void applyEffect (int voiceIndex, juce::AudioBuffer<float>& buffer, int startSample, int numSamples) KOBU_NONBLOCKING override;

    /** The number of per-voice filter banks: one per voice (at most 256), besides the spare. */
    int getNumVoiceBanks() const noexcept                   { return numVoiceBanks; }

    /** The voice's bank, or the spare for a voice at or beyond the count. */
    HarmonicBank& getBank (int voiceIndex) noexcept;

private:
    const int numVoiceBanks;
    std::unique_ptr<HarmonicBank[]> banks;        // the voices' banks, then the spare
    std::unique_ptr<int[]> appliedNumBands;

    JUCE_DECLARE_NON_COPYABLE (HarmonicFilter)
};

} // namespace kobu
