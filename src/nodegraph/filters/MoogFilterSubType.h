#pragma once

#include "nodegraph/filters/BiquadCoefficients.h"

#include <array>

namespace kobu
{

/** A four-pole low-pass cascade with resonance feedback, in double precision.

    All three modes run the same four-pole path; the mode chooses only the curve the display
    shows (one pole, two poles, four poles). The output is twice the fourth stage. Gain plays
    no part.
*/
class MoogFilterSubType
{
public:
    MoogFilterSubType() noexcept
    {
        // The state a new filter starts from until its first parameters arrive.
        updateCoefficients (44100.0, 20000.0, 1.0, 1.0, 0);
    }

    static juce::Identifier getStaticId()           { static const juce::Identifier id ("moog"); return id; }
    static juce::StringArray getModeNames()         { return { "One Pole", "Two Poles", "Four Poles" }; }

    void setMode (int) noexcept {}

    void clearState (int numChannels) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
            state[(size_t) c] = {};
    }

    void updateCoefficients (double sampleRate, double frequency, double q, double, int) noexcept
    {
        const double fc = frequency / (sampleRate * 0.5);
        res = juce::jmin (4.0, 0.5 * q);
        k = 1.16 * fc;
        k4 = k * k * k * k;
        damp = 1.0 - k;
        fb = (1.0 - 0.15 * k * k) * res;
    }

    void processBlock (float* const* channels, int numChannels, int startSample, int numSamples) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
        {
            auto& s = state[(size_t) c];
            auto* d = channels[c] + startSample;

            for (int i = 0; i < numSamples; ++i)
                d[i] = processSample (s, d[i]);
        }
    }

    void processFrame (float* frame, int numChannels) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
            frame[c] = processSample (state[(size_t) c], frame[c]);
    }

    static FilterDataObject::CoefficientData getDisplayCoefficients (int mode, double sampleRate, double frequency,
                                                                     double q, double gain) noexcept
    {
        using T = BiquadCoefficients::DisplayType;
        const T type = mode == 1 ? T::lowPass : (mode == 2 ? T::lowPassTwoStages : T::lowPassButterworth);
        return BiquadCoefficients::makeDisplay (type, sampleRate, frequency, q, gain);
    }

private:
    struct ChannelState
    {
        double in1 = 0.0, in2 = 0.0, in3 = 0.0, in4 = 0.0;
        double out1 = 0.0, out2 = 0.0, out3 = 0.0, out4 = 0.0;
    };

    float processSample (ChannelState& s, float x) const noexcept
    {
        const double u = ((double) x - s.out4 * fb) * k4 * 0.35013;

        s.out1 = u + 0.3 * s.in1 + damp * s.out1;       s.in1 = u;
        s.out2 = s.out1 + 0.3 * s.in2 + damp * s.out2;  s.in2 = s.out1;
        s.out3 = s.out2 + 0.3 * s.in3 + damp * s.out3;  s.in3 = s.out2;
        s.out4 = s.out3 + 0.3 * s.in4 + damp * s.out4;  s.in4 = s.out3;

        return 2.0f * (float) s.out4;
    }

    std::array<ChannelState, 16> state {};
    double res = 0.0, k = 0.0, k4 = 0.0, damp = 0.0, fb = 0.0;
};

} // namespace kobu
