#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

/** A script function as the routing script objects call it (cable callbacks, OSC callbacks,
    the OSC error function).

    The script API wraps its callback holder in one of these when it makes the objects; until
    then native code and tests hand in their own. Synchronous calls may come from the audio
    thread (a cable value set there), so an implementation's callSync() must not allocate for
    a call with number arguments.
*/
class RoutingScriptCallback
{
public:
    virtual ~RoutingScriptCallback() = default;

    /** Runs the function at once on the calling thread. */
    virtual void callSync (const juce::var* args, int numArgs) = 0;

    /** Queues a call for the script thread (at the callback's priority), with copies of the values. */
    virtual void callAsync (const juce::var* args, int numArgs) = 0;

    /** True while the function can still be called (its function and its script engine exist). */
    virtual bool isLive() const                             { return true; }

    /** Whether the function may run on the audio thread (inline functions). */
    virtual bool isRealtimeSafe() const = 0;

    /** The name the debugger shows for the function; empty when it has none. */
    virtual juce::String getDebugName() const               { return {}; }

    /** True when this holds the script function (for deregistering); a callback whose
        function no longer exists holds none, and matches a value that is no function.
    */
    virtual bool holds (const juce::var& function) const = 0;
};

} // namespace kobu
