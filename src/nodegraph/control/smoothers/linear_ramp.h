#pragma once

#include "nodegraph/control/smoothers/base.h"
#include "nodegraph/core/PolyData.h"
#include "nodegraph/core/SmoothedFloat.h"

#include <limits>

namespace vantra::smoothers
{

/** A straight ramp to each new target over a fixed number of control-rate steps (the
    smoothing time at the control rate, rounded to the nearest integer, halves to even). The
    ramp runs in double precision: at a high control rate its steps are far smaller than the
    value (1000 to 1001 over a second at 44.1 kHz), which single precision would lose.

    advance() returns the value before its step, so the first call after set() gives the old
    value and the target comes with the (steps + 1)-th call. A step count of 0 (not prepared,
    or a time shorter than half a step) makes every set() jump. A new time applies from the
    next set(); a running ramp keeps its course.

    With NV voices each voice has its own ramp: set(), reset() and a new time reach the voice
    being rendered, or all voices outside a voice; get() and advance() use the rendered voice
    (the first one outside a voice).
*/
template <int NV>
class linear_ramp : public base
{
public:
    static constexpr int NumVoices = NV;

    float get() const noexcept override
    {
        const auto& r = const_cast<PolyData<SmoothedDouble, NV>&> (records).get();
        return (float) (enabled ? r.current : r.target);
    }

    void reset() noexcept override
    {
        records.forEach ([] (SmoothedDouble& r) { r.jumpTo (r.target); });
    }

    void set (double v) noexcept override
    {
        records.forEach ([v] (SmoothedDouble& r) { r.setTarget (v); });
    }

    float advance() noexcept override
    {
        auto& r = records.get();

        if (! enabled)
            return (float) r.target;

        return (float) r.advance();
    }

    void prepare (PrepareSpecs specs) noexcept override
    {
        sampleRate = getControlRate (specs);
        records.prepare (specs);
        refreshSmoothingTime();
    }

    void refreshSmoothingTime() noexcept override
    {
        const int steps = getNumSteps (smoothingTimeMs, sampleRate);
        records.forEach ([steps] (SmoothedDouble& r) { r.setNumSteps (steps); });
    }

    /** The steps of a ramp of the time at the control rate (0 when the rate is not positive). */
    static int getNumSteps (double ms, double controlRate) noexcept
    {
        if (! (controlRate > 0.0) || ! (ms > 0.0))
            return 0;

        const auto steps = std::nearbyint (ms / (1000.0 / controlRate));
        return steps < (double) std::numeric_limits<int>::max() ? (int) steps : std::numeric_limits<int>::max();
    }

    /** The ramp of a voice (for tests and displays). */
    const SmoothedDouble& getRecord (int voice) noexcept    { return records[voice]; }

private:
    PolyData<SmoothedDouble, NV> records;
};

} // namespace vantra::smoothers
