/*
 * Splits each channel at one cutoff with two fourth-order recursive filters and returns one branch
 * or their sum. updateCoefficients() computes a numerator for each branch and one shared set of
 * feedback coefficients, which runBranch() applies to the branch's own history. New coefficients
 * leave the histories alone, so the cutoff can move while a signal runs; only clearState() empties
 * them.
 */
#pragma once

#include "nodegraph/filters/BiquadCoefficients.h"

#include <array>
#include <cmath>

namespace kobu
{

/** A fourth-order Linkwitz-Riley crossover in double precision: the low-pass branch (mode 0),
    the high-pass branch (mode 1) or their sum, an allpass with a flat magnitude (mode 2). Other
    modes give silence. Q and gain play no part.

    Both branches run on every sample, so that switching the mode does not start a branch from
    an empty history.
*/
class LinkwitzRiley
{
public:
    static juce::Identifier getStaticId()           { static const juce::Identifier id ("linkwitzriley"); return id; }
    static juce::StringArray getModeNames()         { return { "LP", "HP", "AP" }; }

    void setMode (int newMode) noexcept             { mode = newMode; }

    void clearState (int numChannels) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
        {
            lowPassState[(size_t) c] = {};
            highPassState[(size_t) c] = {};
        }
    }

    void updateCoefficients (double sampleRate, double frequency, double, double, int) noexcept
    {
        constexpr double sqrt2 = 1.41421356237309504880;

        const double wc = juce::MathConstants<double>::twoPi * frequency;
        const double wc2 = wc * wc, wc3 = wc2 * wc, wc4 = wc2 * wc2;
        // The bilinear transform's factor, prewarped so that the digital cutoff lands exactly on
        // the given frequency. The frequency must lie above 0 and below half the sample rate: 0
        // would give 0 / 0, and just above half the tangent turns negative.
        const double k = wc / std::tan (juce::MathConstants<double>::pi * frequency / sampleRate);
        const double k2 = k * k, k3 = k2 * k, k4 = k2 * k2;
        const double t = 4.0 * wc2 * k2 + 2.0 * sqrt2 * wc3 * k + k4 + 2.0 * sqrt2 * wc * k3 + wc4;

        // The division by t scales the current output's coefficient to 1, so b starts with the
        // weight of the previous output.
        b[0] = 4.0 * (wc4 + sqrt2 * wc3 * k - k4 - sqrt2 * wc * k3) / t;
        b[1] = (6.0 * wc4 - 8.0 * wc2 * k2 + 6.0 * k4) / t;
        b[2] = 4.0 * (wc4 - sqrt2 * wc3 * k + sqrt2 * wc * k3 - k4) / t;
        b[3] = (k4 - 2.0 * sqrt2 * wc3 * k + wc4 - 2.0 * sqrt2 * wc * k3 + 4.0 * wc2 * k2) / t;

        // At 0 Hz these five sum to 16 * wc4 / t, and so does 1 plus the sum of b, which gives the
        // low pass a gain of 1. The alternating signs below sum to 0 there.
        lowPass = { wc4 / t, 4.0 * wc4 / t, 6.0 * wc4 / t, 4.0 * wc4 / t, wc4 / t };
        highPass = { k4 / t, -4.0 * k4 / t, 6.0 * k4 / t, -4.0 * k4 / t, k4 / t };
    }

    void processBlock (float* const* channels, int numChannels, int startSample, int numSamples) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
        {
            auto* d = channels[c] + startSample;

            for (int i = 0; i < numSamples; ++i)
                d[i] = processSample (c, d[i]);
        }
    }

    void processFrame (float* frame, int numChannels) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
            frame[c] = processSample (c, frame[c]);
    }

    static FilterDataObject::CoefficientData getDisplayCoefficients (int mode, double sampleRate, double frequency,
                                                                     double q, double gain) noexcept
    {
        using T = BiquadCoefficients::DisplayType;
        static constexpr T types[] = { T::lowPassButterworth, T::highPass, T::allPass };
        // The initial mode of -1 also takes the fallback, so it never indexes the array.
        const T type = juce::isPositiveAndBelow (mode, 3) ? types[mode] : T::lowPassButterworth;
        return BiquadCoefficients::makeDisplay (type, sampleRate, frequency, q, gain);
    }

private:
    using Numerator = std::array<double, 5>;

    struct History
    {
        // The newest sample comes first: x[0] and y[0] are one sample old, x[3] and y[3] four.
        std::array<double, 4> x {}, y {};
    };

    double runBranch (const Numerator& a, History& s, double x) const noexcept
    {
        const double y = a[0] * x + a[1] * s.x[0] + a[2] * s.x[1] + a[3] * s.x[2] + a[4] * s.x[3]
                       - b[0] * s.y[0] - b[1] * s.y[1] - b[2] * s.y[2] - b[3] * s.y[3];

        // The braces build a complete new array before the assignment, so the old entries are read
        // before they are overwritten.
        s.x = { x, s.x[0], s.x[1], s.x[2] };
        s.y = { y, s.y[0], s.y[1], s.y[2] };
        return y;
    }

    float processSample (int channel, float input) noexcept
    {
        const double x = input;
        const double lp = runBranch (lowPass, lowPassState[(size_t) channel], x);
        const double hp = runBranch (highPass, highPassState[(size_t) channel], x);

        switch (mode)
        {
            case 0:  return (float) lp;
            case 1:  return (float) hp;
            // At the cutoff both branches have half the amplitude and equal phase, so their sum is
            // back at full level.
            case 2:  return (float) (lp + hp);
            default: return 0.0f;
        }
    }

    std::array<History, 16> lowPassState {}, highPassState {};
    Numerator lowPass {}, highPass {};
    std::array<double, 4> b {};
    // The same start value as the type in MultiChannelFilter, which forwards only changes; the
    // output is silent until a valid mode is set.
    int mode = -1;
};

} // namespace kobu
