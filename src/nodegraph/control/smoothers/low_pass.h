#pragma once

#include "nodegraph/control/smoothers/base.h"
#include "nodegraph/core/PolyData.h"
#include "nodegraph/core/smoother.h"

namespace vantra::smoothers
{

/** A one-pole low-pass filter run at the control rate (pole exp (-2π (1000 / time) / rate)).

    It filters while its output is 0.001 or more away from the target; once it is closer, the
    next advance() returns the exact target and the filter rests. A time of 0 reaches the
    target at the next advance(). New coefficients do not reset a running filter.

    With NV voices each voice has its own filter (the same voice rules as linear_ramp).
*/
template <int NV>
class low_pass : public base
{
public:
    static constexpr int NumVoices = NV;

    /** The one-pole filter of the core smoother node: the same formula and the same
        single-value updates of its coefficient, which another thread may change while this
        one filters.
    */
    using Filter = typename core::smoother<1>::Filter;

    struct Record
    {
        bool isSmoothing = false;
        float value = 0.0f;
        float target = 0.0f;
        Filter filter;
    };

    float get() const noexcept override
    {
        return const_cast<PolyData<Record, NV>&> (records).get().value;
    }

    void reset() noexcept override
    {
        records.forEach ([] (Record& r)
        {
            r.isSmoothing = false;
            r.value = r.target;
            r.filter.lastOutput = r.filter.state = r.target;
        });
    }

    void set (double v) noexcept override
    {
        const auto t = (float) v;

        records.forEach ([t] (Record& r)
        {
            if (t != r.target)
            {
                r.target = t;
                r.isSmoothing = (t != r.value);
            }
        });
    }

    float advance() noexcept override
    {
        auto& r = records.get();

        if (! enabled || ! r.isSmoothing)
            return r.target;

        auto out = r.target;

        if (r.filter.enabled.load (std::memory_order_relaxed))
        {
            out = r.filter.filter (r.target, r.filter.pole.load (std::memory_order_relaxed));

            // A target that was not a number leaves its trace in the filter state; start the
            // filter again from the target so that the next finite target is reached.
            if (! std::isfinite (out))
            {
                r.filter.lastOutput = r.filter.state = r.target;
                out = r.target;
            }
        }

        const auto diff = out - r.target;
        r.isSmoothing = ! (diff < 0.001f && diff > -0.001f);
        r.value = out;
        return out;
    }

    void prepare (PrepareSpecs specs) noexcept override
    {
        sampleRate = getControlRate (specs);
        records.prepare (specs);
        refreshSmoothingTime();
    }

    void refreshSmoothingTime() noexcept override
    {
        const auto rate = (float) sampleRate;
        const auto ms = (float) smoothingTimeMs;

        records.forEach ([rate, ms] (Record& r)
        {
            r.filter.sampleRate = rate;
            r.filter.setTime (ms);
        });
    }

    /** The filter of a voice (for tests and displays). */
    const Record& getRecord (int voice) noexcept    { return records[voice]; }

private:
    PolyData<Record, NV> records;
};

} // namespace vantra::smoothers
