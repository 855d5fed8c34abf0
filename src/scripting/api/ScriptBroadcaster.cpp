// The broadcaster's construction, its metadata, the menus it adds to components, its targets
// and sources and what it shows of itself. It sends in ScriptBroadcasterSending.cpp and
// registers its script methods in ScriptBroadcasterMethods.cpp.

#include "scripting/api/ScriptBroadcaster.h"

#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "scripting/api/LambdaValueInformation.h"
#include "scripting/api/broadcaster/AudioThreadValues.h"
#include "scripting/api/broadcaster/DebugableObjectListener.h"
#include "scripting/api/broadcaster/RadioGroupListener.h"
#include "scripting/api/broadcaster/ScriptCallListener.h"
#include "scripting/api/broadcaster/DelayedFunction.h"
#include "scripting/engine/ColourValueFromVar.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <juce_graphics/juce_graphics.h>

namespace kobu::ScriptingObjects
{

namespace
{
    // The function-local static is constructed at the first call, so the creator can be set from
    // another file's static initialisation without depending on its order.
    std::atomic<ScriptBroadcaster::ViewerCreator>& broadcasterViewerCreator() noexcept
    {
        static std::atomic<ScriptBroadcaster::ViewerCreator> creator { nullptr };
        return creator;
    }
} // namespace

void ScriptBroadcaster::setViewerCreator (ViewerCreator newCreator) noexcept
{
    broadcasterViewerCreator().store (newCreator);
}

juce::Component* ScriptBroadcaster::createPopupComponent (const juce::MouseEvent&, juce::Component*)
{
    // Loaded once, so that the test and the call use the same pointer even if setViewerCreator()
    // runs in between. Without a creator there is no popup.
    if (auto creator = broadcasterViewerCreator().load())
        return creator (*this);

    return nullptr;
}

namespace broadcasterIds
{
    const juce::Identifier id ("id");
    const juce::Identifier args ("args");
    const juce::Identifier comment ("comment");
    const juce::Identifier colour ("colour");
    const juce::Identifier priority ("priority");
    const juce::Identifier tags ("tags");
    const juce::Identifier visible ("visible");
    const juce::Identifier sendMessage ("sendMessage");
} // namespace broadcasterIds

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
        // An empty text must not reach the juce::Identifier below, which has to be made from a
        // non-empty string.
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

// Entries that name no component are dropped, so the result can be shorter than the input and its
// positions need not match those of the ids. A single value counts as a list of one.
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
        // Empty texts are left out here, unlike in the constructor's argument list, where an
        // unnamed argument keeps its place.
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

// A juce::var has no identifier type, so the ids go to the script as strings.
juce::var ScriptBroadcaster::toVarArray (const juce::Array<juce::Identifier>& ids)
{
    juce::Array<juce::var> list;

    for (auto& id : ids)
        list.add (id.toString());

    return juce::var (list);
}

bool ScriptBroadcaster::recordCallLocation (const juce::Identifier& memberId, const Location& callLocation)
{
    const auto& file = callLocation.fileName;
    const auto charPosition = callLocation.charNumber;

    // The null test has to come first: an unnamed argument holds a null identifier in argumentIds,
    // which contains() would find.
    if (memberId.isNull() || (memberId != broadcasterIds::sendMessage && ! argumentIds.contains (memberId)))
        return false;

    // The list of sources is the script thread's; an audio-thread call site shows up once the
    // script runs that line elsewhere.
    if (isOnAudioThread())
        return false;

    auto* processor = dynamic_cast<Processor*> (getScriptProcessor());

    // One ScriptCallListener collects the call sites, so a second call from another line extends
    // it and adds no further source.
    if (auto* existing = getFirstSourceOfType<ScriptCallListener>())
        return existing->addCallSite (processor, memberId, file, charPosition);

    auto* source = new ScriptCallListener();
    source->addCallSite (processor, memberId, file, charPosition);
    sources.add (source);
    announceNewItem (source, true);
    return true;
}

// Call-site records don't count as senders. This decides whether a new target gets the last values
// directly or the state of each source.
bool ScriptBroadcaster::hasSourcesThatSend() const
{
    for (auto* s : sources)
        if (dynamic_cast<ScriptCallListener*> (s) == nullptr)
            return true;

    return false;
}

void ScriptBroadcaster::noteCallbackSource (DebugableObjectBase* owner, const juce::Identifier& callbackId)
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
    // The short form: the text itself is the id, and the remaining fields keep their defaults
    // apart from a grey colour and the hash.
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

    // Validation only sets the result. The fields below are read in any case, and a missing
    // property reads as a void var, which gives 0 or an empty text.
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

    // A missing property would read as false and hide the item, so its presence is tested first.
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
    // The location is that of the function when it can be debugged, so that the item leads to the
    // code it runs. Otherwise it keeps its default.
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
    // A name per argument, kept at the argument's place: an argument without a name (an empty
    // text in the list) holds a null identifier, so that the names after it stay with their
    // own values. A single value gives no name at all.
    auto addArgument = [this] (const juce::String& argumentName, const juce::var& defaultValue)
    {
        argumentIds.add (argumentName.isNotEmpty() ? juce::Identifier (argumentName) : juce::Identifier());
        defaultValues.add (defaultValue);
    };

