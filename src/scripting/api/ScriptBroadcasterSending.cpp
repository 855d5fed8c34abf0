// How the broadcaster sends: at once, from an audio thread, queued, delayed or again, and
// how its targets receive the values, bypassing and errors.

#include "scripting/api/ScriptBroadcaster.h"

#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "scripting/api/broadcaster/DelayedFunction.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu::ScriptingObjects
{

//==============================================================================
juce::var ScriptBroadcaster::getArgument (const juce::var& arguments, int index)
{
    if (auto* a = arguments.getArray())
        return juce::isPositiveAndBelow (index, a->size()) ? a->getReference (index) : juce::var();

    return arguments;
}

bool ScriptBroadcaster::isChange (const juce::var& newValue, const juce::var& lastValue)
{
    // The loose comparison of values finds false, 0 and "" equal to a void value: a first
    // message of such a value would never be delivered.
    const auto isMissing = [] (const juce::var& v) { return v.isVoid() || v.isUndefined(); };

    if (isMissing (newValue) != isMissing (lastValue))
        return true;

    return newValue != lastValue;
}

bool ScriptBroadcaster::isOnAudioThread() const
{
    auto* processor = getScriptProcessor();
    auto* mc = ProcessorWithScriptingContent::getMainControllerOf (processor);
    return mc != nullptr && mc->getEngineLocks().isAudioThread (juce::Thread::getCurrentThreadId());
}

void ScriptBroadcaster::sendMessageInternal (const juce::var& arguments, bool isSync)
{
    const auto numArguments = defaultValues.size();

    if (auto* a = arguments.getArray(); a != nullptr ? a->size() != numArguments : numArguments != 1)
        reportScriptFailure ("argument amount mismatch. Expected: " + juce::String (numArguments));

    const auto sync = forceSync || isSync;

    if (sync && realtimeMode)
    {
        sendRealtime (arguments);
        return;
    }

    if (! sync && isOnAudioThread())
    {
        sendAsyncFromAudioThread (arguments);
        return;
    }

    juce::Array<juce::var> newValues;
    newValues.ensureStorageAllocated (numArguments);

    for (int i = 0; i < numArguments; ++i)
        newValues.add (getArgument (arguments, i));

    {
        // Comparing and storing is one step per sender.
        const ReadWriteSpinLock::ScopedWriteLock sl (argumentLock);

        bool changed = false;

        for (int i = 0; i < numArguments; ++i)
            changed |= isChange (newValues.getReference (i), juce::isPositiveAndBelow (i, lastValues.size()) ? lastValues.getReference (i) : juce::var());

        if (! changed && ! enableQueue && ! resendInProgress)
            return;

        lastValues.swapWith (newValues);
    }

    if (bypassed)
        return;

    if (sync)
    {
        setLastResult (dispatchToTargets (getLastValues()));
        return;
    }

    queueAsyncDelivery();
}

void ScriptBroadcaster::sendRealtime (const juce::var& arguments)
{
    // The delivery holds the write side, so that no other sender changes the values while the
    // targets read them in place. The audio thread never waits for it: a message that finds
    // another thread inside is dropped there.
    const auto state = isOnAudioThread() ? argumentLock.tryEnterWrite() : argumentLock.enterWrite();

    if (state == ReadWriteSpinLock::WriteState::failed)
        return;

    for (int i = 0; i < lastValues.size(); ++i)
        lastValues.getReference (i) = getArgument (arguments, i);

    // Under the write side no target can be added or removed: the list is walked in place.
    auto result = juce::Result::ok();

    if (! hasUndefinedValue (lastValues))
    {
        for (auto* t : targets)
        {
            result = t->callSync (lastValues);

            if (result.failed())
            {
                reportItemError (t, result.getErrorMessage());
                break;
            }
        }
    }

    setLastResult (result);

    if (state == ReadWriteSpinLock::WriteState::entered)
        argumentLock.exitWrite();
}

void ScriptBroadcaster::sendAsyncFromAudioThread (const juce::var& arguments)
{
    // Compared and stored in place: a new array would allocate here.
    if (argumentLock.tryEnterWrite() != ReadWriteSpinLock::WriteState::entered)
        return;

    bool changed = false;

    for (int i = 0; i < lastValues.size(); ++i)
    {
        auto v = getArgument (arguments, i);
        changed |= isChange (v, lastValues.getReference (i));
        lastValues.getReference (i) = std::move (v);
    }

    argumentLock.exitWrite();

    if ((! changed && ! enableQueue && ! resendInProgress) || bypassed || asyncPending.exchange (true))
        return;

    auto* processor = getScriptProcessor();
    auto* mc = ProcessorWithScriptingContent::getMainControllerOf (processor);
    auto* pool = mc != nullptr ? mc->getJavascriptThreadPoolIfExists() : nullptr;

    if (pool == nullptr)
    {
        asyncPending.store (false);
        return;
    }

    auto* token = asyncToken.get();
    token->incReferenceCount();
    const auto droppedBefore = pool->getNumDroppedAudioThreadTasks();

    pool->addTask (JavascriptThreadPool::TaskType::HiPriorityCallbackExecution, getOwnerProcessor(),
                   [token] (Processor*) -> juce::Result
    {
        const juce::ReferenceCountedObjectPtr<AsyncToken> held (token);
        token->decReferenceCountWithoutDeleting();

        auto* b = token->owner.load();

        if (b == nullptr)
            return juce::Result::fail ("dangling listener");

        b->asyncPending.store (false);
        return b->dispatchToTargets (b->getLastValues());
    });

    // A full lane dropped the task: the next send tries again.
    if (pool->getNumDroppedAudioThreadTasks() > droppedBefore)
    {
        token->decReferenceCountWithoutDeleting();
        asyncPending.store (false);
    }
}

void ScriptBroadcaster::queueAsyncDelivery()
{
    // Without the queue mode one delivery waits at a time; it sends the values current when it runs.
    if (! enableQueue && asyncPending.load())
        return;

    auto* processor = getScriptProcessor();
    auto* mc = ProcessorWithScriptingContent::getMainControllerOf (processor);
    auto* pool = mc != nullptr ? mc->getJavascriptThreadPoolIfExists() : nullptr;

    if (pool == nullptr)
        return;

    juce::WeakReference<ScriptBroadcaster> weakThis (this);
    juce::Array<juce::var> ownValues;
    const auto useOwnValues = enableQueue;

    if (useOwnValues)
        ownValues = getLastValues();
    else if (asyncPending.exchange (true))
        return;

    pool->addTask (JavascriptThreadPool::TaskType::HiPriorityCallbackExecution, getOwnerProcessor(),
                   [weakThis, ownValues, useOwnValues] (Processor*) -> juce::Result
    {
        auto* b = weakThis.get();

        if (b == nullptr)
            return juce::Result::fail ("dangling listener");

        const auto result = b->dispatchToTargets (useOwnValues ? ownValues : b->getLastValues());
        b->asyncPending.store (false);
        return result;
    });
}

bool ScriptBroadcaster::hasUndefinedValue (const juce::Array<juce::var>& values) const
{
    for (int i = 0; i < defaultValues.size(); ++i)
    {
        if (! juce::isPositiveAndBelow (i, values.size()))
            return true;

        const auto& v = values.getReference (i);

        if (v.isVoid() || v.isUndefined())
            return true;
    }

    return false;
}

juce::Result ScriptBroadcaster::dispatchToTargets (const juce::Array<juce::var>& values)
{
    juce::Array<TargetBase*> snapshot;
    juce::Array<juce::var> copy;

    {
        const ReadWriteSpinLock::ScopedReadLock sl (argumentLock);

        if (hasUndefinedValue (values))
            return juce::Result::ok();

        // The delivery walks a copy of the list; a target removed meanwhile is kept alive
        // (retired) until no delivery is inside, and is not called any more.
        snapshot.addArray (targets);
        copy = values;
        activeDeliveries.fetch_add (1);
    }

    const juce::ScopeGuard leave { [this] { activeDeliveries.fetch_sub (1); } };

    for (auto* t : snapshot)
    {
        {
            const ReadWriteSpinLock::ScopedReadLock sl (argumentLock);

            if (! targets.contains (t))
                continue;
        }

        auto r = t->callSync (copy);

        if (r.failed())
        {
            reportItemError (t, realtimeMode ? r.getErrorMessage() : getName() + ": " + r.getErrorMessage());
            return r;
        }
    }

    if (realtimeMode)
        return juce::Result::ok();

    const auto current = getLastValues();

    // By index: a source may be added while a follower runs script code (a call site).
    for (int i = 0; i < sources.size(); ++i)
        sources.getUnchecked (i)->followDeliveredValues (current);

    return juce::Result::ok();
}

void ScriptBroadcaster::retireTarget (TargetBase* removed)
{
    // Called with the write side held.
    if (activeDeliveries.load() > 0)
    {
        retiredTargets.add (removed);
        return;
    }

    retiredTargets.clear();
    delete removed;
}

void ScriptBroadcaster::resendLastMessage (const juce::var& syncSelector)
{
    bool sync = (bool) syncSelector;

    if (syncSelector.isInt() || syncSelector.isInt64() || syncSelector.isDouble())
    {
        const auto selector = (int) syncSelector;

        if (selector == KobuJavascriptEngine::SyncNotification)
            sync = true;
        else if (selector == KobuJavascriptEngine::AsyncNotification || selector == KobuJavascriptEngine::AsyncHiPriorityNotification)
            sync = false;
    }

    const auto wasResending = resendInProgress;
    resendInProgress = true;
    const juce::ScopeGuard restore { [&] { resendInProgress = wasResending; } };

    sendMessageInternal (juce::var (getLastValues()), forceSync || sync);
}

void ScriptBroadcaster::sendMessageWithDelay (const juce::var& arguments, int delayMs)
{
    if (forceSync)
    {
        sendMessageInternal (arguments, true);
        return;
    }

    pendingDelayedArgs = arguments;
    startTimer (juce::jmax (1, delayMs));
}

void ScriptBroadcaster::timerCallback()
{
    const auto args = pendingDelayedArgs;
    stopTimer();
    sendMessageInternal (args, false);
}

void ScriptBroadcaster::setBypassed (bool shouldBeBypassed, bool sendMessageIfEnabled, bool sync)
{
    if (shouldBeBypassed == bypassed)
        return;

    bypassed = shouldBeBypassed;

    if (! bypassed && sendMessageIfEnabled)
        resendLastMessage (juce::var (sync));
}

void ScriptBroadcaster::reportItemError (ItemBase* item, const juce::String& message)
{
    if (item == nullptr)
        return;

    {
        const juce::SpinLock::ScopedLockType sl (resultLock);
        lastErrorItem = item;
        lastErrorMessage = message;
    }

    errorBroadcaster.sendMessage (juce::sendNotificationAsync, item, message);
}

void ScriptBroadcaster::reportScriptFailure (const juce::String& message) const
{
    auto* processor = getScriptProcessor();
    auto* mc = ProcessorWithScriptingContent::getMainControllerOf (processor);

    if (mc != nullptr)
        mc->getConsoleHandler().addConsoleMessage (message, CodeHandler::Error, getOwnerProcessor());
}

} // namespace kobu::ScriptingObjects
