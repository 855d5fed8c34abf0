#pragma once

#include "scripting/api/broadcaster/DelayedFunction.h"

namespace kobu::ScriptingObjects
{

/** A target that calls a script function a while after the messages: every message restarts
    the wait, so a burst faster than the delay leads to one call with the newest values.
*/
struct ScriptBroadcaster::DelayedItem : public TargetBase
{
    DelayedItem (ScriptBroadcaster& owner, const juce::var& object, const juce::var& metadata,
                 const juce::var& function, int delayMs);

    /** A delay of 0 adds a plain script target; otherwise inserts a delayed one, which gets no
        state at registration.
    */
    static bool add (ScriptBroadcaster& owner, int delayMs, const juce::var& object,
                     const juce::var& metadata, const juce::var& function);

    juce::Identifier getItemTypeId() const override         { return "Delayed Callback"; }

    /** Replaces the waiting call by one with the broadcaster's last values. */
    juce::Result callSync (const juce::Array<juce::var>& arguments) override;

    int delay = 0;
    juce::var function;
    std::unique_ptr<DelayedFunction> currentCall;
    juce::WeakReference<ScriptBroadcaster> broadcaster;
};

} // namespace kobu::ScriptingObjects
