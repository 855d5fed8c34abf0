/*
 * Runs each channel through four one-pole low passes in series and feeds the last stage back into
 * the first. updateCoefficients() sets the two factors that the channels share; block and frame
 * processing continue from the same stored stages, so they can alternate. Until the first update
 * cut is 0, and cleared stages give silence.
 */
#pragma once

#include "nodegraph/filters/BiquadCoefficients.h"

#include <array>

namespace kobu
{

/** A four-stage ladder low pass (24 dB per octave) with resonance feedback, in single
    precision. The output is twice the last stage. Gain plays no part.
*/
class LadderSubType
{
public:
    static juce::Identifier getStaticId()           { static const juce::Identifier id ("ladder"); return id; }
    static juce::StringArray getModeNames()         { return { "LP24" }; }

    void setMode (int) noexcept {}

    void clearState (int numChannels) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
            state[(size_t) c] = {};
    }

    void updateCoefficients (double sampleRate, double frequency, double q, double, int) noexcept
    {
        // The cutoff in radians per sample: 1000 Hz at 48 kHz gives about 0.131. At that rate the
        // cap of 0.8 is reached near 6.1 kHz, and higher frequencies change nothing more.
        cut = juce::jlimit (0.0f, 0.8f, (float) (frequency * juce::MathConstants<double>::twoPi / sampleRate));
        // Q 2 gives 1; Q below 0.6 stays at 0.3, Q above 8 at 4.
        res = juce::jlimit (0.3f, 4.0f, (float) (0.5 * q));
    }

    void processBlock (float* const* channels, int numChannels, int startSample, int numSamples) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
        {
            auto s = state[(size_t) c];   // a local copy, kept in registers while d is written
            auto* d = channels[c] + startSample;

            for (int i = 0; i < numSamples; ++i)
                d[i] = processSample (s, d[i]);

            state[(size_t) c] = s;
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
        return BiquadCoefficients::makeDisplay (mode == 0 ? T::lowPassTwoStages : T::lowPassButterworth, sampleRate, frequency, q, gain);
    }

private:
    using Stages = std::array<float, 4>;

    float processSample (Stages& s, float x) const noexcept
    {
        // s[3] is still the previous sample's value, so the feedback is one sample late. A
        // constant input x settles at an output of 2x / (1 + res).
        s[0] = (x - res * s[3] - s[0]) * cut + s[0];
        s[1] = (s[0] - s[1]) * cut + s[1];
        s[2] = (s[1] - s[2]) * cut + s[2];
        s[3] = (s[2] - s[3]) * cut + s[3];
        return 2.0f * s[3];
    }

    std::array<Stages, 16> state {};
    float cut = 0.0f, res = 0.3f;
};

} // namespace kobu
