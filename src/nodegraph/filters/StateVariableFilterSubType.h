#pragma once

#include "nodegraph/filters/BiquadCoefficients.h"

#include <array>
#include <cmath>
#include <type_traits>

namespace kobu
{

/** A state-variable filter in single precision: low pass, high pass, band pass and notch from
    one two-integrator core, and (mode 4) an allpass in zero-delay-feedback form. Other modes
    pass the signal through. Gain plays no part.
*/
class StateVariableFilterSubType
{
public:
    static juce::Identifier getStaticId()           { static const juce::Identifier id ("svf"); return id; }
    static juce::StringArray getModeNames()         { return { "LP", "HP", "BP", "Notch", "Allpass" }; }

    void setMode (int newMode) noexcept             { mode = newMode; }

    void clearState (int numChannels) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
            state[(size_t) c] = {};
    }

    void updateCoefficients (double sampleRate, double frequency, double q, double, int) noexcept
    {
        const double w = juce::MathConstants<double>::pi * frequency / sampleRate;

        g = (float) std::tan (w);
        k = 1.0f - 0.99f * juce::jlimit (0.0f, 9.999f, (float) (0.1 * q));
        G = g / (1.0f + g * (g + k));
        c1 = 2.0f * (k + g) * G;
        c2 = g * G;
        c3 = 2.0f * G;

        ag = std::tan ((float) w);
        R = (float) (1.0 / (2.0 * q));
        h = 2.0f * R + ag;
        N = 1.0f / (1.0f + 2.0f * R * ag + ag * ag);
    }

    void processBlock (float* const* channels, int numChannels, int startSample, int numSamples) noexcept
    {
        inMode ([&] (auto m) { processBlockIn<decltype (m)::value> (channels, numChannels, startSample, numSamples); });
    }

    void processFrame (float* frame, int numChannels) noexcept
    {
        inMode ([&] (auto m) { processFrameIn<decltype (m)::value> (frame, numChannels); });
    }

    /** The damping of the core (1 at Q 0, 0.0101 at the highest Q). */
    float getDamping() const noexcept               { return k; }

    static FilterDataObject::CoefficientData getDisplayCoefficients (int mode, double sampleRate, double frequency,
                                                                     double q, double gain) noexcept
    {
        using T = BiquadCoefficients::DisplayType;
        static constexpr T types[] = { T::lowPass, T::highPass, T::bandPassButterworth, T::bandPassButterworth, T::allPass };
        const T type = juce::isPositiveAndBelow (mode, 5) ? types[mode] : T::lowPassButterworth;
        return BiquadCoefficients::makeDisplay (type, sampleRate, frequency, q, gain);
    }

private:
    struct ChannelState
    {
        float z1 = 0.0f, z2 = 0.0f, previousInput = 0.0f;
    };

    /** Calls f with the mode as a compile-time constant (std::integral_constant), once; a mode
        outside the list calls nothing.
    */
    template <typename Function>
    void inMode (Function&& f) const noexcept
    {
        switch (mode)
        {
            case 0:  f (std::integral_constant<int, 0>()); break;
            case 1:  f (std::integral_constant<int, 1>()); break;
            case 2:  f (std::integral_constant<int, 2>()); break;
            case 3:  f (std::integral_constant<int, 3>()); break;
            case 4:  f (std::integral_constant<int, 4>()); break;
            default: break;
        }
    }

    /** A block in one mode, the mode taken once for the whole block. */
    template <int Mode>
    void processBlockIn (float* const* channels, int numChannels, int startSample, int numSamples) noexcept
    {
        if (numChannels == 2 && channels[0] != channels[1])
        {
            // A stereo pair sample by sample: each channel's recursion waits on its own last
            // result, so the two take turns rather than one running after the other.
            auto left = state[0], right = state[1];
            auto* l = channels[0] + startSample;
            auto* r = channels[1] + startSample;

            for (int i = 0; i < numSamples; ++i)
            {
                l[i] = processSample<Mode> (left, l[i]);
                r[i] = processSample<Mode> (right, r[i]);
            }

            state[0] = left;
            state[1] = right;
            return;
        }

        for (int c = 0; c < numChannels; ++c)
        {
            auto s = state[(size_t) c];   // a local copy, kept in registers while d is written
            auto* d = channels[c] + startSample;

            for (int i = 0; i < numSamples; ++i)
                d[i] = processSample<Mode> (s, d[i]);

            state[(size_t) c] = s;
        }
    }

    template <int Mode>
    void processFrameIn (float* frame, int numChannels) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
            frame[c] = processSample<Mode> (state[(size_t) c], frame[c]);
    }

    /** One sample of one channel; inline in the loops, so that the state stays in registers. */
    template <int Mode>
    forcedinline float processSample (ChannelState& s, float x) const noexcept
    {
        if constexpr (Mode == 4)
        {
            const auto hp = (x - h * s.z1 - s.z2) * N;
            const auto bp = s.z1 + ag * hp;
            s.z1 = ag * hp + bp;
            const auto lp = ag * bp + s.z2;
            s.z2 = ag * bp + lp;
            return x - 4.0f * R * bp;
        }
        else
        {
            const auto v = x + s.previousInput - 2.0f * s.z2;
            const auto z1 = s.z1 + G * v - c1 * s.z1;
            const auto z2 = s.z2 + c3 * s.z1 + c2 * v;

            s.z1 = z1;
            s.z2 = z2;
            s.previousInput = x;

            if constexpr (Mode == 0)
                return z2;
            else if constexpr (Mode == 1)
                return x - k * z1 - z2;
            else if constexpr (Mode == 2)
                return z1;
            else
                return x - k * z1;
        }
    }

    std::array<ChannelState, 16> state {};
    int mode = -1;
    float g = 0.0f, k = 1.0f, G = 0.0f, c1 = 0.0f, c2 = 0.0f, c3 = 0.0f;
    float ag = 0.0f, R = 0.5f, h = 1.0f, N = 1.0f;
};

} // namespace kobu
