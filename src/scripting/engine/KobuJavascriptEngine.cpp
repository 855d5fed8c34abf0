#include "scripting/engine/KobuJavascriptEngine.h"

#include "frontend/controller/KobuJavascriptPreprocessor.h"
#include "frontend/controller/MainController.h"
#include "nodegraph/NodeBase.h"
#include "scripting/api/ApiClass.h"
#include "tools/debug/DebugInformationBase.h"
#include "scripting/api/DynamicDebugableObjectWrapper.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/engine/BlockStatement.h"
#include "scripting/engine/Error.h"
#include "scripting/engine/FunctionObject.h"
#include "scripting/engine/InlineFunctionCall.h"
#include "scripting/engine/InlineFunctionObject.h"
#include "scripting/engine/KobuSpecialData.h"
#include "scripting/engine/RootObject.h"
#include "scripting/engine/Scope.h"
#include "scripting/engine/ScriptLocation.h"
#include "scripting/processors/NodeTreeJson.h"

#include <new>
#include <typeinfo>
#include <vector>

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

namespace
{
    /** Empties a reference-counted array from its last element to its first. */
    template <typename ArrayType>
    void releaseLastToFirst (ArrayType& array)
    {
        while (! array.isEmpty())
            array.removeLast();
    }

    /** The parameter values of an inline function called from native code: on the stack for
        the usual counts, so that a warmed-up call allocates nothing.
    */
    class InlineParameterValues
    {
    public:
        explicit InlineParameterValues (int numParameters)
        {
            if (numParameters > numOnStack)
            {
                heap.resize ((size_t) numParameters);
                data = heap.data();
                return;
            }

            // Only the values the function has are made (and cleaned up) on the stack.
            data = reinterpret_cast<juce::var*> (onStack);
            numConstructed = juce::jmax (0, numParameters);

            for (int i = 0; i < numConstructed; ++i)
                new (data + i) juce::var();
        }

        ~InlineParameterValues()
        {
            for (int i = 0; i < numConstructed; ++i)
                data[i].~var();
        }

        juce::var* data = nullptr;

    private:
        static constexpr int numOnStack = 8;
        alignas (juce::var) unsigned char onStack[numOnStack * sizeof (juce::var)];
        int numConstructed = 0;
        std::vector<juce::var> heap;

        JUCE_DECLARE_NON_COPYABLE (InlineParameterValues)
    };
}

//==============================================================================
KobuJavascriptEngine::KobuJavascriptEngine (JavascriptProcessor* owningProcessor, MainController* mc)
    : root (new RootObject (owningProcessor))
{
    // Filled once per process, whichever thread builds the first engine.
    getBuiltInRootNames();

    // Scripts write the nodes of networks they hold as JSON in their script form.
    vantra::NodeBase::setScriptFormConverter (&vantra::nodeTreeToJsonObject);

    // The root sets its own properties: the global functions, the notification constants and
    // the built-in objects.

    // All engines of a main controller read their texts with one preprocessor, which the
    // first of them makes.
    if (mc != nullptr)
    {
        if (mc->getScriptPreprocessor() == nullptr)
            mc->setScriptPreprocessor (new KobuJavascriptPreprocessor());

        preprocessor = mc->getScriptPreprocessor();
    }
    else
    {
        preprocessor = new KobuJavascriptPreprocessor();
    }

    root->setPreprocessor (preprocessor.get());
}

