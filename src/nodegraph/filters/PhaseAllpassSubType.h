#pragma once

#include "nodegraph/filters/BiquadCoefficients.h"

#include <algorithm>
#include <array>

namespace kobu
{

/** A phaser: six first-order allpass stages with feedback, added to the dry signal, in single
    precision. The frequency places the stages' corner, Q sets the feedback (0 at 0.3, 0.99 at
    9.9 and above). Gain plays no part.

    The feedback stays at 0.99 from Q 9.9 up to the filter's highest Q (9.999): the stages pass
    every frequency at full level, so a feedback of 1 or more would make the loop grow without
    end.
*/
class PhaseAllpassSubType
{
public:
    static constexpr int numStages = 6;
    static constexpr double maxFeedback = 0.99;

    static juce::Identifier getStaticId()           { static const juce::Identifier id ("allpass"); return id; }
    static juce::StringArray getModeNames()         { return { "All Pass" }; }

    void setMode (int) noexcept {}

    /** Clears the stages and the fed-back output, as every other type clears its state: a
        reset, a prepare or a new channel count must not let the old signal ring on (in a
        voice, the previous note's echo) into what follows.
    */
    void clearState (int numChannels) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
            channels[(size_t) c].clear();
    }

    void updateCoefficients (double sampleRate, double frequency, double q, double, int numChannels) noexcept
    {
        if (sampleRate <= 0.0)
            return;

        const auto A = (float) (frequency / (sampleRate / 2.0));
        const auto a = (1.0f - A) / (1.0f + A);
        const auto feedback = (float) std::min (maxFeedback, (q - 0.3) * 0.99 / 9.6);

        for (int c = 0; c < numChannels; ++c)
        {
            auto& ch = channels[(size_t) c];
            ch.normalisedFrequency = A;
            ch.coefficient = a;
            ch.feedback = feedback;
            ch.frequency = (float) frequency;
        }
    }

    void processBlock (float* const* data, int numChannels, int startSample, int numSamples) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
        {
            auto ch = channels[(size_t) c];   // a local copy, kept in registers while d is written
            auto* d = data[c] + startSample;

            for (int i = 0; i < numSamples; ++i)
                d[i] = ch.processSample (d[i]);

            channels[(size_t) c] = ch;
        }
    }

    void processFrame (float* frame, int numChannels) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
            frame[c] = channels[(size_t) c].processSample (frame[c]);
    }

    static FilterDataObject::CoefficientData getDisplayCoefficients (int mode, double sampleRate, double frequency,
                                                                     double q, double gain) noexcept
    {
        using T = BiquadCoefficients::DisplayType;
        return BiquadCoefficients::makeDisplay (mode == 0 ? T::allPass : T::lowPassButterworth, sampleRate, frequency, q, gain);
    }

private:
    struct Channel
    {
        float processSample (float x) noexcept
        {
            auto u = x + feedback * previousOutput;

            for (auto& zs : z)
            {
                const auto v = zs - coefficient * u;
                zs = u + coefficient * v;
                u = v;
            }

            previousOutput = u;
            return x + u;
        }

        void clear() noexcept
        {
            z.fill (0.0f);
            previousOutput = 0.0f;
        }

        std::array<float, numStages> z {};
        float coefficient = 0.0f, normalisedFrequency = 0.0f, feedback = 0.0f, frequency = 0.0f;
        float previousOutput = 0.0f;
    };

    std::array<Channel, 16> channels {};
};

} // namespace kobu
