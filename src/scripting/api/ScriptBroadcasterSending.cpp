// How the broadcaster sends: at once, from an audio thread, queued, delayed or again, and
// how its targets receive the values, bypassing and errors.

#include "scripting/api/ScriptBroadcaster.h"

#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "scripting/api/broadcaster/AudioThreadValues.h"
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

    // An array must hold one value per argument, and a single value is the message of a
    // broadcaster with one argument. Any other message is reported and still goes on: a
    // single value then stands for every argument, and a short array leaves void ones.
    const auto* a = arguments.getArray();

    if (a != nullptr ? a->size() != numArguments : numArguments != 1)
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

    bool onlyTakenValuesToDeliver = false;

    {
        // Comparing and storing is one step per sender; what the audio thread sent before
        // comes first.
        const ReadWriteSpinLock::ScopedWriteLock sl (argumentLock);
        takeAudioThreadValues (true);

        bool changed = false;

        for (int i = 0; i < numArguments; ++i)
            changed |= isChange (newValues.getReference (i), juce::isPositiveAndBelow (i, lastValues.size()) ? lastValues.getReference (i) : juce::var());

        if (! changed && ! enableQueue && ! resendInProgress)
        {
            // Nothing of this message to deliver. Values that the audio thread sent and that
            // were taken just now are delivered all the same: by the delivery that their send
            // queued, or, where the pool dropped that, by one queued below.
            if (! undeliveredChange || bypassed)
                return;

            onlyTakenValuesToDeliver = true;
        }
        else
        {
            lastValues.swapWith (newValues);
            audioThreadValues->noteOtherWrite();

            // A synchronous delivery follows at once; an asynchronous one is queued, or waits
            // already (perhaps one that the audio thread queued, which delivers only a change).
            if (! bypassed)
                undeliveredChange = ! sync;
        }
    }

    if (bypassed)
        return;

    if (onlyTakenValuesToDeliver)
    {
        // The delivery that an audio-thread send queues: it delivers what is owed, once, also
        // when another one that waits already has delivered it.
        queueDeliveryOfAudioThreadValues();
        return;
    }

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
    // another thread inside waits in the slot of the audio thread's values, for a delivery on
    // the script thread after that thread.
    const auto onAudioThread = isOnAudioThread();
    const auto state = onAudioThread ? argumentLock.tryEnterWrite() : argumentLock.enterWrite();

    if (state == ReadWriteSpinLock::WriteState::failed)
    {
        if (audioThreadValues->publish (arguments, true))
            queueAudioThreadDelivery();

        return;
    }

    // Values that waited in the slot are older: this message replaces them.
    takeAudioThreadValues (! onAudioThread);

    for (int i = 0; i < lastValues.size(); ++i)
        lastValues.getReference (i) = getArgument (arguments, i);

    audioThreadValues->noteOtherWrite();
    undeliveredChange = false;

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

void ScriptBroadcaster::sendAsyncFromAudioThread (const juce::var& arguments) KOBU_NONBLOCKING
{
    // No lock and no new array here: the values wait in the slot for the delivery, which
    // compares them with the last values where the audio thread could not. With the queue on
    // each message waits as one of its own, to be delivered as one.
    const auto kept = enableQueue ? audioThreadValues->publishQueued (arguments)
                                  : audioThreadValues->publish (arguments, resendInProgress);

    if (kept)
        queueAudioThreadDelivery();
}

void ScriptBroadcaster::queueAudioThreadDelivery() KOBU_NONBLOCKING
{
    queueDeliveryOfAudioThreadValues();
}

void ScriptBroadcaster::queueDeliveryOfAudioThreadValues()
{
    // A delivery that waits takes these values too. A bypassed broadcaster queues one as well:
    // it takes the values into the last ones and delivers nothing.
    if (asyncPending.exchange (true))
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

    const auto queued = pool->addTask (JavascriptThreadPool::TaskType::HiPriorityCallbackExecution, getOwnerProcessor(),
                                       [token] (Processor*) -> juce::Result
    {
        const juce::ReferenceCountedObjectPtr<AsyncToken> held (token);
        token->decReferenceCountWithoutDeleting();

        auto* b = token->owner.load();

        if (b == nullptr)
            return juce::Result::fail ("dangling listener");

        return b->deliverNewestValues (false);
    });

    // The pool dropped the task (a full lane, a pool that sleeps at a breakpoint): the values
    // stay in the slot, and the token waits in the pool, which tries again in its next full
    // pass (and again after that while it drops the task), so that they are delivered without
    // another send. A send or another writer before then takes them as usual; the delivery
    // of the try then finds nothing owed and delivers nothing.
    if (! queued)
    {
        token->decReferenceCountWithoutDeleting();
        asyncPending.store (false);
        pool->addRetryOfDroppedTask (token);
    }
}

