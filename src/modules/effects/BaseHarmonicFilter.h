#pragma once

#include "core/modulation/ExternalDataOwners.h"

namespace kobu
{

/** The common part of the harmonic filters: three slider packs (the gains of the bands at
    both ends of the crossfade and the mix between them), -24 to 24 dB in steps of 0.1.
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

    /** The band count of a band-count position (0 to 4: 1, 2, 4, 8, 16 bands). */
    static int getNumBandsForPosition (int position) noexcept  { return 1 << juce::jlimit (0, 4, position); }

protected:
    /** Gives every slider pack the range and the band count of the position. */
    void setupSliderPacks (int bandCountPosition);

    /** Sets up the slider packs for a NumFilterBands value (1 to 5) and returns the value
        rounded into that range, as the attribute stores it.
    */
    float applyNumFilterBands (float value);

    SliderPackData* packs[numSliderPacks] {};
};

} // namespace kobu
