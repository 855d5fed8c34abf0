#pragma once

#include "nodegraph/filters/BiquadCoefficients.h"

#include <array>
#include <cmath>

namespace kobu
{

/** A state-variable equaliser in double precision (trapezoidal integrators): low pass, high
    pass, low shelf, high shelf and peak, with the gain as a linear factor.

    New coefficients are targets: the coefficients in use glide toward them by one percent per
    sample index, so that changes do not click. A mode outside the list keeps the mix of the
    mode before. Q is the resonance (k = 1 / Q).
*/
class StateVariableEqSubType
{
public:
    static juce::Identifier getStaticId()           { static const juce::Identifier id ("svf_eq"); return id; }
    static juce::StringArray getModeNames()         { return { "LowPass", "HighPass", "LowShelf", "HighShelf", "Peak" }; }

    void setMode (int newMode) noexcept             { mode = newMode; }

    void clearState (int numChannels) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
            state[(size_t) c] = {};
    }

    void updateCoefficients (double sampleRate, double frequency, double q, double gain, int) noexcept
    {
        const double dB = gain > 0.0 ? juce::jmax (-100.0, 20.0 * std::log10 (gain)) : -100.0;
        const double A = std::pow (10.0, dB / 40.0);
        double gt = std::tan (juce::MathConstants<double>::pi * frequency / sampleRate);
        double k = 1.0 / q;

        switch (mode)
        {
            case 0: target.m = { 0.0, 0.0, 1.0 }; break;
            case 1: target.m = { 1.0, -k, -1.0 }; break;
            case 2: target.m = { 1.0, (A - 1.0) * k, A * A - 1.0 }; gt /= std::sqrt (A); break;
            case 3: target.m = { A * A, (1.0 - A) * k * A, 1.0 - A * A }; gt *= std::sqrt (A); break;
            case 4: k = 1.0 / (q * A); target.m = { 1.0, (A * A - 1.0) * k, 0.0 }; break;
            default: break;
        }

        target.a[0] = 1.0 / (1.0 + gt * (gt + k));
        target.a[1] = gt * target.a[0];
        target.a[2] = gt * target.a[1];
    }

    void processBlock (float* const* channels, int numChannels, int startSample, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            glide();

            for (int c = 0; c < numChannels; ++c)
            {
                auto& x = channels[c][startSample + i];
                x = processSample (state[(size_t) c], x);
            }
        }
    }

    void processFrame (float* frame, int numChannels) noexcept
    {
        glide();

        for (int c = 0; c < numChannels; ++c)
            frame[c] = processSample (state[(size_t) c], frame[c]);
    }

    static FilterDataObject::CoefficientData getDisplayCoefficients (int mode, double sampleRate, double frequency,
                                                                     double q, double gain) noexcept
    {
        using T = BiquadCoefficients::DisplayType;
        static constexpr T types[] = { T::lowPass, T::highPass, T::lowShelf, T::highShelf, T::peak };
        const T type = juce::isPositiveAndBelow (mode, 5) ? types[mode] : T::lowPassButterworth;
        return BiquadCoefficients::makeDisplay (type, sampleRate, frequency, q, gain);
    }

private:
    struct Coefficients
    {
        std::array<double, 3> m {}, a {};
    };

    struct ChannelState
    {
        double ic1eq = 0.0, ic2eq = 0.0;
    };

    void glide() noexcept
    {
        for (size_t i = 0; i < 3; ++i)
        {
            current.m[i] = 0.99 * current.m[i] + 0.01 * target.m[i];
            current.a[i] = 0.99 * current.a[i] + 0.01 * target.a[i];
        }
    }

    float processSample (ChannelState& s, float input) const noexcept
    {
        const double x = input;
        const double t3 = x - s.ic2eq;
        const double t1 = current.a[0] * s.ic1eq + current.a[1] * t3;
        const double t2 = s.ic2eq + current.a[1] * s.ic1eq + current.a[2] * t3;

        s.ic1eq = 2.0 * t1 - s.ic1eq;
        s.ic2eq = 2.0 * t2 - s.ic2eq;

        return (float) (current.m[0] * x + current.m[1] * t1 + current.m[2] * t2);
    }

    std::array<ChannelState, 16> state {};
    Coefficients target, current;
    int mode = -1;
};

} // namespace kobu
