/*
 * Runs a script function once after a delay; callWithDelay keeps at most one such call pending per
 * broadcaster. The timer hands the stored arguments to the callback holder. The broadcaster's
 * delayedCallLock guards the exchange of the pending call and is also taken while a call is handed
 * over.
 */
#include "scripting/api/broadcaster/DelayedFunction.h"

namespace kobu::ScriptingObjects
{

ScriptBroadcaster::DelayedFunction::DelayedFunction (ScriptBroadcaster& owner, const juce::var& function,
                                                     const juce::Array<juce::var>& argumentsToUse,
                                                     int delayMs, const juce::var& thisValue)
    : arguments (argumentsToUse),
      holder (owner.getScriptProcessor(), &owner, function, 0),
      broadcaster (&owner)
{
    holder.setHighPriority (true);

    if (auto* c = holder.getCallable(); c != nullptr && c->allowsStrongReference())
        holder.holdFunctionStrongly();

    // Any object other than the broadcaster itself becomes the function's this value.
    if (thisValue.isObject() && thisValue.getObject() != static_cast<ApiClass*> (&owner))
        holder.setThisValue (thisValue);

    holder.registerAsCallbackSource (&owner, "delayedFunction");
    // A delay of 0 or less becomes 1 ms.
    startTimer (juce::jmax (1, delayMs));
}

ScriptBroadcaster::DelayedFunction::~DelayedFunction()
{
    cancelled = true;
    stopTimer();
}

void ScriptBroadcaster::DelayedFunction::timerCallback()
{
    if (cancelled)
        return;

    if (auto* b = broadcaster.get(); b != nullptr && ! b->isBypassed())
    {
        const juce::ScopedLock sl (b->delayedCallLock);
        holder.call (arguments.begin(), arguments.size());
    }

    // A JUCE timer repeats until it is stopped, so this limits it to one call; it also ends the
    // wait when the broadcaster is gone or bypassed.
    stopTimer();
}

void ScriptBroadcaster::DelayedFunction::callWithDelay (ScriptBroadcaster& owner, int delayMs,
                                                        const juce::var& argumentArray, const juce::var& function)
{
    {
        const juce::ScopedLock sl (owner.delayedCallLock);

        if (owner.pendingDelayedCall != nullptr)
            owner.pendingDelayedCall->stopTimer();
    }

    std::unique_ptr<DelayedFunction> next;

    if (auto* a = argumentArray.getArray())
    {
        if (dynamic_cast<WeakCallbackHolder::CallableObject*> (function.getObject()) != nullptr)
            next = std::make_unique<DelayedFunction> (owner, function, *a, delayMs, juce::var());
    }
    else
    {
        owner.reportScriptFailure ("argArray must be an array");
    }

    // Declared outside the locked block, so the old call is destroyed after the lock is released.
    // A null next just clears the pending call.
    std::unique_ptr<DelayedFunction> previous;

    {
        const juce::ScopedLock sl (owner.delayedCallLock);
        previous = std::move (owner.pendingDelayedCall);
        owner.pendingDelayedCall = std::move (next);
    }
}

} // namespace kobu::ScriptingObjects
