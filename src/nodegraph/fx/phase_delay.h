#pragma once

#include "nodegraph/core/PolyData.h"
#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/core/polyphonic_base.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

#include <cmath>

namespace vantra::fx
{

/** Shifts the phase of each channel with a first-order all-pass whose coefficient follows
    "Frequency": the magnitude stays flat, for comb filtering against the dry signal.

    With w = frequency / (sample rate / 2) the coefficient is a = (1 - w) / (1 + w); per sample
    y = z - a x, z = a y + x. At half the sample rate a is 0 and the node delays by one sample.

    Channel 0 runs through the first filter, every further channel through the second one, one
    channel after the other (so channels from 2 on continue the state that channel 1 left). A
    one-channel frame uses the first filter, a two-channel frame both.

    The frequency is kept: a value set before the node knows its rate is turned into a
    coefficient when it is prepared. In the 256-voice form each voice has its own two filters.
*/
template <int NV>
class phase_delay : public polyphonic_base
{
public:
    struct Allpass
    {
        float a = 0.0f;
        float z = 0.0f;

        float process (float x) noexcept
        {
            const auto y = z - a * x;
            z = a * y + x;
            return y;
        }

        void process (float* data, int numSamples) noexcept
        {
            for (int i = 0; i < numSamples; ++i)
                data[i] = process (data[i]);
        }
    };

    struct Filters
    {
        Allpass first, second;
    };

    phase_delay() : polyphonic_base ("phase_delay") {}

    static constexpr bool isPolyphonic()        { return NV > 1; }
    static juce::String getDescription()        { return "A phase delay for comb filtering"; }

    /** The coefficient for a frequency at half a sample rate (single precision, as processed). */
    static float coefficientFor (double frequency, double halfSampleRate) noexcept
    {
        const auto w = (float) (frequency / halfSampleRate);
        return (1.0f - w) / (1.0f + w);
    }

    void prepare (PrepareSpecs specs) noexcept
    {
        filters.prepare (specs);
        halfSampleRate = specs.sampleRate * 0.5;
        setFrequency (frequency);
    }

    void reset() noexcept
    {
        filters.forEach ([] (Filters& f) { f.first.z = f.second.z = 0.0f; });
    }

    template <typename PD>
    void process (PD& d) noexcept
    {
        auto& f = filters.get();

        for (int c = 0; c < d.numChannels; ++c)
            (c == 0 ? f.first : f.second).process (d.channels[c], d.numSamples);
    }

    template <typename FD>
    void processFrame (FD& frame) noexcept
    {
        auto& f = filters.get();

        for (size_t c = 0; c < frame.size(); ++c)
            frame[c] = (c == 0 ? f.first : f.second).process (frame[c]);
    }

    /** Stores the frequency and, once the rate is known, sets both coefficients. A value that
        is not a positive finite number is ignored.
    */
    void setFrequency (double f) noexcept
    {
        if (! (std::isfinite (f) && f > 0.0))
            return;

        frequency = f;

        if (! (halfSampleRate > 0.0))
            return;

        const auto a = coefficientFor (f, halfSampleRate);
        filters.forEach ([a] (Filters& x) { x.first.a = x.second.a = a; });
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)
            setFrequency (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<phase_delay> b (*this, list);
        b.template add<0> ("Frequency", 20.0f, 20000.0f, 0.1f, 0.2299046f, 400.0f, "Frequency");
    }

    const Filters& getFilters (int voice = 0) noexcept  { return filters[voice]; }

private:
    PolyData<Filters, NV> filters;
    double halfSampleRate = 0.0;
    double frequency = 400.0;
};

} // namespace vantra::fx
