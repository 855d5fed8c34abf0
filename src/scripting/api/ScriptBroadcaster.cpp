#include "scripting/api/ScriptBroadcaster.h"

#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/processors/JavascriptProcessor.h"

namespace kobu::ScriptingObjects
{

namespace broadcasterIds
{
    const juce::Identifier id ("id");
    const juce::Identifier args ("args");
    const juce::Identifier active ("active");
    const juce::Identifier enabled ("enabled");
    const juce::Identifier text ("text");
} // namespace broadcasterIds

namespace
{
    /** The object of a method call (never null: the call node holds it). */
    ScriptBroadcaster& asBroadcaster (ApiClass* b)      { return static_cast<ScriptBroadcaster&> (*b); }
}

//==============================================================================
ScriptBroadcaster::ContextMenuListener::ContextMenuListener (WeakCallbackHolder f, int numMenuItems)
    : stateFunction (std::move (f)), numItems (juce::jmax (0, numMenuItems))
{
}

void ScriptBroadcaster::ContextMenuListener::updateItemStates()
{
    active.resize (numItems);
    enabled.resize (numItems);

    while (text.size() < numItems)
        text.add ({});

    text.removeRange (numItems, text.size());

    const juce::Identifier properties[] = { broadcasterIds::active, broadcasterIds::enabled, broadcasterIds::text };

    for (int i = 0; i < numItems; ++i)
    {
        for (int p = 0; p < 3; ++p)
        {
            juce::var state = p == 2 ? juce::var (juce::String()) : juce::var (false);
            auto* engine = stateFunction.getEngine();

            if (stateFunction.isValid() && engine != nullptr && engine->getRootObject() != nullptr)
            {
                const juce::var args[] = { properties[p].toString(), i };
                stateFunction.callSync (args, 2, &state);
            }

            if (p == 0)
                active.set (i, (bool) state);
            else if (p == 1)
                enabled.set (i, (bool) state);
            else
                text.set (i, state.toString());
        }
    }
}

//==============================================================================
ScriptBroadcaster::ScriptBroadcaster (ProcessorWithScriptingContent* processor, const juce::var& defaults)
    : ConstScriptingObject (processor, 0)
{
    auto addArgument = [this] (const juce::Identifier& argumentId, const juce::var& defaultValue)
    {
        if (argumentId.isValid())
            argumentIds.add (argumentId);

        defaultValues.add (defaultValue);
    };

    auto addArgumentsOf = [&] (const juce::var& list)
    {
        if (auto* a = list.getArray())
        {
            for (auto& element : *a)
                addArgument (juce::Identifier (element.toString()), {});
        }
        else if (auto* o = list.getDynamicObject())
        {
            for (auto& p : o->getProperties())
                addArgument (p.name, p.value);
        }
    };

    if (auto* o = defaults.getDynamicObject(); o != nullptr && o->hasProperty (broadcasterIds::id) && o->hasProperty (broadcasterIds::args))
    {
        name = o->getProperty (broadcasterIds::id).toString();
        addArgumentsOf (o->getProperty (broadcasterIds::args));
    }
    else if (defaults.isObject() || defaults.isArray())
    {
        addArgumentsOf (defaults);
    }
    else
    {
        addArgument ({}, defaults);
    }

    lastValues = defaultValues;

    registerMethod2 ("sendMessage", [] (ApiClass* b, const juce::var& values, const juce::var& isSync)
    {
        asBroadcaster (b).sendMessageInternal (values, (bool) isSync);
        return juce::var::undefined();
    });

    registerMethod1 ("sendSyncMessage", [] (ApiClass* b, const juce::var& values)
    {
        asBroadcaster (b).sendMessageInternal (values, true);
        return juce::var::undefined();
    });

    registerMethod1 ("sendAsyncMessage", [] (ApiClass* b, const juce::var& values)
    {
        asBroadcaster (b).sendMessageInternal (values, false);
        return juce::var::undefined();
    });

    registerMethod1 ("resendLastMessage", [] (ApiClass* b, const juce::var& syncSelector)
    {
        asBroadcaster (b).resendLastMessage (syncSelector);
        return juce::var::undefined();
    });

    registerMethod1 ("setBypassed", [] (ApiClass* b, const juce::var& shouldBeBypassed)
    {
        asBroadcaster (b).setBypassed ((bool) shouldBeBypassed);
        return juce::var::undefined();
    });

    registerMethod0 ("isBypassed", [] (ApiClass* b)
    {
        return juce::var (asBroadcaster (b).isBypassed());
    });

    registerMethod1 ("setEnableQueue", [] (ApiClass* b, const juce::var& shouldQueue)
    {
        asBroadcaster (b).setEnableQueue ((bool) shouldQueue);
        return juce::var::undefined();
    });

    registerMethod1 ("setRealtimeMode", [] (ApiClass* b, const juce::var& shouldBeRealtime)
    {
        asBroadcaster (b).setRealtimeMode ((bool) shouldBeRealtime);
        return juce::var::undefined();
    });

    registerMethod1 ("setForceSynchronousExecution", [] (ApiClass* b, const juce::var& shouldForce)
    {
        asBroadcaster (b).setForceSynchronousExecution ((bool) shouldForce);
        return juce::var::undefined();
    });
}

ScriptBroadcaster::~ScriptBroadcaster()
{
    attachedSources.clear();
    targets.clear();
    masterReference.clear();
}

//==============================================================================
juce::var ScriptBroadcaster::getArgument (const juce::var& arguments, int index)
{
    if (auto* a = arguments.getArray())
        return juce::isPositiveAndBelow (index, a->size()) ? a->getReference (index) : juce::var();

    return arguments;
}

void ScriptBroadcaster::sendMessageInternal (const juce::var& arguments, bool isSync)
{
    const auto numArguments = defaultValues.size();

    // Elements past the end of a short array do not exist: such a message is refused before
    // anything is stored or read.
    if (auto* a = arguments.getArray(); a != nullptr && a->size() < numArguments)
        throw juce::String ("argument amount mismatch. Expected: " + juce::String (numArguments));

    const auto sync = forceSynchronous || isSync;

    if (sync && realtimeMode)
    {
        // The whole delivery holds the write side, so a second sender waits instead of
        // writing the values while the targets read them.
        const ReadWriteSpinLock::ScopedWriteLock sl (valueLock);

        for (int i = 0; i < lastValues.size(); ++i)
            lastValues.getReference (i) = getArgument (arguments, i);

        setLastResult (sendToTargets (lastValues));
        return;
    }

    juce::Array<juce::var> newValues;
    newValues.ensureStorageAllocated (numArguments);

    for (int i = 0; i < numArguments; ++i)
        newValues.add (getArgument (arguments, i));

    {
        // Comparing and storing is one step per sender.
        const ReadWriteSpinLock::ScopedWriteLock sl (valueLock);

        bool changed = false;

        for (int i = 0; i < numArguments; ++i)
            changed |= newValues.getReference (i) != (juce::isPositiveAndBelow (i, lastValues.size()) ? lastValues.getReference (i) : juce::var());

        if (! changed && ! enableQueue && ! resending)
            return;

        lastValues.swapWith (newValues);
    }

    if (bypassed)
        return;

    if (sync)
    {
        setLastResult (sendToTargets (getLastValues()));
        return;
    }

    queueAsyncDelivery();
}

void ScriptBroadcaster::queueAsyncDelivery()
{
    // Without the queue mode one delivery waits at a time; it sends the values current when it runs.
    if (! enableQueue && asyncPending.load())
        return;

    auto* processor = getScriptProcessor();
    auto* mc = processor != nullptr ? processor->getMainControllerOfContent() : nullptr;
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

        const auto result = b->sendToTargets (useOwnValues ? ownValues : b->getLastValues());
        b->asyncPending.store (false);
        return result;
    });
}