KobuJavascriptEngine::~KobuJavascriptEngine()
{
    // Whoever watches the engine hears of its end before anything goes.
    shutdownBroadcaster.sendMessage (juce::sendNotificationSync, true);

    // A script that still runs (a background task that waits, say) times out at its next check.
    root->setTimeLimit (0);

    // The components of the script's interface drop their pending callback runs.
    if (auto* content = dynamic_cast<ScriptingApi::Content*> (root->getProperty ("Content").getDynamicObject()))
        for (auto* c : content->getComponentsSnapshot())
            c->preRecompileCallback();

    auto& data = root->getSpecialData();

    // Function values of this script that others still hold stop here: their nodes point
    // into the root data, which goes with the root.
    data.endScript();

    {
        const juce::ScopedLock sl (data.debugLock);
        data.debugInformation.clear();
    }

    // API objects, inline functions, constants and callbacks may hold the root (an object that
    // keeps its processor's engine, a function value): the tables are emptied while the root
    // lives, so that letting go of it frees it.
    releaseLastToFirst (data.apiClasses);
    data.apiIds.clear();
    releaseLastToFirst (data.inlineFunctions);

    while (! data.constObjects.isEmpty())
        data.constObjects.remove (data.constObjects.getName (data.constObjects.size() - 1));

    releaseLastToFirst (data.callbacks);
    data.globals = nullptr;
    callbackSources.clear();

    // Reference counting frees no cycle: the containers of the cycles that scripts made, and
    // the root's own variables (a cycle may run through the root), are emptied first.
    root->breakReferenceCycles();
    root->clear();
    root = nullptr;

    breakpointListeners.clear();
}

//==============================================================================
const juce::Array<juce::Identifier>& KobuJavascriptEngine::getBuiltInRootNames()
{
    return RootObject::KobuSpecialData::getHiddenRootNames();
}

void KobuJavascriptEngine::registerApiObject (ApiClass* object)
{
    if (object != nullptr)
        root->getSpecialData().registerApiObject (object->getObjectName(), object);
}

void KobuJavascriptEngine::registerNativeObject (const juce::Identifier& name, juce::DynamicObject* object)
{
    root->setProperty (name, juce::var (object));
}

KobuJavascriptPreprocessor* KobuJavascriptEngine::getPreprocessor() const noexcept
{
    return preprocessor.get();
}

//==============================================================================
juce::Result KobuJavascriptEngine::execute (const juce::String& code)
{
    try
    {
        root->runScriptText (code);
        return juce::Result::ok();
    }
    catch (const RootObject::Error& e)
    {
        return juce::Result::fail (e.toString());
    }
    catch (const juce::String& message)
    {
        return juce::Result::fail (message);
    }
}

juce::var KobuJavascriptEngine::evaluate (const juce::String& expression, juce::Result* result)
{
    try
    {
        auto value = root->evaluateText (expression);

        if (result != nullptr)
            *result = juce::Result::ok();

        return value;
    }
    catch (const RootObject::Error& e)
    {
        if (result != nullptr)
            *result = juce::Result::fail (e.toString());
    }
    catch (const juce::String& message)
    {
        if (result != nullptr)
            *result = juce::Result::fail (message);
    }

    return juce::var::undefined();
}

juce::Result KobuJavascriptEngine::runRootCallback (int callbackIndex, const juce::var* arguments, int numArguments)
{
    auto result = juce::Result::ok();
    runRootCallback (callbackIndex, arguments, numArguments, &result);
    return result;
}

juce::var KobuJavascriptEngine::runRootCallback (int callbackIndex, const juce::var* arguments, int numArguments,
                                                 juce::Result* result)
{
    auto* callback = root->getSpecialData().callbacks[callbackIndex].get();

    if (callback == nullptr)
        return {};

    if (! callback->isDefined())
    {
        callback->clearRunValues();
        return {};
    }

    for (int i = 0; i < juce::jmin (numArguments, callback->getNumArgs()); ++i)
        *callback->getParameterSlot (i) = arguments[i];

    auto returnValue = juce::var::undefined();

    const auto fail = [result, &returnValue] (const juce::String& message)
    {
        returnValue = juce::var::undefined();

        if (result != nullptr)
            *result = juce::Result::fail (message);
    };

    try
    {
        root->startTimeLimit();
        callback->perform (root.get(), &returnValue);

        if (result != nullptr)
            *result = juce::Result::ok();
    }
    catch (const juce::String& message)
    {
        fail (message);
    }
    catch (RootObject::Error& e)
    {
        fail (root->formatErrorWithCallstack (e, callback->getName()));
    }
    catch (Breakpoint& b)
    {
        if (b.localScope == nullptr)
            b.localScope = callback->createBreakpointSnapshot();

        Breakpoint::copyBreakpointLocals (b, root.get());
        sendBreakpointMessage (b.index);

        auto e = RootObject::Error::makeBreakpointHitError (b);
        fail (root->formatErrorWithCallstack (e, callback->getName()));
    }

    callback->clearRunValues();
    return returnValue;
}

