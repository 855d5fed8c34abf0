/*
 * Wraps a script function and its `this` object as a broadcaster target. add() makes the realtime
 * check, then builds the target and passes it to the owner. Messages arrive through callSync(),
 * which runs the function before it returns.
 */
#include "scripting/api/broadcaster/ScriptTarget.h"

namespace kobu::ScriptingObjects
{

ScriptBroadcaster::ScriptTarget::ScriptTarget (ScriptBroadcaster& owner, const juce::var& object,
                                               const juce::var& metadataValue, const juce::var& function)
    : TargetBase (object, function, metadataValue),
      callback (owner.getScriptProcessor(), &owner, function, owner.getNumArguments())
{
    if (auto* c = callback.getCallable(); c != nullptr && c->allowsStrongReference())
        callback.holdFunctionStrongly();

    if (metadata.id.isValid())
        callback.registerAsCallbackSource (&owner, metadata.id);
}

bool ScriptBroadcaster::ScriptTarget::add (ScriptBroadcaster& owner, const juce::var& object,
                                           const juce::var& metadataValue, const juce::var& function)
{
    // An interpreted function on the audio thread allocates and locks there: the script is
    // told, and the target is added all the same (a realtime send calls it where it is sent).
    if (owner.isRealtimeMode())
    {
        // A value that is no CallableObject passes without a report, because the cast gives null.
        if (auto* c = dynamic_cast<WeakCallbackHolder::CallableObject*> (function.getObject()); c != nullptr && ! c->isRealtimeSafe())
            owner.reportScriptFailure ("You need to use inline functions in order to ensure realtime safe execution");
    }

    owner.addTargetWithState (new ScriptTarget (owner, object, metadataValue, function));
    return true;
}

bool ScriptBroadcaster::ScriptTarget::callsRealtimeSafeFunction() const
{
    auto* c = callback.getCallable();
    return c == nullptr || c->isRealtimeSafe();
}

juce::Array<juce::var> ScriptBroadcaster::ScriptTarget::createChildArray() const
{
    // One object or array among the elements is enough to split the whole array: [panel, 3] gives
    // two children, while [1, 2, 3] or an empty array stays a single child.
    if (auto* a = obj.getArray())
        for (auto& element : *a)
            if (element.isObject() || element.isArray())
                return *a;

    return { obj };
}

juce::Result ScriptBroadcaster::ScriptTarget::callSync (const juce::Array<juce::var>& arguments)
{
    // The args only refer to obj and to the caller's array, so both must stay alive and unchanged
    // until the call returns.
    const juce::var::NativeFunctionArgs args (obj, arguments.begin(), arguments.size());
    return callback.callSyncWithArgs (args);
}

} // namespace kobu::ScriptingObjects
