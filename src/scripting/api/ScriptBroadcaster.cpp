#include "scripting/api/ScriptBroadcaster.h"

#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "scripting/api/LambdaValueInformation.h"
#include "scripting/api/broadcaster/ComplexDataListener.h"
#include "scripting/api/broadcaster/ComponentPropertyItem.h"
#include "scripting/api/broadcaster/ComponentPropertyListener.h"
#include "scripting/api/broadcaster/ComponentRefreshItem.h"
#include "scripting/api/broadcaster/ComponentValueItem.h"
#include "scripting/api/broadcaster/ComponentValueListener.h"
#include "scripting/api/broadcaster/ComponentVisibilityListener.h"
#include "scripting/api/broadcaster/DebugableObjectListener.h"
#include "scripting/api/broadcaster/MouseEventListener.h"
#include "scripting/api/broadcaster/RadioGroupListener.h"
#include "scripting/api/broadcaster/ScriptCallListener.h"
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
#include "scripting/api/broadcaster/EqListener.h"
#include "scripting/api/broadcaster/SamplemapListener.h"
#include "scripting/api/broadcaster/ScriptTarget.h"
#include "scripting/engine/ColourValueFromVar.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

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
ScriptBroadcaster::ContextMenuListener::ContextMenuListener (WeakCallbackHolder f, int numMenuItems, const juce::var& metadataValue)
    : ListenerBase (metadataValue), numItems (juce::jmax (0, numMenuItems)), stateFunction (std::move (f))
{
}

ScriptBroadcaster::ContextMenuListener::~ContextMenuListener()
{
    // The entries of the menu go with the source (null finds them once the broadcaster is gone).
    auto* b = broadcaster.get();

    for (auto& c : components)
        if (auto* component = c.get())
            component->removeMouseListenerEntries (b);
}

void ScriptBroadcaster::ContextMenuListener::attach (ScriptBroadcaster& owner, const juce::var& componentIds, const juce::var& stateFunctionValue,
                                                     const juce::var& itemList, const juce::var& metadataValue, bool useLeftClick)
{
    if (owner.getNumArguments() != 2)
        owner.reportScriptFailure ("If you want to attach a broadcaster to context menu events, it needs to parameters (component, menuItemIndex)");

    juce::StringArray itemTexts;

    if (itemList.isString())
        itemTexts.add (itemList.toString());
    else if (auto* a = itemList.getArray())
        for (auto& element : *a)
            itemTexts.add (element.toString());

    owner.setEnableQueue (true);

    auto* source = new ContextMenuListener (WeakCallbackHolder (owner.getScriptProcessor(), &owner, stateFunctionValue, 2),
                                            itemTexts.size(), metadataValue);
    source->items = itemTexts;
    source->broadcaster = &owner;

    // The hooks show the first context menu of the broadcaster, whichever source they came with.
    auto* b = &owner;
    auto firstMenu = [b]() { return b->getFirstSourceOfType<ContextMenuListener>(); };

    auto itemsHook = [firstMenu]() -> juce::StringArray
    {
        auto* m = firstMenu();
        return m != nullptr ? m->items : juce::StringArray();
    };

    auto textHook = [firstMenu] (int i) -> juce::var
    {
        auto* m = firstMenu();

        if (m == nullptr)
            return false;

        return juce::isPositiveAndBelow (i, m->text.size()) ? juce::var (m->text[i]) : juce::var (juce::String());
    };

    auto enabledHook = [firstMenu] (int i) -> juce::var
    {
        auto* m = firstMenu();
        return m != nullptr && juce::isPositiveAndBelow (i, m->enabled.size()) && m->enabled[i];
    };

    auto activeHook = [firstMenu] (int i) -> juce::var
    {
        auto* m = firstMenu();
        return m != nullptr && juce::isPositiveAndBelow (i, m->active.size()) && m->active[i];
    };

    for (auto* c : resolveComponentList (owner.getContent(), componentIds))
    {
        source->components.add (c);
        c->removeMouseListenerEntries (&owner);
        c->addMouseListenerEntry (&owner, 1, activeHook, enabledHook, textHook, itemsHook, useLeftClick ? 16 : 32, 60);
    }

    source->refreshMenuState();
    owner.sources.add (source);
    owner.announceNewItem (source, true);
}

void ScriptBroadcaster::ContextMenuListener::refreshMenuState()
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
            juce::var state;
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
                text.set (i, state.isVoid() || state.isUndefined() ? juce::String() : state.toString());
        }
    }
}

