#include "scripting/api/ScriptBroadcaster.h"

#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "scripting/api/LambdaValueInformation.h"
#include "scripting/api/broadcaster/ComplexDataListener.h"
#include "scripting/api/broadcaster/DelayedFunction.h"
#include "scripting/api/broadcaster/DelayedItem.h"
#include "scripting/api/broadcaster/InterfaceSizeListener.h"
#include "scripting/api/broadcaster/ModuleParameterListener.h"
#include "scripting/api/broadcaster/ModuleParameterSyncer.h"
#include "scripting/api/broadcaster/NonRealtimeSource.h"
#include "scripting/api/broadcaster/OtherBroadcasterListener.h"
#include "scripting/api/broadcaster/OtherBroadcasterTarget.h"
#include "scripting/api/broadcaster/ProcessingSpecSource.h"
#include "scripting/api/broadcaster/RoutingMatrixListener.h"
#include "scripting/api/broadcaster/ScriptTarget.h"
#include "scripting/engine/ColourValueFromVar.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/processors/JavascriptProcessor.h"

#include <juce_graphics/juce_graphics.h>

namespace kobu::ScriptingObjects
{

namespace broadcasterIds
{
    const juce::Identifier id ("id");
    const juce::Identifier args ("args");
    const juce::Identifier active ("active");
    const juce::Identifier enabled ("enabled");
    const juce::Identifier text ("text");
    const juce::Identifier comment ("comment");
    const juce::Identifier colour ("colour");
    const juce::Identifier priority ("priority");
    const juce::Identifier tags ("tags");
    const juce::Identifier visible ("visible");
    const juce::Identifier sendMessage ("sendMessage");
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
juce::int64 ScriptBroadcaster::Metadata::hashOf (const juce::String& text) noexcept
{
    return text.hashCode64();
}

ScriptBroadcaster::Metadata::Metadata (const juce::var& value, bool validate)
{
    if (value.isString())
    {
        colour = juce::Colour (0xFF808080);
        const auto text = value.toString();

        if (text.isEmpty())
        {
            if (validate)
                result = juce::Result::fail ("metadata string must not be empty");

            return;
        }

        id = juce::Identifier (text);
        hash = hashOf (text);
        return;
    }

    if (validate)
    {
        if (value.getDynamicObject() == nullptr)
            result = juce::Result::fail ("metadata must be a JSON object with `id`, [`commment` and `colour`]");
        else if (value[broadcasterIds::id].toString().isEmpty())
            result = juce::Result::fail ("metadata must have at least a id property");
    }

    priority = (int) value[broadcasterIds::priority];
    comment = value[broadcasterIds::comment].toString();

    if (auto* tagList = value[broadcasterIds::tags].getArray())
        for (auto& t : *tagList)
            if (t.toString().isNotEmpty())
                tags.add (juce::Identifier (t.toString()));

    const auto idText = value[broadcasterIds::id].toString();

    if (idText.isNotEmpty())
        id = juce::Identifier (idText);

    visible = value.hasProperty (broadcasterIds::visible) ? (bool) value[broadcasterIds::visible] : true;
    hash = hashOf (idText);

    if (! value.hasProperty (broadcasterIds::colour))
        colour = juce::Colour (0xFFD3D3D3);
    else if ((int) value[broadcasterIds::colour] == -1)
        colour = juce::Colour ((juce::uint32) hash).withBrightness (0.7f).withSaturation (0.6f);
    else
        colour = juce::Colour (getColourValueFromVar (value[broadcasterIds::colour]));
}

//==============================================================================
ScriptBroadcaster::TargetBase::TargetBase (const juce::var& object, const juce::var& function, const juce::var& metadataValue)
    : ItemBase (Metadata (metadataValue, true)), obj (object)
{
    if (auto* d = dynamic_cast<DebugableObjectBase*> (function.getObject()))
        location = d->getLocation();
}

juce::Array<juce::var> ScriptBroadcaster::TargetBase::createChildArray() const
{
    if (auto* a = obj.getArray())
        return *a;

    return { obj };
}

//==============================================================================
ScriptBroadcaster::ScriptBroadcaster (ProcessorWithScriptingContent* processor, const juce::var& defaults)
    : ConstScriptingObject (processor, 0)
{
    auto addArgument = [this] (const juce::String& argumentName, const juce::var& defaultValue)
    {
        if (argumentName.isNotEmpty())
            argumentIds.add (juce::Identifier (argumentName));

        defaultValues.add (defaultValue);
    };

    auto addArgumentsOf = [&] (const juce::var& list)
    {
        if (auto* a = list.getArray())
        {
            for (auto& element : *a)
                addArgument (element.toString(), {});
        }
        else if (auto* o = list.getDynamicObject())
        {
            for (auto& p : o->getProperties())
                addArgument (p.name.toString(), p.value);
        }
    };

    if (auto* o = defaults.getDynamicObject(); o != nullptr && o->hasProperty (broadcasterIds::id) && o->hasProperty (broadcasterIds::args))
    {
        metadata = Metadata (defaults, true);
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
    registerScriptMethods();
}

ScriptBroadcaster::~ScriptBroadcaster()
{
    stopTimer();
    sources.clear();
    targets.clear();
    masterReference.clear();

    std::unique_ptr<DelayedFunction> pending;

    {
        const juce::ScopedLock sl (delayedCallLock);
        pending = std::move (pendingDelayedCall);
    }
}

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
    auto* mc = processor != nullptr ? processor->getMainControllerOfContent() : nullptr;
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

    setLastResult (dispatchToTargets (lastValues));

    if (state == ReadWriteSpinLock::WriteState::entered)
        argumentLock.exitWrite();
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

        const auto result = b->dispatchToTargets (useOwnValues ? ownValues : b->getLastValues());
        b->asyncPending.store (false);
        return result;
    });
}

