/*
 * Adapts a script function to the RoutingScriptCallback interface by passing calls on to a
 * WeakCallbackHolder. Routing objects get instances from make(), which yields one only for a valid
 * function. Calls then run either directly on the caller's thread or through the holder's queue.
 */
#include "scripting/api/ScriptRoutingCallback.h"

#include "scripting/api/ApiClass.h"

namespace kobu
{

ScriptRoutingCallback::ScriptRoutingCallback (ProcessorWithScriptingContent* processor, ApiClass* owner,
                                              const juce::var& function, int numArguments, Priority priority)
    : holder (processor, owner, function, numArguments)
{
    // An anonymous function may have no other owner, so a weak hold alone could lose it.
    holder.holdFunctionStrongly();
    holder.setHighPriority (priority == Priority::high);

    if (owner != nullptr)
        holder.bindThisObject (owner);
}

std::unique_ptr<RoutingScriptCallback> ScriptRoutingCallback::make (ProcessorWithScriptingContent* processor, ApiClass* owner,
                                                                    const juce::var& function, int numArguments, Priority priority)
{
    auto c = std::make_unique<ScriptRoutingCallback> (processor, owner, function, numArguments, priority);

    // The holder decides what counts as a function, so it has to be built before it can be asked.
    if (! c->holder.isValid())
        return {};

    return c;
}

void ScriptRoutingCallback::callSync (const juce::var* args, int numArgs)
{
    holder.callSync (args, numArgs);
}

void ScriptRoutingCallback::callAsync (const juce::var* args, int numArgs)
{
    // A queued call is dropped when the function or its engine is gone.
    if (isLive())
        holder.call (args, numArgs);
}

bool ScriptRoutingCallback::isRealtimeSafe() const
{
    auto* c = holder.getCallable();
    // A missing function reports false, so it never passes as realtime safe.
    return c != nullptr && c->isRealtimeSafe();
}

juce::String ScriptRoutingCallback::getDebugName() const
{
    auto* c = holder.getCallable();
    return c != nullptr ? c->getCallableName() : juce::String();
}

bool ScriptRoutingCallback::holds (const juce::var& function) const
{
    // A callback whose function is gone holds none, which a value that is no function matches.
    return holder.getCallable() == dynamic_cast<WeakCallbackHolder::CallableObject*> (function.getObject());
}

bool ScriptRoutingCallback::isLive() const
{
    return holder.isValid() && holder.getEngine() != nullptr;
}

} // namespace kobu
