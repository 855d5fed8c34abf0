#pragma once

#include "nodegraph/ranges/ParameterRange.h"
#include "update/IntervalSteps.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <cmath>

namespace vantra::parameter
{

/** A parameter target whose kind is known only at run time: a node parameter's setter behind
    a plain function, with the last value sent and the parameter's range. Only finite values
    reach the setter.

    call() runs on the audio thread and never allocates or locks; the others run on the
    message thread.
*/
class dynamic_base : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<dynamic_base>;

    /** The numbers of a range, as a sender scales a position 0 ... 1 into it. */
    struct ScalingRange
    {
        ScalingRange() = default;
        explicit ScalingRange (const ParameterRange& r) noexcept
            : start (r.range.start), end (r.range.end), interval (r.range.interval), skew (r.range.skew), inverted (r.inverted) {}

        /** 0 ... 1, linear, no step, not inverted: positions pass unchanged. */
        bool isIdentity() const noexcept
        {
            return ! inverted && start == 0.0 && end == 1.0 && interval == 0.0 && skew == 1.0;
        }

        /** The value's position in the range, the reverse of scale(): unchanged for the
            identity range; else ((v - start) / (end - start)) to the power of the skew, or, with
            skew 1, the same of v less its remainder by the interval when there is one; flipped
            for an inverted range. Not clamped.
        */
        double normalise (double v) const noexcept
        {
            if (isIdentity())
                return v;

            double p;

            if (skew != 1.0)
                p = std::pow ((v - start) / (end - start), skew);
            else if (interval != 0.0)
                p = (kobu::IntervalSteps::truncateToStep (v, interval) - start) / (end - start);
            else
                p = (v - start) / (end - start);

            return inverted ? 1.0 - p : p;
        }

        /** The position p (0 ... 1) in the range: an inverted range takes 1 - p; a skew other
            than 1 gives start + (end - start) exp (ln (p) / skew), without a step; skew 1 gives
            start + p (end - start), less its remainder by the interval when there is one.
        */
        double scale (double p) const noexcept
        {
            if (inverted)
                p = 1.0 - p;

            if (skew != 1.0)
                return start + (end - start) * std::exp (std::log (p) / skew);

            auto v = start + p * (end - start);

            if (interval != 0.0)
                v = kobu::IntervalSteps::truncateToStep (v, interval);

            return v;
        }

        double start = 0.0, end = 1.0, interval = 0.0, skew = 1.0;
        bool inverted = false;
    };
    using CallFunction = void (*) (void* object, double value);

    dynamic_base() = default;
    dynamic_base (void* targetObject, CallFunction f) noexcept : object (targetObject), function (f) {}
    ~dynamic_base() override = default;

    /** Stores the value and sends it to the target. A value that is not a finite number (a
        script's NaN, a cable from a node that made one) is dropped: the target keeps the value
        it had, as a network file cannot store such a value either.
    */
    virtual void call (double v) noexcept
    {
        if (! std::isfinite (v))
            return;

        lastValue.store (v, std::memory_order_relaxed);

        if (function != nullptr)
            function (object, v);
    }

    virtual double getDisplayValue() const noexcept         { return lastValue.load (std::memory_order_relaxed); }
    virtual ParameterRange getRange() const                 { return range; }

    /** The range as it is now, for a sender on any thread (the audio thread too): never
        allocates or locks, and a range that changes meanwhile is read whole, as it was
        before the change or after it.
    */
    virtual ScalingRange getScalingRange() const noexcept;

    /** Takes the range from a parameter tree's range properties (on the message thread). */
    virtual void updateRange (const juce::ValueTree& parameterTree);

    /** Makes another parameter the target (only holders forward; plain targets ignore it). */
    virtual void setParameter (dynamic_base* newTarget)     { juce::ignoreUnused (newTarget); }

protected:
    /** Sets the range as updateRange() does, from numbers instead of a tree. */
    void setRange (const ParameterRange& newRange) noexcept
    {
        range = newRange;
        publishScalingRange();
    }

    /** Written by the sending thread, read by editors and swaps on other threads. */
    std::atomic<double> lastValue { 0.0 };
    ParameterRange range;

private:
    void publishScalingRange() noexcept;

    // The numbers of range for other threads: written between two steps of the sequence
    // number (odd while a write is under way), read again when the sequence moved meanwhile.
    std::atomic<uint32_t> scalingSequence { 0 };
    std::atomic<double> scalingStart { 0.0 }, scalingEnd { 1.0 }, scalingInterval { 0.0 }, scalingSkew { 1.0 };
    std::atomic<bool> scalingInverted { false };

    void* object = nullptr;
    CallFunction function = nullptr;

    JUCE_DECLARE_NON_COPYABLE (dynamic_base)
};

} // namespace vantra::parameter
