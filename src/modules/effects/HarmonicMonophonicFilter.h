/*
 * Joins the monophonic effect base, which brings the modulation chains and the event handling,
 * with the harmonic filter base, which brings the attributes and the gain mixing. The class itself
 * adds only the bank that both work on: note-ons tune it and applyEffect() runs the audio through
 * it.
 */
#pragma once

#include "modules/effects/BaseHarmonicFilter.h"
#include "modules/effects/BuiltInEffect.h"

namespace kobu
{

/** "HarmonicFilterMono": the harmonic filters once, on the summed signal, retuned to every
    note-on of the sound generator.
*/
class HarmonicMonophonicFilter : public BuiltInEffect<MonophonicEffectProcessor>,
                                 public BaseHarmonicFilter
{
public:
    HarmonicMonophonicFilter (MainController* mc, const juce::String& id);
    ~HarmonicMonophonicFilter() override;

    juce::Identifier getType() const override               { return "HarmonicFilterMono"; }
    juce::String getName() const override                   { return "Harmonic Filter Monophonic"; }
    juce::String getDescription() const override            { return "A set of tuned hi-resonant peak filters that are set to the root frequency and harmonics of the last played note"; }

    float getAttribute (int index) const override           { return getHarmonicAttribute (index); }
    void setInternalAttribute (int index, float value) override;

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    bool hasTail() const override                           { return true; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    /** A note-on retunes the bank (the chain gets the event too). */
    void handleKobuEvent (const KobuEvent& e) override;

    void applyEffect (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) KOBU_NONBLOCKING override;

    // Read access only: tuning and gains change through the events and the processing.
    const HarmonicBank& getBank() const noexcept            { return bank; }

private:
    // One set of filter states for all notes, so a new note-on retunes and clears what the
    // previous one left ringing.
    HarmonicBank bank;
    // The band count last given to the bank; it must start at the count the constructor sets.
    int appliedNumBands = 1;

    JUCE_DECLARE_NON_COPYABLE (HarmonicMonophonicFilter)
};

} // namespace kobu