//==============================================================================
juce::var KobuJavascriptEngine::invokeFunctionObject (const juce::var& function, const juce::var::NativeFunctionArgs& args)
{
    if (root == nullptr)
        return {};

    // Inline functions first: they are what native code calls most. Their exact type is
    // compared before any cast: a cast costs more than the rest of a small call.
    auto* object = function.getObject();

    if (object == nullptr)
        return {};

    RootObject::InlineFunction::Object* inlineFunction = nullptr;

    if (typeid (*object) == typeid (RootObject::InlineFunction::Object))
        inlineFunction = static_cast<RootObject::InlineFunction::Object*> (object);
    else if (typeid (*object) != typeid (RootObject::FunctionObject))
        inlineFunction = dynamic_cast<RootObject::InlineFunction::Object*> (object);

    if (auto* f = inlineFunction)
    {
        if (f->hasOutlivedItsScript())
            RootObject::ScriptLocation().raiseError (RootObject::FunctionObject::getEndedScriptMessage (f->name.toString()));

        const auto thisIsGiven = ! (args.thisObject.isVoid() || args.thisObject.isUndefined());
        juce::var previousThis;

        if (thisIsGiven)
        {
            previousThis = root->getCurrentThisObject();
            root->setCurrentThisObject (args.thisObject);
        }

        // The previous this-value comes back only when there was one: a call made while none
        // was current leaves its own current on this thread.
        const juce::ScopeGuard restoreThis { [&]
        {
            if (thisIsGiven && ! (previousThis.isVoid() || previousThis.isUndefined()))
                root->setCurrentThisObject (previousThis);
        } };

        const auto numParameters = f->getNumParameters();
        InlineParameterValues values (numParameters);

        for (int i = 0; i < juce::jmin (numParameters, args.numArguments); ++i)
            values.data[i] = args.arguments[i];

        // A call from native code is a run of its own, with its own time limit.
        root->startTimeLimit();
        const RootObject::Scope scope (nullptr, root.get(), root.get());
        return f->dynamicFunctionCall->callWithValues (scope, values.data, true);
    }

    if (auto* f = dynamic_cast<RootObject::FunctionObject*> (object))
    {
        root->startTimeLimit();
        const RootObject::Scope scope (nullptr, root.get(), root.get());
        return f->invokeWithThis (scope, args, RootObject::ScriptLocation());
    }

    return {};
}

namespace
{
    // Made when the library loads: a first call from the audio thread takes no pool lock.
    const juce::Identifier invokedFunctionId ("function");
}

juce::var KobuJavascriptEngine::invokeScriptFunction (const juce::var& function, const juce::var::NativeFunctionArgs& args,
                                                      juce::String* errorText)
{
    // Every run from here is named "function" in its error text, an inline function's as well.
    const auto& functionId = invokedFunctionId;

    if (errorText != nullptr)
        *errorText = juce::String();

    try
    {
        return invokeFunctionObject (function, args);
    }
    catch (const juce::String& message)
    {
        if (errorText != nullptr)
            *errorText = message;
    }
    catch (RootObject::Error& e)
    {
        if (errorText != nullptr && root != nullptr)
            *errorText = root->formatErrorWithCallstack (e, functionId);
    }
    catch (Breakpoint& b)
    {
        if (root != nullptr)
            Breakpoint::copyBreakpointLocals (b, root.get());

        sendBreakpointMessage (b.index);

        if (errorText != nullptr && root != nullptr)
        {
            auto e = RootObject::Error::makeBreakpointHitError (b);
            *errorText = root->formatErrorWithCallstack (e, functionId);
        }
    }

    return {};
}

//==============================================================================
void KobuJavascriptEngine::addBreakpointListener (Breakpoint::Listener* listener)
{
    if (listener != nullptr)
        breakpointListeners.add (listener);
}

void KobuJavascriptEngine::sendBreakpointMessage (int breakpointIndex)
{
    for (int i = 0; i < breakpointListeners.size(); ++i)
        if (auto* l = breakpointListeners.getReference (i).get())
            l->breakpointWasHit (breakpointIndex);
}