juce::Result ScriptBroadcaster::sendToTargets (const juce::Array<juce::var>& values)
{
    {
        const ReadWriteSpinLock::ScopedReadLock sl (valueLock);

        for (int i = 0; i < defaultValues.size(); ++i)
        {
            const auto v = juce::isPositiveAndBelow (i, values.size()) ? values.getReference (i) : juce::var();

            if (v.isVoid() || v.isUndefined())
                return juce::Result::ok();
        }
    }

    if (realtimeMode)
    {
        for (auto* t : targets)
        {
            auto r = t->callSync (values);

            if (r.failed())
            {
                sendErrorMessage (t, r.getErrorMessage());
                return r;
            }
        }

        return juce::Result::ok();
    }

    for (auto* t : targets)
    {
        juce::Array<juce::var> copy;

        {
            const ReadWriteSpinLock::ScopedReadLock sl (valueLock);
            copy = values;
        }

        auto r = t->callSync (copy);

        if (r.failed())
        {
            sendErrorMessage (t, name + ": " + r.getErrorMessage());
            return r;
        }
    }

    const auto current = getLastValues();

    for (auto* s : attachedSources)
        s->followDeliveredValues (current);

    return juce::Result::ok();
}

void ScriptBroadcaster::resendLastMessage (const juce::var& syncSelector)
{
    const auto selector = (int) syncSelector;
    bool sync = (bool) syncSelector;

    if (selector == KobuJavascriptEngine::SyncNotification)
        sync = true;
    else if (selector == KobuJavascriptEngine::AsyncNotification || selector == KobuJavascriptEngine::AsyncHiPriorityNotification)
        sync = false;

    const auto wasResending = resending;
    resending = true;
    const juce::ScopeGuard restore { [&] { resending = wasResending; } };

    sendMessageInternal (juce::var (getLastValues()), forceSynchronous || sync);
}

