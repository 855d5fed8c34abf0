#pragma once

#include "nodegraph/ranges/ParameterRange.h"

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

    /** Takes the range from a parameter tree's range properties. */
    virtual void updateRange (const juce::ValueTree& parameterTree);

    /** Makes another parameter the target (only holders forward; plain targets ignore it). */
    virtual void setParameter (dynamic_base* newTarget)     { juce::ignoreUnused (newTarget); }

protected:
    /** Written by the sending thread, read by editors and swaps on other threads. */
    std::atomic<double> lastValue { 0.0 };
    ParameterRange range;

private:
    void* object = nullptr;
    CallFunction function = nullptr;

    JUCE_DECLARE_NON_COPYABLE (dynamic_base)
};

} // namespace vantra::parameter