    auto addArgumentsOf = [&] (const juce::var& list)
    {
        // A list of names gives arguments with void defaults, while an object gives names with
        // values: ["a", "b"] makes two void arguments, { "a": 1, "b": 2 } makes the same two
        // starting at 1 and 2.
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

    // Both properties are needed for the form with metadata. An object with just an id, such as {
    // "id": 5 }, falls to the next branch and defines one argument called id with the default 5.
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
        defaultValues.add (defaults);
    }

    lastValues = defaultValues;
    audioThreadValues = std::make_unique<AudioThreadValues> (defaultValues);
    // The token is a separate object that points back here, so its holder can outlive the
    // broadcaster and find a null owner after the destructor has cleared it.
    asyncToken = new AsyncToken();
    asyncToken->owner = this;
    registerScriptMethods();
}

ScriptBroadcaster::~ScriptBroadcaster()
{
    // The owner is cleared before anything is torn down, so a holder of the token that looks from
    // here on finds no broadcaster instead of a half-destroyed one.
    asyncToken->owner = nullptr;
    stopTimer();
    sources.clear();
    targets.clear();
    retiredTargets.clear();
    masterReference.clear();

    // Declared outside the locked block, so that the delayed call is moved out under the lock but
    // destroyed after its release. Its destructor then can't run while delayedCallLock is held.
    std::unique_ptr<DelayedFunction> pending;

    {
        const juce::ScopedLock sl (delayedCallLock);
        pending = std::move (pendingDelayedCall);
    }
}

