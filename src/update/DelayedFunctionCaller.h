#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace kobu
{

/**
    Runs a function once on the message thread after a delay, and then deletes itself.

    Create it with new on the message thread and forget it: it owns itself.

    @code
    new DelayedFunctionCaller ([safeThis = juce::Component::SafePointer<MyPanel> (this)]
    {
        if (safeThis != nullptr)
            safeThis->refresh();
    }, 300);
    @endcode

    The function must itself check that what it touches still exists.
*/
class DelayedFunctionCaller final : private juce::Timer
{
public:
    /** Starts the timer with the delay in milliseconds (JUCE runs delays below 1 ms after 1 ms). */
    DelayedFunctionCaller (std::function<void()> functionToCall, int delayInMilliseconds);
    ~DelayedFunctionCaller() override;

private:
    /** Stops, calls the function when there is one and deletes the object. */
    void timerCallback() override;

    std::function<void()> function;

    JUCE_DECLARE_NON_COPYABLE (DelayedFunctionCaller)
};

} // namespace kobu
