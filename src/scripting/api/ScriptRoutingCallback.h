#pragma once

#include "scripting/api/RoutingScriptCallback.h"
#include "scripting/api/WeakCallbackHolder.h"

#include <memory>

namespace kobu
{

class ApiClass;
class ProcessorWithScriptingContent;

/** A script function handed to a routing object (a cable's value or data callback, an OSC
    callback, the OSC error function), held weakly through a WeakCallbackHolder.

    The holder keeps an anonymous function alive and uses the owning object as the
    function's this-object. Its queued calls run at the priority the owner asks for: the
    cable callbacks and the OSC callbacks at high priority, the OSC error function at low. make() answers null for a value
    that is not a function, so the routing objects never keep a holder that calls nothing.

    Threads: made on the script thread; callSync() runs on the thread that sends a cable
    value (the audio thread too, for inline functions), callAsync() may come from any thread.
*/
class ScriptRoutingCallback : public RoutingScriptCallback
{
public:
    enum class Priority { low, high };

    ScriptRoutingCallback (ProcessorWithScriptingContent* processor, ApiClass* owner,
                           const juce::var& function, int numArguments, Priority priority);

    /** The callback of the function, or null when the value is no function. */
    static std::unique_ptr<RoutingScriptCallback> make (ProcessorWithScriptingContent* processor, ApiClass* owner,
                                                        const juce::var& function, int numArguments, Priority priority);

    void callSync (const juce::var* args, int numArgs) override;
    void callAsync (const juce::var* args, int numArgs) override;
    bool isRealtimeSafe() const override;
    juce::String getDebugName() const override;
    bool holds (const juce::var& function) const override;

    /** True while the function and its script engine both exist. */
    bool isLive() const override;

private:
    WeakCallbackHolder holder;

    JUCE_DECLARE_NON_COPYABLE (ScriptRoutingCallback)
};

} // namespace kobu