//==============================================================================
ScriptingApi::Content* ScriptBroadcaster::getContent() const
{
    auto* processor = getScriptProcessor();
    return processor != nullptr ? processor->getScriptingContent() : nullptr;
}

ScriptingApi::Content::ScriptComponent* ScriptBroadcaster::resolveComponent (ScriptingApi::Content* content, const juce::var& value)
{
    if (value.isString())
    {
        if (content == nullptr || value.toString().isEmpty())
            return nullptr;

        const juce::Identifier name (value.toString());

        for (int i = 0; i < content->getNumComponents(); ++i)
            if (auto* c = content->getComponent (i); c != nullptr && c->getName() == name)
                return c;

        return nullptr;
    }

    if (value.isObject())
        return dynamic_cast<ScriptingApi::Content::ScriptComponent*> (value.getObject());

    return nullptr;
}

juce::Array<ScriptingApi::Content::ScriptComponent*> ScriptBroadcaster::resolveComponentList (ScriptingApi::Content* content, const juce::var& ids)
{
    juce::Array<ScriptingApi::Content::ScriptComponent*> list;

    auto addOne = [&] (const juce::var& v)
    {
        if (auto* c = resolveComponent (content, v))
            list.add (c);
    };

    if (auto* a = ids.getArray())
        for (auto& element : *a)
            addOne (element);
    else
        addOne (ids);

    return list;
}

juce::Array<juce::Identifier> ScriptBroadcaster::toIdentifierList (const juce::var& value)
{
    juce::Array<juce::Identifier> ids;

    auto addOne = [&ids] (const juce::var& v)
    {
        if (v.toString().isNotEmpty())
            ids.add (juce::Identifier (v.toString()));
    };

    if (auto* a = value.getArray())
        for (auto& element : *a)
            addOne (element);
    else
        addOne (value);

    return ids;
}

juce::var ScriptBroadcaster::toVarArray (const juce::Array<juce::Identifier>& ids)
{
    juce::Array<juce::var> list;

    for (auto& id : ids)
        list.add (id.toString());

    return juce::var (list);
}

bool ScriptBroadcaster::addLocationForFunctionCall (const juce::Identifier& memberId, const juce::String& file, int charPosition)
{
    if (memberId != broadcasterIds::sendMessage && ! argumentIds.contains (memberId))
        return false;

    // The list of sources is the script thread's; an audio-thread call site shows up once the
    // script runs that line elsewhere.
    if (isOnAudioThread())
        return false;

    auto* processor = dynamic_cast<Processor*> (getScriptProcessor());

    if (auto* existing = getFirstSourceOfType<ScriptCallListener>())
        return existing->addCallSite (processor, memberId, file, charPosition);

    auto* source = new ScriptCallListener();
    source->addCallSite (processor, memberId, file, charPosition);
    sources.add (source);
    announceNewItem (source, true);
    return true;
}

bool ScriptBroadcaster::hasSourcesThatSend() const
{
    for (auto* s : sources)
        if (dynamic_cast<ScriptCallListener*> (s) == nullptr)
            return true;

    return false;
}

void ScriptBroadcaster::addAsSource (DebugableObjectBase* owner, const juce::Identifier& callbackId)
{
    auto* source = new DebugableObjectListener (*this, owner, callbackId);
    sources.add (source);
    announceNewItem (source, true);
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
    asyncToken = new AsyncToken();
    asyncToken->owner = this;
    registerScriptMethods();
}