//==============================================================================
void ScriptBroadcaster::announceNewItem (ItemBase* item, bool isSource)
{
    if (item == nullptr)
        return;

    // Bad metadata is reported, but the item isn't rejected: its initial messages still go out
    // below.
    if (item->metadata.result.failed())
        reportItemError (item, item->metadata.result.getErrorMessage());

    if (bypassed || ! isSource)
        return;

    auto* source = static_cast<ListenerBase*> (item);

    for (int i = 0; i < source->getNumInitialMessages(); ++i)
    {
        auto values = source->getInitialMessageArgs (i);

        {
            // The lock covers just the exchange of the values. It is released before the targets
            // are called, because a target's function may read the broadcaster's values, which
            // takes the same lock.
            const ReadWriteSpinLock::ScopedWriteLock sl (argumentLock);
            takeAudioThreadValues (true);
            lastValues = values;
            audioThreadValues->noteOtherWrite();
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

    // The call sites that the engine records as sources send nothing of their own: a
    // broadcaster that has only them hands a late target its last values, as one without
    // sources does, or the target would start from nothing.
    if (! hasSourcesThatSend() || bypassed)
    {
        const auto values = getLastValues();

        // One undefined value holds back the whole call unless sendForUndefinedArgs is set: [1,
        // undefined] isn't sent. An empty list passes, so a broadcaster without arguments still
        // calls its new target.
        bool anyUndefined = false;

        for (auto& v : values)
            anyUndefined |= v.isVoid() || v.isUndefined();

        if (! values.isEmpty() && anyUndefined && ! sendForUndefinedArgs)
            return;

        // A bypassed broadcaster enters this branch even when it has sending sources, and leaves
        // here, so the loop over the sources below isn't reached either.
        if (bypassed)
            return;

        const auto r = target->callSync (values);

        if (r.failed())
            reportItemError (target, r.getErrorMessage());

        return;
    }

    // With sending sources, each of them hands over its own state in the order of the list. A
    // failure is reported and the next source still gets its turn.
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

    // Descending priority, placed by the binary search of JUCE's sorted insertion: among
    // targets of one priority the first added stays first and each later one goes right
    // behind the first of them that the search meets. Scripts rely on that order of delivery.
    // The realtime delivery walks the list under the write side, so the list changes under
    // it too.
    const auto priority = newTarget->metadata.priority;
    const auto priorityAt = [this] (int i) { return targets.getUnchecked (i)->metadata.priority; };

    int first = 0;
    int last = targets.size();

    // Worked through: adding 4 to priorities [5, 3, 1] tests place 1, moves last to 1, then finds
    // 4 <= 5 at place 0 and ends at index 1. With A and B both at 0, a new C meets A at once and
    // goes to index 1, which gives A, C, B.
    while (first < last)
    {
        if (priority == priorityAt (first))
        {
            ++first;
            break;
        }

        const auto halfway = (first + last) / 2;

        if (halfway == first)
        {
            if (priority <= priorityAt (halfway))
                ++first;

            break;
        }

        if (priority <= priorityAt (halfway))
            first = halfway;
        else
            last = halfway;
    }

    const auto index = first;

    const ReadWriteSpinLock::ScopedWriteLock sl (argumentLock);
    targets.insert (index, newTarget);

    // Removed targets are kept in retiredTargets, because a delivery in progress may still use
    // them. They are freed here when no delivery is counted as active.
    if (activeDeliveries.load() == 0)
        retiredTargets.clear();
}

void ScriptBroadcaster::addTargetWithState (TargetBase* newTarget)
{
    // Holds the target until it is in the list, so an exception thrown while the state is sent
    // deletes it. The state goes out first, so the target isn't yet part of the list during its
    // initial call.
    std::unique_ptr<TargetBase> owned (newTarget);
    sendCurrentStateToTarget (newTarget);
    addTarget (owned.release());
}

void ScriptBroadcaster::addSource (ListenerBase* newSource)
{
    if (newSource == nullptr)
        return;

    // The source is in the list before its initial messages go out. They reach the targets present
    // now; a target added later with addTargetWithState() gets its state from the source at that
    // point.
    sources.add (newSource);
    announceNewItem (newSource, true);
}

bool ScriptBroadcaster::removeTarget (const juce::var& metadataValue)
{
    for (int i = 0; i < targets.size(); ++i)
    {
        // The first match is removed and the search ends, so among several targets with the same
        // metadata one goes per call.
        if (targets.getUnchecked (i)->matchesMetadata (metadataValue))
        {
            const ReadWriteSpinLock::ScopedWriteLock sl (argumentLock);
            // removeAndReturn() takes the target out without deleting it, and retireTarget() gets
            // it instead, so that a running delivery doesn't lose the object under it.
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
    // The caller gets a copy made under the lock, which it can then walk without holding it.
    const ReadWriteSpinLock::ScopedReadLock sl (argumentLock);
    return lastValues;
}

juce::var ScriptBroadcaster::getDotProperty (const juce::Identifier& argumentId) const
{
    // A null id is turned away before the search, because it would match the first argument
    // without a name.
    const auto index = argumentId.isNull() ? -1 : argumentIds.indexOf (argumentId);

    if (index < 0)
    {
        reportScriptFailure ("This broadcaster doesn't have a " + argumentId.toString() + " property");
        return {};
    }

    const ReadWriteSpinLock::ScopedReadLock sl (argumentLock);
    return lastValues[index];
}

bool ScriptBroadcaster::setDotProperty (const juce::Identifier& argumentId, const juce::var& newValue)
{
    const auto index = argumentId.isNull() ? -1 : argumentIds.indexOf (argumentId);

    if (index < 0)
    {
        reportScriptFailure ("This broadcaster doesn't have a " + argumentId.toString() + " property");
        return false;
    }

    {
        const ReadWriteSpinLock::ScopedWriteLock sl (argumentLock);
        takeAudioThreadValues (true);

        // An unchanged value counts as success without a delivery. With enableQueue set, equal
        // values are stored and sent as well.
        if (index < lastValues.size() && ! isChange (newValue, lastValues.getReference (index)) && ! enableQueue)
            return true;

        // Fills the gap up to the argument's place: with one value and index 3, two void values
        // are added and the new value then lands at place 3.
        while (lastValues.size() < index)
            lastValues.add ({});

        if (index < lastValues.size())
            lastValues.set (index, newValue);
        else
            lastValues.add (newValue);

        // The delivery below carries the values the audio thread sent before.
        audioThreadValues->noteOtherWrite();
        undeliveredChange = false;
    }

    // Runs after the block above has released the write lock, since getLastValues() takes the same
    // lock for reading and the targets may do so too.
    setLastResult (dispatchToTargets (getLastValues()));
    return true;
}

juce::ReferenceCountedObjectPtr<DebugInformationBase> ScriptBroadcaster::getChildElement (int index)
{
    // An argument without a name is shown by its position, so the third one appears as arg2.
    const auto name = juce::isPositiveAndBelow (index, argumentIds.size()) && ! argumentIds[index].isNull()
                          ? argumentIds[index].toString()
                          : "arg" + juce::String (index);

    // The debugger may keep the entry longer than the broadcaster lives, so the function holds a
    // weak reference and gives an undefined value once the object is gone.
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

juce::Result ScriptBroadcaster::performCall (KobuJavascriptEngine*, const juce::var::NativeFunctionArgs& args, juce::var*)
{
    // A radio group takes every value call: a button switched on sends its position.
    if (auto* group = getFirstSourceOfType<RadioGroupListener>())
    {
        // Expects a component and its value. A button switched off, or another number of
        // arguments, sends nothing and still returns the last result rather than an error.
        if (args.numArguments == 2 && (bool) args.arguments[1])
        {
            const auto position = group->indexOf (dynamic_cast<ScriptingApi::Content::ScriptComponent*> (args.arguments[0].getObject()));

            // A component outside the group has no position and is ignored. The position is
            // wrapped in an array, so it goes out as a list with one argument.
            if (position >= 0)
                sendMessageInternal (juce::var (juce::Array<juce::var> { position }), false);
        }

        return getLastResult();
    }

    // The count must match exactly, because the values are stored and delivered by position.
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
        // Script errors are thrown as juce::String. They become a failed result here, so the
        // exception doesn't pass into the code that made the callback.
        return juce::Result::fail (message);
    }

    return getLastResult();
}

void ScriptBroadcaster::setLastResult (const juce::Result& r)
{
    // A juce::Result contains a string and can't be exchanged atomically, so writing and copying
    // it share this lock.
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

} // namespace kobu::ScriptingObjects