void ScriptBroadcaster::takeAudioThreadValues (bool mayAllocate)
{
    if (audioThreadValues->takeInto (lastValues, mayAllocate))
        undeliveredChange = true;
}

juce::Result ScriptBroadcaster::deliverNewestValues (bool always)
{
    // Cleared before the values are taken: a send from here on queues a delivery of its own,
    // so that none waits without one.
    asyncPending.store (false);

    // The deliveries in the order the messages were sent.
    juce::Array<juce::Array<juce::var>> deliveries;

    {
        const ReadWriteSpinLock::ScopedWriteLock sl (argumentLock);

        // The merged values of the slot first, then the messages that the audio thread sent one
        // by one (each as it was sent), placed by their numbers. In this order nothing that the
        // audio thread sends meanwhile can come before what is taken here: a message that
        // misses the queue taken here is newer than all of it.
        bool tookMerged = false;
        juce::uint64 mergedNumber = 0;
        const auto hadOwed = undeliveredChange;
        const auto mergedToDeliver = audioThreadValues->takeInto (lastValues, true, tookMerged, mergedNumber);
        const auto mergedValues = lastValues;

        bool newestQueuedIsCurrent = false;
        juce::Array<juce::uint64> numbers;
        auto queuedMessages = audioThreadValues->takeQueued (newestQueuedIsCurrent, numbers);

        // A change owed from before that queued messages came after is superseded by them.
        const auto owed = hadOwed && queuedMessages.isEmpty();
        undeliveredChange = false;

        // The newest of all becomes the last values, unless another thread wrote them since.
        if (newestQueuedIsCurrent && (! tookMerged || numbers.getLast() > mergedNumber))
            for (int i = 0; i < juce::jmin (lastValues.size(), queuedMessages.getLast().size()); ++i)
                lastValues.getReference (i) = queuedMessages.getLast().getReference (i);

        // Realtime mode delivers without a bypass test, as its sends in place do.
        const auto delivers = realtimeMode || ! bypassed;
        const auto deliverMerged = always || (delivers && (owed || (mergedToDeliver && (tookMerged || queuedMessages.isEmpty()))));

        int next = 0;

        if (delivers)
            for (; next < queuedMessages.size() && (! tookMerged || numbers[next] < mergedNumber); ++next)
                deliveries.add (queuedMessages.getReference (next));

        if (deliverMerged)
            deliveries.add (mergedValues);

        if (delivers)
            for (; next < queuedMessages.size(); ++next)
                deliveries.add (queuedMessages.getReference (next));

        // In realtime mode under the write side, as the audio thread delivers: never beside
        // it, and so in the order of the messages.
        if (realtimeMode)
        {
            auto result = juce::Result::ok();

            for (const auto& d : deliveries)
                if (auto r = dispatchToTargets (d); r.failed())
                    result = r;

            return result;
        }
    }

    auto result = juce::Result::ok();

    for (const auto& d : deliveries)
        if (auto r = dispatchToTargets (d); r.failed())
            result = r;

    return result;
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

    const auto queued = pool->addTask (JavascriptThreadPool::TaskType::HiPriorityCallbackExecution, getOwnerProcessor(),
                                       [weakThis, ownValues, useOwnValues] (Processor*) -> juce::Result
    {
        auto* b = weakThis.get();

        if (b == nullptr)
            return juce::Result::fail ("dangling listener");

        return useOwnValues ? b->dispatchToTargets (ownValues) : b->deliverNewestValues (true);
    });

    // A dropped task leaves no delivery waiting: the next send queues one again.
    if (! queued && ! useOwnValues)
        asyncPending.store (false);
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
