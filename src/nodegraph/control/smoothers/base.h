#pragma once

#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/dsp/ParameterLimits.h"

#include <cmath>

namespace vantra
{
class ObjectWithValueTree;
}

namespace vantra::smoothers
{

/** A value that approaches a target in steps over a smoothing time in milliseconds.

    A smoother moves one step each time it is advanced, and it is advanced once per processed
    block (or frame): its time base is the control rate, the sample rate divided by the block
    size it was prepared with.

    The families: no (follows the target at once), linear_ramp, low_pass and dynamic (one of
    the three, chosen by the node's "Mode" property). Each exists for one voice and for 256
    voices; the 256-voice forms keep their state per voice.

    Threads: advance(), reset() and prepare() run on the thread that processes the node; set(),
    setSmoothingTime() and the enabled switch come from parameter callbacks on any thread. No
    operation allocates or throws.
*/
class base
{
public:
    base() = default;
    virtual ~base() = default;

    /** The current value, without stepping. */
    virtual float get() const noexcept = 0;

    /** Jumps to the target at once. */
    virtual void reset() noexcept = 0;

    /** Gives a new target. */
    virtual void set (double targetValue) noexcept = 0;

    /** Takes one step and returns a value. */
    virtual float advance() noexcept = 0;

    /** Takes the control rate (and, for the per-voice forms, the voice index). */
    virtual void prepare (PrepareSpecs specs) noexcept = 0;

    /** Recomputes what depends on the smoothing time and the control rate. */
    virtual void refreshSmoothingTime() noexcept = 0;

    /** Binds the smoother to its node (only the dynamic smoother has anything to bind). */
    virtual void initialise (ObjectWithValueTree* node)     { (void) node; }

    /** Stores a new smoothing time and recomputes what depends on it; an equal time does
        nothing. A negative or non-finite time counts as 0 (no smoothing): it would freeze a
        ramp or make the low-pass filter run away.
    */
    void setSmoothingTime (double ms) noexcept
    {
        ms = kobu::ParameterLimits::time (ms);

        if (ms != smoothingTimeMs)
        {
            smoothingTimeMs = ms;
            refreshSmoothingTime();
        }
    }

    /** The control rate of prepare specs: sample rate ÷ block size, 0 when either is not
        positive.
    */
    static double getControlRate (const PrepareSpecs& specs) noexcept
    {
        if (specs.blockSize <= 0 || ! (specs.sampleRate > 0.0))
            return 0.0;

        return specs.sampleRate / (double) specs.blockSize;
    }

    double sampleRate = 0.0;
    double smoothingTimeMs = 0.0;
    bool enabled = true;

protected:
    base (const base&) = default;
    base& operator= (const base&) = default;
};

} // namespace vantra::smoothers
