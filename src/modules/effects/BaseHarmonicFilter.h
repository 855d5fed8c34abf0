#pragma once

#include "core/modulation/ExternalDataOwners.h"
#include "modules/effects/HarmonicBank.h"

#include <atomic>

namespace kobu
{

class KobuEvent;

/** The common part of the harmonic filters: the three slider packs (the gains of the bands at
    both ends of the crossfade and the mix between them, -24 to 24 dB in steps of 0.1), the
    attributes and their stored form, and the processing of one bank.

    The band count, Q and transpose are kept here; each bank takes a new band count at its next
    span and the Q and transpose at its next note, on the audio thread.
*/
class BaseHarmonicFilter : public SliderPackProcessor
{
public:
    /** The attributes that both harmonic filters share. */
    enum Parameters
    {
        NumFilterBands = 0,
        QFactor,
        Crossfade,
        SemiToneTranspose,
        numParameters
    };

    static constexpr int numSliderPacks = 3;

    explicit BaseHarmonicFilter (MainController* mc);
    ~BaseHarmonicFilter() override;

    /** The band count of a band-count position (0 to 4: 1, 2, 4, 8, 16 bands), 0 outside. */
    static int getNumBandsForPosition (int position) noexcept
    {
        return juce::isPositiveAndBelow (position, 5) ? 1 << position : 0;
    }

    /** Sets the crossfade and writes A * (1 - v) + B * v into the mix pack. */
    virtual void setCrossfadeValue (double v);

    /** The band count the attribute selects: 1, 2, 4, 8 or 16 for 1 ... 5 (truncated), 0 for a
        value outside.
    */
    int getNumBands() const noexcept                        { return numBands.load(); }

    float getCrossfadeValue() const noexcept                { return crossfadeValue.load(); }

    /** A note's frequency with the transpose added (wrapping as the event's transpose field
        does) and its detune.
    */
    double getTunedFrequency (const KobuEvent& e) const noexcept;

protected:
    float getHarmonicAttribute (int index) const noexcept;
    void setHarmonicAttribute (int index, float value);

    /** "NumFilterBands", "QFactor", "SemitoneTranspose", "LeftSliderPackData",
        "RightSliderPackData", "CrossfadeValue".
    */
    void storeHarmonicState (juce::ValueTree& v) const;
    void restoreHarmonicState (const juce::ValueTree& v);

    /** Takes a new band count into the bank when it changed since its last span. */
    void updateBank (HarmonicBank& bank, int& appliedNumBands) const noexcept;

    /** Mixes the packs' gains at the crossfade into the bank's active bands and filters. */
    void processBank (HarmonicBank& bank, juce::AudioBuffer<float>& buffer, int startSample, int numSamples, float crossfade) noexcept;

    /** Writes the mix pack while processing (no lock waited for, no allocation). */
    void updateMixPack (float crossfade) noexcept;

    SliderPackData* packs[numSliderPacks] {};

    std::atomic<int> filterBandIndex { 0 }, numBands { 1 }, semiToneTranspose { 0 };
    std::atomic<float> crossfadeValue { 0.5f };
    std::atomic<double> q { 12.0 };
};

} // namespace kobu
