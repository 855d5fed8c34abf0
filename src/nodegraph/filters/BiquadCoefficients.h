#pragma once

#include "complexdata/FilterDataObject.h"

namespace kobu
{

/** The second-order filter sets shared by the filter subtypes and the filter-curve display.

    Every set is computed in double precision and divided by its a0 (juce::IIRCoefficients'
    order b0, b1, b2, a1, a2). The frequency must lie between 0 and half the sample rate; the
    callers (MultiChannelFilter) clamp it before they get here. The gain is a linear factor.
*/
struct BiquadCoefficients
{
    static juce::IIRCoefficients lowPass (double sampleRate, double frequency, double q) noexcept;
    static juce::IIRCoefficients highPass (double sampleRate, double frequency, double q) noexcept;
    static juce::IIRCoefficients bandPass (double sampleRate, double frequency, double q) noexcept;
    static juce::IIRCoefficients allPass (double sampleRate, double frequency, double q) noexcept;
    static juce::IIRCoefficients lowShelf (double sampleRate, double frequency, double q, double gain) noexcept;
    static juce::IIRCoefficients highShelf (double sampleRate, double frequency, double q, double gain) noexcept;
    static juce::IIRCoefficients peak (double sampleRate, double frequency, double q, double gain) noexcept;

    /** The curves a filter shows in its display. */
    enum class DisplayType
    {
        lowPassButterworth = 0,     // low pass with Q = 1/sqrt 2
        lowPass,                    // low pass with the filter's Q
        highPass,
        bandPassButterworth,        // band pass with Q = 1/sqrt 2
        peak,
        lowShelf,
        highShelf,
        allPass,
        lowPassTwoStages            // two identical low-pass stages with the filter's Q
    };

    /** The display record of a curve: one stage, or two for lowPassTwoStages. */
    static FilterDataObject::CoefficientData makeDisplay (DisplayType type, double sampleRate,
                                                          double frequency, double q, double gain) noexcept;
};

} // namespace kobu
