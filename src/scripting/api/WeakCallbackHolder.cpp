#include "scripting/api/WeakCallbackHolder.h"

#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "scripting/api/ApiClass.h"
#include "scripting/api/DebugInformation.h"
#include "scripting/api/ObjectDebugInformationWithCustomName.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/processors/JavascriptProcessor.h"

namespace kobu
{

//==============================================================================
WeakCallbackHolder::CallableObject::~CallableObject() = default;

juce::ReferenceCountedObject* WeakCallbackHolder::CallableObject::getSelf()
{
    if (self == nullptr)
        self = dynamic_cast<juce::ReferenceCountedObject*> (this);

    return self;
}

juce::Result WeakCallbackHolder::CallableObject::performCall (KobuJavascriptEngine* e, const juce::var::NativeFunctionArgs& args,
                                                           juce::var* returnValue)
{
    const juce::var function (getSelf());
    auto result = e->invokeScriptFunction (function, args, &lastError);

    if (returnValue != nullptr)
        *returnValue = std::move (result);

    return lastError.isEmpty() ? juce::Result::ok() : juce::Result::fail (lastError);
}

WeakCallbackHolder::CallableObjectManager::~CallableObjectManager() = default;

void WeakCallbackHolder::CallableObjectManager::clearCallableObjects()
{
    while (! callableObjects.isEmpty())
        callableObjects.removeLast();

    callableObjectsCleared.sendMessage (callableObjectsCleared.getNumListeners() > 0 ? juce::sendNotificationAsync
                                                                                       : juce::dontSendNotification,
                                        true);
}

//==============================================================================
WeakCallbackHolder::WeakCallbackHolder (ProcessorWithScriptingContent* processor, ApiClass* parentObject,
                                        const juce::var& callback, int numExpectedArguments)
    : ScriptingObject (processor),
      numExpectedArgs (numExpectedArguments)
{
    if (parentObject != nullptr)
        parentObject->addCallbackObject (callback);

    if (auto* jp = dynamic_cast<JavascriptProcessor*> (processor))
        engine = jp->getScriptEngine();

    if (auto* c = dynamic_cast<CallableObject*> (callback.getObject()))
    {
        callable = c;
        c->transferCapturedLocals (capturedValues, true);

        // A function that only the handed-over value holds (an anonymous one, which besides
        // that is held by nothing but the code that defines it) would go with that value: the
        // holder keeps it.
        const auto numOwners = callback.getObject()->getReferenceCount() - c->getNumCodeReferences();

        if (numOwners == 1 && c->allowsStrongReference())
            strongReference = callback;
    }
}

WeakCallbackHolder::WeakCallbackHolder (const WeakCallbackHolder& other)
    : ScriptingObject (other.getScriptProcessor()),
      highPriority (other.highPriority),
      numExpectedArgs (other.numExpectedArgs),
      strongReference (other.strongReference),
      capturedValues (other.capturedValues),
      callable (other.callable),
      weakThisObject (other.weakThisObject),
      thisValue (other.thisValue),
      engine (other.engine),
      markers (other.markers)
{
    boundArguments.addArray (other.boundArguments);
}

WeakCallbackHolder::WeakCallbackHolder (WeakCallbackHolder&& other)
    : ScriptingObject (other.getScriptProcessor()),
      highPriority (other.highPriority),
      numExpectedArgs (other.numExpectedArgs),
      storedResultText (other.storedResultText),
      boundArguments (std::move (other.boundArguments)),
      strongReference (other.strongReference),
      capturedValues (other.capturedValues),
      callable (other.callable),
      weakThisObject (other.weakThisObject),
      thisValue (other.thisValue),
      engine (other.engine),
      markers (other.markers)
{
}

WeakCallbackHolder& WeakCallbackHolder::operator= (WeakCallbackHolder&& other)
{
    if (this == &other)
        return *this;

    storedResultText = other.storedResultText;
    callable = other.callable;
    numExpectedArgs = other.numExpectedArgs;
    highPriority = other.highPriority;
    strongReference = other.strongReference;
    engine = other.engine;
    thisValue = other.thisValue;
    weakThisObject = other.weakThisObject;
    capturedValues = other.capturedValues;
    boundArguments.swapWith (other.boundArguments);
    return *this;
}

WeakCallbackHolder::~WeakCallbackHolder()
{
    clear();
}

//==============================================================================
void WeakCallbackHolder::clear()
{
    engine = nullptr;
    callable = nullptr;
    weakThisObject = nullptr;
    boundArguments.clear();
    strongReference = juce::var();
}

KobuJavascriptEngine* WeakCallbackHolder::getEngine() const noexcept
{
    return engine.get();
}

bool WeakCallbackHolder::hasLiveEngine() const
{
    auto* e = engine.get();
    return e != nullptr && e->getRootObject() != nullptr;
}

MainController* WeakCallbackHolder::getMainControllerOfProcessor() const
{
    return ProcessorWithScriptingContent::getMainControllerOf (getScriptProcessor());
}

void WeakCallbackHolder::call (const juce::var::NativeFunctionArgs& args)
{
    call (args.arguments, args.numArguments);
}

void WeakCallbackHolder::call (const juce::var* arguments, int numArguments)
{
    if (callable.get() == nullptr || getScriptProcessor() == nullptr)
        return;

    auto* mc = getMainControllerOfProcessor();
    auto* pool = mc != nullptr ? mc->getJavascriptThreadPoolIfExists() : nullptr;

    if (pool == nullptr)
        return;

    // The task carries its own copy: the owner may reassign or lose its holder meanwhile.
    WeakCallbackHolder copy (*this);
    copy.boundArguments.addArray (arguments, numArguments);

    pool->addTask (highPriority ? JavascriptThreadPool::TaskType::HiPriorityCallbackExecution
                                : JavascriptThreadPool::TaskType::LowPriorityCallbackExecution,
                   getOwnerProcessor(), std::move (copy));
}

void WeakCallbackHolder::callWithOneArgument (const juce::var& value)
{
    call (&value, 1);
}

juce::Result WeakCallbackHolder::operator() (Processor*)
{
    return callSync (boundArguments.begin(), boundArguments.size(), nullptr);
}

juce::Result WeakCallbackHolder::callSync (const juce::var* arguments, int numArguments, juce::var* returnValue)
{
    // Once the script has ended, its objects may be on their way out on another thread (a
    // background task that its last owner is freeing while a queued finish call of it comes
    // up): the this-object is never taken hold of then, or it would be freed a second time.
    if (! hasLiveEngine())
    {
        clear();
        return juce::Result::ok();
    }

    juce::var thisObject;

    if (thisValue.isObject())
    {
        thisObject = thisValue;
    }
    else if (auto* o = dynamic_cast<juce::ReferenceCountedObject*> (weakThisObject.get()))
    {
        // An object whose last reference has gone is being freed (the old script's own values
        // go while its engine ends, and the engine is still there then): taking hold of it
        // again would free it a second time.
        if (o->getReferenceCount() > 0)
            thisObject = juce::var (o);
    }

    const juce::var::NativeFunctionArgs args (thisObject, arguments, numArguments);
    return callSyncWithArgs (args, returnValue);
}

juce::Result WeakCallbackHolder::callSyncWithArgs (const juce::var::NativeFunctionArgs& args, juce::var* returnValue)
{
    if (hasLiveEngine())
    {
        auto* e = engine.get();

        if (auto* c = callable.get())
        {
            if (! capturedValues.isEmpty())
                c->transferCapturedLocals (capturedValues, false);

            return c->performCall (e, args, returnValue);
        }

        return storedResultText.isEmpty() ? juce::Result::ok() : juce::Result::fail (storedResultText);
    }

    // The script was recompiled or ended: this function belongs to nobody any more.
    clear();
    return juce::Result::ok();
}

//==============================================================================
void WeakCallbackHolder::bindThisObject (DebugableObjectBase* thisObject)
{
    weakThisObject = thisObject;
}

void WeakCallbackHolder::holdFunctionStrongly()
{
    if (auto* c = callable.get())
        if (c->allowsStrongReference())
            if (auto* o = dynamic_cast<juce::ReferenceCountedObject*> (c))
                strongReference = juce::var (o);
}

void WeakCallbackHolder::registerAsCallbackSource (DebugableObjectBase* owner, const juce::Identifier& callbackName)
{
    auto* c = callable.get();

    if (c == nullptr)
        return;

    callbackId = callbackName;

    if (markers == nullptr)
        markers = std::make_shared<CallSiteMarkers>();

    // The engine keeps its entry as long as it lives, the holder perhaps not: the hook holds
    // the markers weakly.
    if (auto* e = engine.get())
    {
        std::weak_ptr<CallSiteMarkers> weakMarkers (markers);

        e->addCallbackSource ({ owner, [weakMarkers] (juce::ReferenceCountedObjectPtr<DebugInformationBase>)
        {
            if (auto m = weakMarkers.lock())
                resetCallSiteMarkers (*m);
        } });
    }

    c->noteCallbackSource (owner, callbackName);
}

void WeakCallbackHolder::resetCallSiteMarkers (CallSiteMarkers& m) noexcept
{
    m.trigger.store (0);
    m.call.store (0);
}

int WeakCallbackHolder::getTriggerMarker() const noexcept
{
    return markers != nullptr ? markers->trigger.load() : -1;
}

int WeakCallbackHolder::getCallMarker() const noexcept
{
    return markers != nullptr ? markers->call.load() : -1;
}

juce::ReferenceCountedObjectPtr<DebugInformationBase> WeakCallbackHolder::createDebugObject (const juce::String& entryName) const
{
    if (auto* c = callable.get())
        return new ObjectDebugInformationWithCustomName (dynamic_cast<DebugableObjectBase*> (c), DebugInformation::Callback,
                                                         "%PARENT%." + entryName);

    // The function is gone: a constant entry without a name (a bare entry would call itself
    // "undefined", as if the script held such a value).
    return new ObjectDebugInformationWithCustomName (nullptr, DebugInformation::Constant, {});
}

} // namespace kobu
