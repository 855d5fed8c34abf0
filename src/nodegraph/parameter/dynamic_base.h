#pragma once

#include "nodegraph/ranges/ParameterRange.h"

#include <juce_data_structures/juce_data_structures.h>

namespace vantra::parameter
{

/** A parameter target whose kind is known only at run time: a node parameter's setter behind
    a plain function, with the last value sent and the parameter's range.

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

    /** Stores the value and sends it to the target. */
    virtual void call (double v) noexcept
    {
        lastValue = v;

        if (function != nullptr)
            function (object, v);
    }

    virtual double getDisplayValue() const noexcept         { return lastValue; }
    virtual ParameterRange getRange() const                 { return range; }

    /** Takes the range from a parameter tree's range properties. */
    virtual void updateRange (const juce::ValueTree& parameterTree);

    /** Makes another parameter the target (only holders forward; plain targets ignore it). */
    virtual void setParameter (dynamic_base* newTarget)     { juce::ignoreUnused (newTarget); }

protected:
    double lastValue = 0.0;
    ParameterRange range;

private:
    void* object = nullptr;
    CallFunction function = nullptr;

    JUCE_DECLARE_NON_COPYABLE (dynamic_base)
};

} // namespace vantra::parameter
