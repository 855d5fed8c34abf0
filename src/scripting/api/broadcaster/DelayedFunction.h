#pragma once

#include "scripting/api/ScriptBroadcaster.h"

namespace kobu::ScriptingObjects
{

/** A call of a script function, once, after a delay: when the timer fires (message thread)
    and the broadcaster exists and is not bypassed, the call is queued as a high-priority task
    of the script thread pool with the arguments copied at construction.
*/
struct ScriptBroadcaster::DelayedFunction : private juce::Timer
{
    DelayedFunction (ScriptBroadcaster& owner, const juce::var& function, const juce::Array<juce::var>& arguments,
                     int delayMs, const juce::var& thisValue);
    ~DelayedFunction() override;

    /** Replaces the broadcaster's pending call (callWithDelay): a value that is not an array is
        reported and leaves no call, a function that is not callable leaves none either.
    */
    static void callWithDelay (ScriptBroadcaster& owner, int delayMs, const juce::var& argumentArray, const juce::var& function);

    /** True while the call waits for its delay. */
    bool isWaiting() const                                  { return isTimerRunning(); }

    juce::Array<juce::var> arguments;
    WeakCallbackHolder holder;
    juce::WeakReference<ScriptBroadcaster> broadcaster;
    bool cancelled = false;

private:
    void timerCallback() override;
};

} // namespace kobu::ScriptingObjects