juce::Result ScriptBroadcaster::dispatchToTargets (const juce::Array<juce::var>& values)
{
    {
        const ReadWriteSpinLock::ScopedReadLock sl (argumentLock);

        for (int i = 0; i < defaultValues.size(); ++i)
        {
            if (! juce::isPositiveAndBelow (i, values.size()))
                return juce::Result::ok();

            const auto& v = values.getReference (i);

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
                reportItemError (t, r.getErrorMessage());
                return r;
            }
        }

        return juce::Result::ok();
    }

    for (int i = 0; i < targets.size(); ++i)
    {
        auto* t = targets.getUnchecked (i);
        juce::Array<juce::var> copy;

        {
            const ReadWriteSpinLock::ScopedReadLock sl (argumentLock);
            copy = values;
        }

        auto r = t->callSync (copy);

        if (r.failed())
        {
            reportItemError (t, getName() + ": " + r.getErrorMessage());
            return r;
        }
    }

    const auto current = getLastValues();

    for (auto* s : sources)
        s->followDeliveredValues (current);

    return juce::Result::ok();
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
    auto* mc = processor != nullptr ? processor->getMainControllerOfContent() : nullptr;

    if (mc != nullptr)
        mc->getConsoleHandler().addConsoleMessage (message, CodeHandler::Error, getOwnerProcessor());
}

//==============================================================================
void ScriptBroadcaster::announceNewItem (ItemBase* item, bool isSource)
{
    if (item == nullptr)
        return;

    if (item->metadata.result.failed())
        reportItemError (item, item->metadata.result.getErrorMessage());

    if (bypassed || ! isSource)
        return;

    auto* source = static_cast<ListenerBase*> (item);

    for (int i = 0; i < source->getNumInitialMessages(); ++i)
    {
        auto values = source->getInitialMessageArgs (i);

        {
            const ReadWriteSpinLock::ScopedWriteLock sl (argumentLock);
            lastValues = values;
        }

        for (auto* t : targets)
            t->callSync (values);
    }
}

