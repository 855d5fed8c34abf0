#pragma once

#include "nodegraph/filters/BiquadCoefficients.h"

#include <array>

namespace kobu
{

/** A second-order filter per channel (juce::IIRFilter) in single precision: low pass, high
    pass, low shelf, high shelf, peak, and a resonant low pass whose Q is the filter's.

    New coefficients and resets go into each channel's filter under that filter's own lock,
    and a block is filtered under it; a frame is filtered without taking it. A mode outside
    the list keeps the coefficients in force.
*/
class StaticBiquadSubType
{
public:
    static juce::Identifier getStaticId()           { static const juce::Identifier id ("biquad"); return id; }
    static juce::StringArray getModeNames()         { return { "LowPass", "High Pass", "Low Shelf", "High Shelf", "Peak", "Reso Low" }; }

    void setMode (int newMode) noexcept
    {
        mode = newMode;

        for (auto& f : filters)
            f.reset();
    }

    void clearState (int numChannels) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
            filters[(size_t) c].reset();
    }

    void updateCoefficients (double sampleRate, double frequency, double q, double gain, int numChannels) noexcept
    {
        constexpr double butterworthQ = 0.70710678118654752440;
        juce::IIRCoefficients c;

        switch (mode)
        {
            case 0: c = BiquadCoefficients::lowPass (sampleRate, frequency, butterworthQ); break;
            case 1: c = BiquadCoefficients::highPass (sampleRate, frequency, butterworthQ); break;
            case 2: c = BiquadCoefficients::lowShelf (sampleRate, frequency, q, gain); break;
            case 3: c = BiquadCoefficients::highShelf (sampleRate, frequency, q, gain); break;
            case 4: c = BiquadCoefficients::peak (sampleRate, frequency, q, gain); break;
            case 5: c = BiquadCoefficients::lowPass (sampleRate, frequency, q); break;
            default: return;
        }

        for (int i = 0; i < numChannels; ++i)
            filters[(size_t) i].setCoefficients (c);
    }

    void processBlock (float* const* channels, int numChannels, int startSample, int numSamples) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
            filters[(size_t) c].processSamples (channels[c] + startSample, numSamples);
    }

    void processFrame (float* frame, int numChannels) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
            frame[c] = filters[(size_t) c].processSingleSampleRaw (frame[c]);
    }

    static FilterDataObject::CoefficientData getDisplayCoefficients (int mode, double sampleRate, double frequency,
                                                                     double q, double gain) noexcept
    {
        using T = BiquadCoefficients::DisplayType;
        static constexpr T types[] = { T::lowPassButterworth, T::highPass, T::lowShelf, T::highShelf, T::peak, T::lowPass };
        const T type = juce::isPositiveAndBelow (mode, 6) ? types[mode] : T::lowPassButterworth;
        return BiquadCoefficients::makeDisplay (type, sampleRate, frequency, q, gain);
    }

private:
    std::array<juce::IIRFilter, 16> filters;
    int mode = -1;
};

} // namespace kobu