void KobuJavascriptEngine::Breakpoint::copyBreakpointLocals (Breakpoint& b, RootObject* root)
{
    if (root == nullptr)
        return;

    static const juce::Identifier thisId ("this");

    if (b.localScope != nullptr)
    {
        for (const auto& p : b.localScope->getProperties())
            if (p.name != thisId)
                root->setProperty (p.name, p.value);

        b.localScope = nullptr;
    }

    auto& data = root->getSpecialData();

    {
        const juce::ScopedLock sl (data.debugLock);
        data.debugInformation.clear();
    }

    data.createDebugInformation (root);
}

void KobuJavascriptEngine::refreshDebugInformation()
{
    auto& data = root->getSpecialData();

    {
        const juce::ScopedLock sl (data.debugLock);

        for (int i = data.debugInformation.size(); --i >= 0;)
            data.debugInformation.remove (i);

        data.debugInformation.clear();
    }

    data.createDebugInformation (root.get());

    juce::ReferenceCountedArray<DebugInformationBase> entries;

    {
        const juce::ScopedLock sl (data.debugLock);
        entries = data.debugInformation;
    }

    for (const auto& source : callbackSources)
    {
        auto* owner = source.owner.get();

        if (owner == nullptr)
            continue;

        for (auto* entry : entries)
        {
            if (entry != nullptr && entry->getObject() == owner)
            {
                source.function (entry);
                break;
            }
        }
    }
}

//==============================================================================
void KobuJavascriptEngine::setMaximumExecutionTime (juce::RelativeTime newTime)
{
    root->setMaximumExecutionTime (newTime);
}

juce::RelativeTime KobuJavascriptEngine::getMaximumExecutionTime() const noexcept
{
    return root->getMaximumExecutionTime();
}

KobuJavascriptEngine::RootObject* KobuJavascriptEngine::getRootObject() const noexcept
{
    return root.get();
}

//==============================================================================
int KobuJavascriptEngine::getDebugEntryCount() const
{
    auto& data = root->getSpecialData();
    const juce::ScopedLock sl (data.debugLock);
    return data.debugInformation.size();
}

DebugInformationBase::Ptr KobuJavascriptEngine::getDebugEntry (int index) const
{
    auto& data = root->getSpecialData();
    const juce::ScopedLock sl (data.debugLock);
    return data.debugInformation[index];
}

void KobuJavascriptEngine::getTypeColourAndLetter (int kind, juce::Colour& colour, char& letter) const
{
    static const juce::Colour baseColours[] = { juce::Colours::red, juce::Colours::cyan, juce::Colours::yellow,
                                                juce::Colours::blue, juce::Colours::green, juce::Colours::purple,
                                                juce::Colours::orange, juce::Colours::purple, juce::Colours::pink };
    static const char letters[] = "RVCIGFAFN";

    const auto known = juce::isPositiveAndBelow (kind, (int) std::size (baseColours));
    const auto base = known ? baseColours[kind] : juce::Colours::cyan;

    letter = known ? letters[kind] : 'V';
    colour = base.withAlpha ((juce::uint8) 0x99).withBrightness (0.8f);
}

juce::String KobuJavascriptEngine::getHoverText (const juce::String& token)
{
    try
    {
        const auto text = root->evaluateText (token).toString();
        return text != token ? token + ": " + text : juce::String();
    }
    catch (const RootObject::Error&) {}
    catch (const juce::String&) {}
    catch (const Breakpoint&) {}

    return {};
}

ApiProviderBase::FoundObject KobuJavascriptEngine::findDebugObject (const juce::String& token)
{
    if (token.isEmpty())
        return nullptr;

    if (auto* named = findObjectByName (token))
        return named;

    try
    {
        const auto value = root->evaluateText (token);

        if (value.isArray())
            return findObjectByName ("Array");

        if (value.isString())
            return findObjectByName ("String");

        if (auto* d = dynamic_cast<DebugableObjectBase*> (value.getObject()))
            return d;

        if (auto* o = value.getDynamicObject())
            return FoundObject (std::make_unique<DynamicDebugableObjectWrapper> (o, token, token));
    }
    catch (const RootObject::Error&) {}
    catch (const juce::String&) {}
    catch (const Breakpoint&) {}

    return nullptr;
}

} // namespace kobu