void ScriptBroadcaster::sendCurrentStateToTarget (TargetBase* target)
{
    if (target == nullptr)
        return;

    announceNewItem (target, false);

    if (sources.isEmpty() || bypassed)
    {
        const auto values = getLastValues();

        bool anyUndefined = false;

        for (auto& v : values)
            anyUndefined |= v.isVoid() || v.isUndefined();

        if (! values.isEmpty() && anyUndefined && ! sendForUndefinedArgs)
            return;

        if (bypassed)
            return;

        const auto r = target->callSync (values);

        if (r.failed())
            reportItemError (target, r.getErrorMessage());

        return;
    }

    for (auto* s : sources)
    {
        const auto r = s->sendStateToTarget (target);

        if (r.failed())
            reportItemError (target, r.getErrorMessage());
    }
}

void ScriptBroadcaster::addTarget (TargetBase* newTarget)
{
    if (newTarget == nullptr)
        return;

    // Descending priority; a target goes after those of the same priority. The realtime
    // delivery walks the list under the write side, so the list changes under it too.
    int index = 0;

    while (index < targets.size() && targets.getUnchecked (index)->metadata.priority >= newTarget->metadata.priority)
        ++index;

    const ReadWriteSpinLock::ScopedWriteLock sl (argumentLock);
    targets.insert (index, newTarget);
}

void ScriptBroadcaster::addTargetWithState (TargetBase* newTarget)
{
    std::unique_ptr<TargetBase> owned (newTarget);
    sendCurrentStateToTarget (newTarget);
    addTarget (owned.release());
}

void ScriptBroadcaster::addSource (ListenerBase* newSource)
{
    if (newSource == nullptr)
        return;

    sources.add (newSource);
    announceNewItem (newSource, true);
}

bool ScriptBroadcaster::removeTarget (const juce::var& metadataValue)
{
    for (int i = 0; i < targets.size(); ++i)
    {
        if (targets.getUnchecked (i)->matchesMetadata (metadataValue))
        {
            std::unique_ptr<TargetBase> removed;

            {
                const ReadWriteSpinLock::ScopedWriteLock sl (argumentLock);
                removed.reset (targets.removeAndReturn (i));
            }

            return true;
        }
    }

    return false;
}

bool ScriptBroadcaster::removeSource (const juce::var& metadataValue)
{
    for (int i = 0; i < sources.size(); ++i)
    {
        if (sources.getUnchecked (i)->matchesMetadata (metadataValue))
        {
            sources.remove (i);
            return true;
        }
    }

    return false;
}

//==============================================================================
juce::Array<juce::var> ScriptBroadcaster::getLastValues() const
{
    const ReadWriteSpinLock::ScopedReadLock sl (argumentLock);
    return lastValues;
}

juce::var ScriptBroadcaster::getDotProperty (const juce::Identifier& argumentId) const
{
    const auto index = argumentIds.indexOf (argumentId);

    if (index < 0)
    {
        reportScriptFailure ("This broadcaster doesn't have a " + argumentId.toString() + " property");
        return {};
    }

    const ReadWriteSpinLock::ScopedReadLock sl (argumentLock);
    return lastValues[index];
}

bool ScriptBroadcaster::assignDotProperty (const juce::Identifier& argumentId, const juce::var& newValue)
{
    const auto index = argumentIds.indexOf (argumentId);

    if (index < 0)
    {
        reportScriptFailure ("This broadcaster doesn't have a " + argumentId.toString() + " property");
        return false;
    }

    {
        const ReadWriteSpinLock::ScopedWriteLock sl (argumentLock);

        if (index < lastValues.size() && ! isChange (newValue, lastValues.getReference (index)) && ! enableQueue)
            return true;

        while (lastValues.size() < index)
            lastValues.add ({});

        if (index < lastValues.size())
            lastValues.set (index, newValue);
        else
            lastValues.add (newValue);
    }

    setLastResult (dispatchToTargets (getLastValues()));
    return true;
}

