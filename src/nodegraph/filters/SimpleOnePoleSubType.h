#pragma once

#include "nodegraph/filters/BiquadCoefficients.h"

#include <array>
#include <cmath>

namespace kobu
{

/** A one-pole low pass (mode 0) or its complementary high pass (mode 1), in single precision.
    Other modes pass the signal through. Q and gain play no part.
*/
class SimpleOnePoleSubType
{
public:
    static juce::Identifier getStaticId()           { static const juce::Identifier id ("one_pole"); return id; }
    static juce::StringArray getModeNames()         { return { "LP", "HP" }; }

    void setMode (int newMode) noexcept             { mode = newMode; }

    void clearState (int numChannels) noexcept
    {
        std::fill (z.begin(), z.begin() + numChannels, 0.0f);
    }

    void updateCoefficients (double sampleRate, double frequency, double, double, int) noexcept
    {
        if (sampleRate <= 0.0)
            return;

        const auto e = (float) std::exp (-juce::MathConstants<double>::twoPi * frequency / sampleRate);
        a0 = 1.0f - e;
        b1 = -e;
    }

    void processBlock (float* const* channels, int numChannels, int startSample, int numSamples) noexcept
    {
        if (mode != 0 && mode != 1)
            return;

        for (int c = 0; c < numChannels; ++c)
        {
            auto* d = channels[c] + startSample;
            auto zc = z[(size_t) c];   // a local copy: the compiler cannot keep it in a register across stores to d

            if (mode == 0)
            {
                for (int i = 0; i < numSamples; ++i)
                    d[i] = zc = a0 * d[i] - b1 * zc;
            }
            else
            {
                for (int i = 0; i < numSamples; ++i)
                {
                    zc = a0 * d[i] - b1 * zc;
                    d[i] -= zc;
                }
            }

            z[(size_t) c] = zc;
        }
    }

    void processFrame (float* frame, int numChannels) noexcept
    {
        if (mode != 0 && mode != 1)
            return;

        for (int c = 0; c < numChannels; ++c)
        {
            auto& zc = z[(size_t) c];
            zc = a0 * frame[c] - b1 * zc;

            if (mode == 1)
                frame[c] -= zc;
            else
                frame[c] = zc;
        }
    }

    /** No biquad: the record carries the cutoff as a fraction of the sample rate and the mode,
        and a magnitude function that reads them back.
    */
    static FilterDataObject::CoefficientData getDisplayCoefficients (int mode, double sampleRate, double frequency,
                                                                     double, double) noexcept
    {
        FilterDataObject::CoefficientData d;
        d.coefficients.coefficients[0] = (float) (sampleRate > 0.0 ? frequency / sampleRate : 0.0);
        d.coefficients.coefficients[1] = (float) mode;
        d.numStages = 0;
        d.customFunction = magnitude;
        return d;
    }

private:
    static double magnitude (void* context, bool, double x)
    {
        const auto* d = static_cast<const FilterDataObject::CoefficientData*> (context);
        const double fcn = d->coefficients.coefficients[0];
        const double denominator = std::sqrt (fcn * fcn + x * x);
        const double r = denominator > 0.0 ? fcn / denominator : 1.0;

        return (int) d->coefficients.coefficients[1] == 1 ? 1.0 - r : r;
    }

    std::array<float, 16> z {};
    float a0 = 0.0f, b1 = 0.0f;
    int mode = -1;
};

} // namespace kobu
