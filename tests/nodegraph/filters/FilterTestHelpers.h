/*
 * Puts the filter subtypes behind one run-time interface and measures how strongly a filter passes
 * a sine. A table holds one creator for each filter kind; calling it builds a fresh engine inside
 * an adapter that forwards the calls unchanged, so a test can loop over engines that are different
 * template types. The gain measurement runs on the same interface and leaves mode, preparation and
 * settings to the caller. It does not reset the filter, so one that was used before carries its
 * state into the next measurement.
 */
#pragma once

#include "nodegraph/filters/FilterSubTypes.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace kobu::filter_tests
{

/** Any of the nine filters behind one interface, so that tables of cases can name them. */
struct AnyFilter
{
    virtual ~AnyFilter() = default;

    virtual void prepare (double sampleRate, int blockSize, int numChannels) = 0;
    virtual void setFrequency (double) = 0;
    virtual void setQ (double) = 0;
    virtual void setGain (double) = 0;
    virtual void setSmoothing (double) = 0;
    virtual void setType (int) = 0;
    virtual void reset() = 0;
    virtual void process (FilterRenderData&) = 0;
    virtual void processFrame (float*, int) = 0;
    virtual FilterDataObject::CoefficientData getDisplayCoefficients() const = 0;
    virtual double getCurrentFrequency() const = 0;
    virtual juce::StringArray getModeNames() const = 0;
};

template <class SubType>
struct FilterOf : public AnyFilter
{
    void prepare (double sr, int bs, int nc) override               { filter.prepare (sr, bs, nc); }
    void setFrequency (double v) override                           { filter.setFrequency (v); }
    void setQ (double v) override                                   { filter.setQ (v); }
    void setGain (double v) override                                { filter.setGain (v); }
    void setSmoothing (double v) override                           { filter.setSmoothing (v); }
    void setType (int v) override                                   { filter.setType (v); }
    void reset() override                                           { filter.reset(); }
    void process (FilterRenderData& r) override                     { filter.process (r); }
    void processFrame (float* f, int n) override                    { filter.processFrame (f, n); }
    FilterDataObject::CoefficientData getDisplayCoefficients() const override { return filter.getDisplayCoefficients(); }
    double getCurrentFrequency() const override                     { return filter.getCurrentFrequency(); }
    // The names come from the subtype itself, so they do not depend on the mode the engine is in.
    juce::StringArray getModeNames() const override                 { return SubType::getModeNames(); }

    MultiChannelFilter<SubType> filter;
};

using FilterCreator = std::function<std::unique_ptr<AnyFilter>()>;

// The lambda captures nothing and builds a new object at each call, so two filters from one
// creator never share an engine.
template <class SubType>
FilterCreator creatorOf()   { return [] { return std::make_unique<FilterOf<SubType>>(); }; }

struct FilterKind
{
    const char* id;
    FilterCreator create;
};

/** The nine kinds in the family's order. */
inline std::vector<FilterKind> allFilterKinds()
{
    // The test of modes outside the list takes entries 0 and 1 by position, so one_pole and svf
    // have to stay first.
    return { { "one_pole", creatorOf<SimpleOnePoleSubType>() },
             { "svf", creatorOf<StateVariableFilterSubType>() },
             { "svf_eq", creatorOf<StateVariableEqSubType>() },
             { "biquad", creatorOf<StaticBiquadSubType>() },
             { "ladder", creatorOf<LadderSubType>() },
             { "ring_mod", creatorOf<RingmodFilterSubType>() },
             { "moog", creatorOf<MoogFilterSubType>() },
             { "allpass", creatorOf<PhaseAllpassSubType>() },
             { "linkwitzriley", creatorOf<LinkwitzRiley>() } };
}

/** Filters a sine of the frequency through the filter by blocks and gives the level of the
    output relative to the input in dB, measured over the last half second (after the filter
    and its coefficient glides have settled).
*/
inline double measureGainAt (AnyFilter& f, double sampleRate, double frequency, int blockSize = 512)
{
    // At 44100 Hz this is 88200 samples and the measurement starts at sample 66150, which leaves
    // 1.5 s for settling.
    const int total = (int) sampleRate * 2;
    const int measureFrom = total - (int) sampleRate / 2;

    juce::AudioBuffer<float> buffer (1, blockSize);
    double phase = 0.0;
    const double delta = juce::MathConstants<double>::twoPi * frequency / sampleRate;
    double inPower = 0.0, outPower = 0.0;

    for (int pos = 0; pos < total; pos += blockSize)
    {
        // The last block may be short: 88200 samples are 172 blocks of 512 and one of 136.
        const int n = juce::jmin (blockSize, total - pos);
        // The filter overwrites the buffer, so the input is kept here for the power sum.
        std::vector<double> in ((size_t) n);

        for (int i = 0; i < n; ++i)
        {
            in[(size_t) i] = std::sin (phase);
            buffer.setSample (0, i, (float) in[(size_t) i]);
            phase += delta;
        }

        FilterRenderData r (buffer, 0, n);
        f.process (r);

        for (int i = 0; i < n; ++i)
        {
            if (pos + i >= measureFrom)
            {
                inPower += in[(size_t) i] * in[(size_t) i];
                outPower += (double) buffer.getSample (0, i) * buffer.getSample (0, i);
            }
        }
    }

    // A ratio of powers, hence the factor 10: half the amplitude is a quarter of the power and
    // gives -6.02 dB. Silent output gives minus infinity, which still passes a "less than" check.
    return 10.0 * std::log10 (outPower / inPower);
}

} // namespace kobu::filter_tests