juce::ReferenceCountedObjectPtr<DebugInformationBase> ScriptBroadcaster::getChildElement (int index)
{
    const auto name = juce::isPositiveAndBelow (index, argumentIds.size()) ? argumentIds[index].toString()
                                                                          : "arg" + juce::String (index);

    juce::WeakReference<ScriptBroadcaster> weakThis (this);

    auto valueFunction = [weakThis, index]() -> juce::var
    {
        if (auto* b = weakThis.get())
        {
            const ReadWriteSpinLock::ScopedReadLock sl (b->argumentLock);
            return b->lastValues[index];
        }

        return {};
    };

    return new LambdaValueInformation (valueFunction, juce::Identifier ("%PARENT%." + name), {}, getTypeNumber(), getLocation());
}

juce::Result ScriptBroadcaster::callSync (KobuJavascriptEngine*, const juce::var::NativeFunctionArgs& args, juce::var*)
{
    if (args.numArguments != getNumArguments())
        return juce::Result::fail (getName() + " - argument amount mismatch for connected callback. Expected: "
                                   + juce::String (getNumArguments()));

    try
    {
        juce::Array<juce::var> values (args.arguments, args.numArguments);
        sendMessageInternal (juce::var (values), sources.isEmpty());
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

ScriptBroadcaster::ItemBase* ScriptBroadcaster::getLastErrorItem() const
{
    const juce::SpinLock::ScopedLockType sl (resultLock);
    return lastErrorItem;
}

juce::String ScriptBroadcaster::getLastErrorMessage() const
{
    const juce::SpinLock::ScopedLockType sl (resultLock);
    return lastErrorMessage;
}

//==============================================================================
void ScriptBroadcaster::registerScriptMethods()
{
    registerMethod3 ("addListener", [] (ApiClass* b, const juce::var& object, const juce::var& m, const juce::var& f)
    {
        return juce::var (ScriptTarget::add (asBroadcaster (b), object, m, f));
    });

    registerMethod4 ("addDelayedListener", [] (ApiClass* b, const juce::var& delay, const juce::var& object, const juce::var& m, const juce::var& f)
    {
        return juce::var (DelayedItem::add (asBroadcaster (b), (int) delay, object, m, f));
    });

    registerMethod3 ("addModuleParameterSyncer", [] (ApiClass* b, const juce::var& moduleId, const juce::var& parameter, const juce::var& m)
    {
        return juce::var (ModuleParameterSyncer::add (asBroadcaster (b), moduleId.toString(), parameter, m));
    });

    registerMethod1 ("removeListener", [] (ApiClass* b, const juce::var& m)
    {
        return juce::var (asBroadcaster (b).removeTarget (m));
    });

    registerMethod1 ("removeSource", [] (ApiClass* b, const juce::var& m)
    {
        return juce::var (asBroadcaster (b).removeSource (m));
    });

    registerMethod0 ("removeAllListeners", [] (ApiClass* b)
    {
        auto& bc = asBroadcaster (b);

        while (bc.getNumTargets() > 0)
        {
            std::unique_ptr<TargetBase> removed;
            const ReadWriteSpinLock::ScopedWriteLock sl (bc.argumentLock);
            removed.reset (bc.targets.removeAndReturn (bc.targets.size() - 1));
        }

        return juce::var::undefined();
    });

    registerMethod0 ("removeAllSources", [] (ApiClass* b)
    {
        asBroadcaster (b).sources.clear();
        return juce::var::undefined();
    });

    registerMethod0 ("reset", [] (ApiClass* b)
    {
        auto& bc = asBroadcaster (b);
        bc.dispatchToTargets (bc.defaultValues);
        return juce::var::undefined();
    });

    registerMethod2 ("sendMessage", [] (ApiClass* b, const juce::var& values, const juce::var& isSync)
    {
        asBroadcaster (b).sendMessageInternal (values, (bool) isSync);
        return juce::var::undefined();
    });

    registerMethod2 ("sendMessageWithDelay", [] (ApiClass* b, const juce::var& values, const juce::var& delay)
    {
        asBroadcaster (b).sendMessageWithDelay (values, (int) delay);
        return juce::var::undefined();
    });

    registerMethod1 ("sendAsyncMessage", [] (ApiClass* b, const juce::var& values)
    {
        asBroadcaster (b).sendMessageInternal (values, false);
        return juce::var::undefined();
    });

    registerMethod1 ("sendSyncMessage", [] (ApiClass* b, const juce::var& values)
    {
        asBroadcaster (b).sendMessageInternal (values, true);
        return juce::var::undefined();
    });

    registerMethod2 ("attachToRoutingMatrix", [] (ApiClass* b, const juce::var& moduleIds, const juce::var& m)
    {
        RoutingMatrixListener::attach (asBroadcaster (b), moduleIds, m);
        return juce::var::undefined();
    });

    registerMethod4 ("attachToComplexData", [] (ApiClass* b, const juce::var& typeAndEvent, const juce::var& moduleIds, const juce::var& indexes, const juce::var& m)
    {
        ComplexDataListener::attach (asBroadcaster (b), typeAndEvent, moduleIds, indexes, m);
        return juce::var::undefined();
    });

    registerMethod1 ("attachToInterfaceSize", [] (ApiClass* b, const juce::var& m)
    {
        InterfaceSizeListener::attach (asBroadcaster (b), m);
        return juce::var::undefined();
    });

    registerMethod3 ("attachToModuleParameter", [] (ApiClass* b, const juce::var& moduleIds, const juce::var& parameterIds, const juce::var& m)
    {
        ModuleParameterListener::attach (asBroadcaster (b), moduleIds, parameterIds, m);
        return juce::var::undefined();
    });

    registerMethod1 ("attachToNonRealtimeChange", [] (ApiClass* b, const juce::var& m)
    {
        NonRealtimeSource::attach (asBroadcaster (b), m);
        return juce::var::undefined();
    });

    registerMethod4 ("attachToOtherBroadcaster", [] (ApiClass* b, const juce::var& others, const juce::var& transform, const juce::var& sync, const juce::var& m)
    {
        OtherBroadcasterListener::attach (asBroadcaster (b), others, transform, (bool) sync, m);
        return juce::var::undefined();
    });

    registerMethod1 ("attachToProcessingSpecs", [] (ApiClass* b, const juce::var& m)
    {
        ProcessingSpecSource::attach (asBroadcaster (b), m);
        return juce::var::undefined();
    });

    registerMethod3 ("callWithDelay", [] (ApiClass* b, const juce::var& delay, const juce::var& argArray, const juce::var& f)
    {
        DelayedFunction::callWithDelay (asBroadcaster (b), (int) delay, argArray, f);
        return juce::var::undefined();
    });

    registerMethod1 ("setReplaceThisReference", [] (ApiClass* b, const juce::var& shouldReplace)
    {
        asBroadcaster (b).replaceThisReference = (bool) shouldReplace;
        return juce::var::undefined();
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

    registerMethod1 ("resendLastMessage", [] (ApiClass* b, const juce::var& syncSelector)
    {
        asBroadcaster (b).resendLastMessage (syncSelector);
        return juce::var::undefined();
    });

    registerMethod3 ("setBypassed", [] (ApiClass* b, const juce::var& shouldBeBypassed, const juce::var& resend, const juce::var& sync)
    {
        asBroadcaster (b).setBypassed ((bool) shouldBeBypassed, (bool) resend, (bool) sync);
        return juce::var::undefined();
    });

    registerMethod0 ("isBypassed", [] (ApiClass* b)
    {
        return juce::var (asBroadcaster (b).isBypassed());
    });

    registerMethod1 ("setSendMessageForUndefinedArgs", [] (ApiClass* b, const juce::var& shouldSend)
    {
        asBroadcaster (b).sendForUndefinedArgs = (bool) shouldSend;
        return juce::var::undefined();
    });

    registerMethod1 ("setForceSynchronousExecution", [] (ApiClass* b, const juce::var& shouldForce)
    {
        asBroadcaster (b).setForceSynchronousExecution ((bool) shouldForce);
        return juce::var::undefined();
    });
}

} // namespace kobu::ScriptingObjects
