#pragma once

#include "nodegraph/filters/BiquadCoefficients.h"

#include <array>

namespace kobu
{

/** A second-order filter per channel in single precision (transposed direct form II): low
    pass, high pass, low shelf, high shelf, peak, and a resonant low pass whose Q is the
    filter's.

    All channels share one coefficient set. A block runs the channels in pairs through one
    loop, so that the two channels' recursions overlap in the processor; each channel's
    arithmetic is that of juce::IIRFilter, sample for sample, and the states are snapped to
    zero once at the end of the block rather than on every sample. Until the first coefficients
    arrive the filter passes its input.

    Mode changes and state resets are taken under the subtype's spin lock, which a block holds
    once while it runs (a mode change may come from another thread than the audio thread); a
    frame is filtered without taking it. A new mode keeps the channels' state: the next update
    point gives the running recursion the mode's coefficients. A mode outside the list keeps
    the coefficients in force.
*/
class StaticBiquadSubType
{
public:
    static juce::Identifier getStaticId()           { static const juce::Identifier id ("biquad"); return id; }
    static juce::StringArray getModeNames()         { return { "LowPass", "High Pass", "Low Shelf", "High Shelf", "Peak", "Reso Low" }; }

    void setMode (int newMode) noexcept
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        mode = newMode;
    }

    void clearState (int numChannels) noexcept
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        clearChannels (numChannels);
    }

    void updateCoefficients (double sampleRate, double frequency, double q, double gain, int) noexcept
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

        const juce::SpinLock::ScopedLockType sl (lock);

        for (int i = 0; i < 5; ++i)
            coefficients[(size_t) i] = c.coefficients[i];

        active = true;
    }

    void processBlock (float* const* channels, int numChannels, int startSample, int numSamples) noexcept
    {
        const juce::SpinLock::ScopedLockType sl (lock);

        if (! active || numSamples <= 0)
            return;

        const float b0 = coefficients[0], b1 = coefficients[1], b2 = coefficients[2];
        const float a1 = coefficients[3], a2 = coefficients[4];
        int c = 0;

        for (; c + 1 < numChannels; c += 2)
        {
            auto* x = channels[c] + startSample;
            auto* y = channels[c + 1] + startSample;
            float xv1 = state[(size_t) c].v1, xv2 = state[(size_t) c].v2;
            float yv1 = state[(size_t) c + 1].v1, yv2 = state[(size_t) c + 1].v2;

            for (int i = 0; i < numSamples; ++i)
            {
                const float xin = x[i];
                const float yin = y[i];
                const float xout = b0 * xin + xv1;
                const float yout = b0 * yin + yv1;
                x[i] = xout;
                y[i] = yout;
                xv1 = b1 * xin - a1 * xout + xv2;
                yv1 = b1 * yin - a1 * yout + yv2;
                xv2 = b2 * xin - a2 * xout;
                yv2 = b2 * yin - a2 * yout;
            }

            storeState (c, xv1, xv2);
            storeState (c + 1, yv1, yv2);
        }

        if (c < numChannels)
        {
            auto* x = channels[c] + startSample;
            float v1 = state[(size_t) c].v1, v2 = state[(size_t) c].v2;

            for (int i = 0; i < numSamples; ++i)
            {
                const float in = x[i];
                const float out = b0 * in + v1;
                x[i] = out;
                v1 = b1 * in - a1 * out + v2;
                v2 = b2 * in - a2 * out;
            }

            storeState (c, v1, v2);
        }
    }

    void processFrame (float* frame, int numChannels) noexcept
    {
        if (! active)
            return;

        const float b0 = coefficients[0], b1 = coefficients[1], b2 = coefficients[2];
        const float a1 = coefficients[3], a2 = coefficients[4];

        for (int c = 0; c < numChannels; ++c)
        {
            auto& s = state[(size_t) c];
            const float in = frame[c];
            float out = b0 * in + s.v1;
            snapToZero (out);
            s.v1 = b1 * in - a1 * out + s.v2;
            s.v2 = b2 * in - a2 * out;
            frame[c] = out;
        }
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
    static constexpr int maxNumChannels = 16;

    struct ChannelState
    {
        float v1 = 0.0f, v2 = 0.0f;
    };

    /** Flushes a value too small to hear to zero, so that a decaying state never turns denormal. */
    static void snapToZero (float& v) noexcept
    {
        if (! (v < -1.0e-8f || v > 1.0e-8f))
            v = 0.0f;
    }

    void storeState (int channel, float v1, float v2) noexcept
    {
        snapToZero (v1);
        snapToZero (v2);
        state[(size_t) channel] = { v1, v2 };
    }

    void clearChannels (int numChannels) noexcept
    {
        for (int c = 0; c < juce::jlimit (0, maxNumChannels, numChannels); ++c)
            state[(size_t) c] = {};
    }

    juce::SpinLock lock;
    std::array<ChannelState, maxNumChannels> state {};
    std::array<float, 5> coefficients {};
    bool active = false;
    int mode = -1;
};

} // namespace kobu