ScriptBroadcaster::~ScriptBroadcaster()
{
    asyncToken->owner = nullptr;
    stopTimer();
    sources.clear();
    targets.clear();
    retiredTargets.clear();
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
    auto* mc = processor != nullptr ? processor->getMainControllerOfContent() : nullptr;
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

    if (! hasSourcesThatSend() || bypassed)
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

    for (int i = 0; i < sources.size(); ++i)
    {
        const auto r = sources.getUnchecked (i)->sendStateToTarget (target);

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

    if (activeDeliveries.load() == 0)
        retiredTargets.clear();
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
            const ReadWriteSpinLock::ScopedWriteLock sl (argumentLock);
            retireTarget (targets.removeAndReturn (i));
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
    // A radio group takes every value call: a button switched on sends its position.
    if (auto* group = getFirstSourceOfType<RadioGroupListener>())
    {
        if (args.numArguments == 2 && (bool) args.arguments[1])
        {
            const auto position = group->indexOf (dynamic_cast<ScriptingApi::Content::ScriptComponent*> (args.arguments[0].getObject()));

            if (position >= 0)
                sendMessageInternal (juce::var (juce::Array<juce::var> { position }), false);
        }

        return getLastResult();
    }

    if (args.numArguments != getNumArguments())
        return juce::Result::fail (getName() + " - argument amount mismatch for connected callback. Expected: "
                                   + juce::String (getNumArguments()));

    try
    {
        juce::Array<juce::var> values (args.arguments, args.numArguments);
        sendMessageInternal (juce::var (values), ! hasSourcesThatSend());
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
            const ReadWriteSpinLock::ScopedWriteLock sl (bc.argumentLock);
            bc.retireTarget (bc.targets.removeAndReturn (bc.targets.size() - 1));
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

    registerMethod3 ("attachToEqEvents", [] (ApiClass* b, const juce::var& moduleIds, const juce::var& eventTypes, const juce::var& m)
    {
        EqListener::attach (asBroadcaster (b), moduleIds, eventTypes, m);
        return juce::var::undefined();
    });

    registerMethod3 ("attachToSampleMap", [] (ApiClass* b, const juce::var& samplerIds, const juce::var& eventTypes, const juce::var& m)
    {
        SamplemapListener::attach (asBroadcaster (b), samplerIds, eventTypes, m);
        return juce::var::undefined();
    });

    registerMethod4 ("attachToComplexData", [] (ApiClass* b, const juce::var& typeAndEvent, const juce::var& moduleIds, const juce::var& indexes, const juce::var& m)
    {
        ComplexDataListener::attach (asBroadcaster (b), typeAndEvent, moduleIds, indexes, m);
        return juce::var::undefined();
    });

    registerMethod4 ("addComponentPropertyListener", [] (ApiClass* b, const juce::var& componentIds, const juce::var& propertyIds, const juce::var& m, const juce::var& f)
    {
        return juce::var (ComponentPropertyItem::add (asBroadcaster (b), componentIds, propertyIds, m, f));
    });

    registerMethod3 ("addComponentValueListener", [] (ApiClass* b, const juce::var& componentIds, const juce::var& m, const juce::var& f)
    {
        return juce::var (ComponentValueItem::add (asBroadcaster (b), componentIds, m, f));
    });

    registerMethod3 ("addComponentRefreshListener", [] (ApiClass* b, const juce::var& componentIds, const juce::var& mode, const juce::var& m)
    {
        return juce::var (ComponentRefreshItem::add (asBroadcaster (b), componentIds, mode, m));
    });

    registerMethod3 ("attachToComponentProperties", [] (ApiClass* b, const juce::var& componentIds, const juce::var& propertyIds, const juce::var& m)
    {
        ComponentPropertyListener::attach (asBroadcaster (b), componentIds, propertyIds, m);
        return juce::var::undefined();
    });

    registerMethod2 ("attachToComponentVisibility", [] (ApiClass* b, const juce::var& componentIds, const juce::var& m)
    {
        ComponentVisibilityListener::attach (asBroadcaster (b), componentIds, m);
        return juce::var::undefined();
    });

    registerMethod2 ("attachToComponentValue", [] (ApiClass* b, const juce::var& componentIds, const juce::var& m)
    {
        ComponentValueListener::attach (asBroadcaster (b), componentIds, m);
        return juce::var::undefined();
    });

    registerMethod2 ("attachToRadioGroup", [] (ApiClass* b, const juce::var& radioGroup, const juce::var& m)
    {
        RadioGroupListener::attach (asBroadcaster (b), radioGroup, m);
        return juce::var::undefined();
    });

    registerMethod3 ("attachToComponentMouseEvents", [] (ApiClass* b, const juce::var& componentIds, const juce::var& level, const juce::var& m)
    {
        MouseEventListener::attach (asBroadcaster (b), componentIds, level, m);
        return juce::var::undefined();
    });

    registerMethod5 ("attachToContextMenu", [] (ApiClass* b, const juce::var& componentIds, const juce::var& stateFunction, const juce::var& items, const juce::var& m, const juce::var& leftClick)
    {
        ContextMenuListener::attach (asBroadcaster (b), componentIds, stateFunction, items, m, (bool) leftClick);
        return juce::var::undefined();
    });

    registerMethod0 ("refreshContextMenuState", [] (ApiClass* b)
    {
        for (auto* s : asBroadcaster (b).sources)
            if (auto* menu = dynamic_cast<ContextMenuListener*> (s))
                menu->refreshMenuState();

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