void ScriptBroadcaster::sendErrorMessage (TargetBase* target, const juce::String& message)
{
    if (target == nullptr)
        return;

    {
        const juce::SpinLock::ScopedLockType sl (resultLock);
        lastErrorTarget = target;
        lastErrorMessage = message;
    }

    errorBroadcaster.sendMessage (juce::sendNotificationAsync, target, message);
}

//==============================================================================
void ScriptBroadcaster::addTarget (TargetBase* newTarget)
{
    if (newTarget != nullptr)
        targets.add (newTarget);
}

void ScriptBroadcaster::addSource (ListenerBase* newSource)
{
    if (newSource != nullptr)
        attachedSources.add (newSource);
}

juce::Array<juce::var> ScriptBroadcaster::getLastValues() const
{
    const ReadWriteSpinLock::ScopedReadLock sl (valueLock);
    return lastValues;
}

juce::Result ScriptBroadcaster::callSync (KobuJavascriptEngine*, const juce::var::NativeFunctionArgs& args, juce::var*)
{
    if (args.numArguments != getNumArguments())
        return juce::Result::fail (name + " - argument amount mismatch for connected callback. Expected: "
                                   + juce::String (getNumArguments()));

    try
    {
        juce::Array<juce::var> values (args.arguments, args.numArguments);
        sendMessageInternal (juce::var (values), attachedSources.isEmpty());
    }
    catch (const juce::String& message)
    {
        return juce::Result::fail (message);
    }

    return getLastResult();
}

void ScriptBroadcaster::setLastResult (const juce::Result& r)
{
    const juce::SpinLock::ScopedLockType sl (resultLock);
    lastResult = r;
}

juce::Result ScriptBroadcaster::getLastResult() const
{
    const juce::SpinLock::ScopedLockType sl (resultLock);
    return lastResult;
}

ScriptBroadcaster::TargetBase* ScriptBroadcaster::getLastErrorTarget() const
{
    const juce::SpinLock::ScopedLockType sl (resultLock);
    return lastErrorTarget;
}

juce::String ScriptBroadcaster::getLastErrorMessage() const
{
    const juce::SpinLock::ScopedLockType sl (resultLock);
    return lastErrorMessage;
}

} // namespace kobu::ScriptingObjects
