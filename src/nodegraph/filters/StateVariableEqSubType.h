#pragma once

#include "nodegraph/filters/BiquadCoefficients.h"

#include <array>
#include <cmath>
#include <cstring>

namespace kobu
{

/** A state-variable equaliser in double precision (trapezoidal integrators): low pass, high
    pass, low shelf, high shelf and peak, with the gain as a linear factor.

    New coefficients are targets: the coefficients in use glide toward them by one percent per
    sample index, so that changes do not click. A mode outside the list keeps the mix of the
    mode before. Q is the resonance (k = 1 / Q).

    In double precision the glide ends on coefficients that a further step leaves as they are,
    bit for bit; from there until the next targets the filter skips the glide and keeps the
    coefficients out of memory for the rest of the block, with the same numbers.

    A cleared filter (prepare, reset, a new channel count) starts on its targets: the
    coefficients in use jump to the ones in force, and the first targets set before the next
    sample take effect at once as well. A glide only keeps a running filter from clicking; one
    that began at the zeros of a new filter or at a cleared filter's old settings would let
    the signal through unfiltered for its first milliseconds (a high pass passes all of it).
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

        current = target;
        settled = true;
        startsOnTargets = true;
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

        if (startsOnTargets)
            current = target;

        settled = startsOnTargets;
    }

    void processBlock (float* const* channels, int numChannels, int startSample, int numSamples) noexcept
    {
        startsOnTargets = false;
        int i = 0;

        for (; i < numSamples && ! settled; ++i)
        {
            glide();

            for (int c = 0; c < numChannels; ++c)
            {
                auto& x = channels[c][startSample + i];
                x = processSample (current, state[(size_t) c], x);
            }
        }

        if (i == numSamples)
            return;

        // Settled: the coefficients stay as they are, so they (and a stereo pair's states)
        // are held in registers; the channels still take turns, sample by sample, since each
        // one's recursion waits on its own last result.
        const auto k = current;

        if (numChannels == 2)
        {
            auto left = state[0], right = state[1];
            auto* l = channels[0] + startSample;
            auto* r = channels[1] + startSample;

            for (int j = i; j < numSamples; ++j)
            {
                l[j] = processSample (k, left, l[j]);
                r[j] = processSample (k, right, r[j]);
            }

            state[0] = left;
            state[1] = right;
            return;
        }

        for (int j = i; j < numSamples; ++j)
            for (int c = 0; c < numChannels; ++c)
            {
                auto& x = channels[c][startSample + j];
                x = processSample (k, state[(size_t) c], x);
            }
    }

    void processFrame (float* frame, int numChannels) noexcept
    {
        startsOnTargets = false;
        glide();

        for (int c = 0; c < numChannels; ++c)
            frame[c] = processSample (current, state[(size_t) c], frame[c]);
    }

    /** True once the coefficients in use have reached the end of their glide. */
    bool hasSettled() const noexcept                { return settled; }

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
        if (settled)
            return;

        Coefficients next;

        for (size_t i = 0; i < 3; ++i)
        {
            next.m[i] = 0.99 * current.m[i] + 0.01 * target.m[i];
            next.a[i] = 0.99 * current.a[i] + 0.01 * target.a[i];
        }

        settled = std::memcmp (&next, &current, sizeof (Coefficients)) == 0;
        current = next;
    }

    static float processSample (const Coefficients& k, ChannelState& s, float input) noexcept
    {
        const double x = input;
        const double t3 = x - s.ic2eq;
        const double t1 = k.a[0] * s.ic1eq + k.a[1] * t3;
        const double t2 = s.ic2eq + k.a[1] * s.ic1eq + k.a[2] * t3;

        s.ic1eq = 2.0 * t1 - s.ic1eq;
        s.ic2eq = 2.0 * t2 - s.ic2eq;

        return (float) (k.m[0] * x + k.m[1] * t1 + k.m[2] * t2);
    }

    std::array<ChannelState, 16> state {};
    Coefficients target, current;
    int mode = -1;
    bool settled = false;
    bool startsOnTargets = false;
};

} // namespace kobu
