#pragma once

#include "nodegraph/filters/BiquadCoefficients.h"

#include <cmath>

namespace kobu
{

/** A ring modulator: the signal times a sine at the filter's frequency, mixed with the dry
    signal by Q (0.3 dry ... 9.9 and above fully modulated). One phase serves all channels.
    Gain plays no part.
*/
class RingmodFilterSubType
{
public:
    static juce::Identifier getStaticId()           { static const juce::Identifier id ("ring_mod"); return id; }
    static juce::StringArray getModeNames()         { return { "RingMod" }; }

    void setMode (int) noexcept {}

    void clearState (int) noexcept                  { phase = 0.0; }

    void updateCoefficients (double sampleRate, double frequency, double q, double, int) noexcept
    {
        delta = frequency / sampleRate * juce::MathConstants<double>::twoPi;
        mix = juce::jlimit (0.0f, 1.0f, ((float) q - 0.3f) / 9.599999f);
    }

    void processBlock (float* const* channels, int numChannels, int startSample, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto m = 1.0f - mix + mix * (float) std::sin (phase);

            for (int c = 0; c < numChannels; ++c)
                channels[c][startSample + i] *= m;

            advance();
        }
    }

    void processFrame (float* frame, int numChannels) noexcept
    {
        const auto m = 1.0f - mix + mix * (float) std::sin (phase);

        for (int c = 0; c < numChannels; ++c)
            frame[c] *= m;

        advance();
    }

    double getPhase() const noexcept                { return phase; }

    static FilterDataObject::CoefficientData getDisplayCoefficients (int mode, double sampleRate, double frequency,
                                                                     double q, double gain) noexcept
    {
        using T = BiquadCoefficients::DisplayType;
        return BiquadCoefficients::makeDisplay (mode == 0 ? T::allPass : T::lowPassButterworth, sampleRate, frequency, q, gain);
    }

private:
    void advance() noexcept
    {
        // Wrapped, so that the sine keeps its precision however long the filter runs.
        phase += delta;

        if (phase >= juce::MathConstants<double>::twoPi)
            phase = std::fmod (phase, juce::MathConstants<double>::twoPi);
    }

    double phase = 0.0;
    double delta = 0.0;
    float mix = 0.0f;
};

} // namespace kobu
