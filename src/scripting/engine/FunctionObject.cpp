#include "scripting/engine/FunctionObject.h"

#include "scripting/engine/BlockStatement.h"
#include "scripting/engine/Error.h"
#include "scripting/engine/JavascriptNamespace.h"
#include "scripting/engine/Parser.h"
#include "scripting/engine/Scope.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

RootObject::FunctionObject::FunctionObject() = default;
RootObject::FunctionObject::~FunctionObject() = default;

juce::var RootObject::FunctionObject::invokeWithThis (const Scope& caller, const juce::var::NativeFunctionArgs& args,
                                                      const ScriptLocation& callLocation) const
{
    if (hasOutlivedItsScript())
        callLocation.raiseError (getEndedScriptMessage (name));

    checkCallDepth (caller, callLocation);
    // Reading the clock costs as much as a small call: it is read on every 32nd call of a
    // thread, and on the first of a run.
    thread_local unsigned int callsSinceTimeCheck = 0;

    if ((callsSinceTimeCheck++ & 31) == 0 || caller.callDepth == 0)
        caller.root->checkTimeOut (callLocation);

    static const juce::Identifier thisId ("this");

    juce::DynamicObject::Ptr functionRoot (new juce::DynamicObject());
    functionRoot->setProperty (thisId, args.thisObject);

    for (int i = 0; i < parameters.size(); ++i)
        functionRoot->setProperty (parameters.getReference (i),
                                   i < args.numArguments ? args.arguments[i] : juce::var::undefined());

    if (! captureList.empty())
        for (const auto& captured : capturedValues)
            functionRoot->setProperty (captured.name, captured.value);

    juce::var result;

    if (body != nullptr)
        body->perform (Scope (&caller, caller.root, functionRoot.get()), &result);

    // A scope that something kept (a closure made in the body) must not keep the this-value
    // alive with it; one that ends here takes it along anyway.
    if (functionRoot->getReferenceCount() > 1)
        functionRoot->removeProperty (thisId);

    return result;
}

juce::var RootObject::FunctionObject::invokeInScopeObject (const Scope& caller, const juce::var::NativeFunctionArgs& args,
                                                           juce::DynamicObject& scopeObject) const
{
    if (hasOutlivedItsScript())
        throw getEndedScriptMessage (name);

    if (caller.callDepth >= maxCallDepth || caller.isStackExhausted())
        throw getCallDepthMessage();

    // The clock is read on every 32nd call of a thread, as for calls from script code.
    thread_local unsigned int scopeCallsSinceTimeCheck = 0;

    if ((scopeCallsSinceTimeCheck++ & 31) == 0)
    {
        try
        {
            caller.root->checkTimeOut ({});
        }
        catch (const Error& e)
        {
            throw e.message;
        }
    }

    for (int i = 0; i < parameters.size(); ++i)
        scopeObject.setProperty (parameters.getReference (i),
                                 i < args.numArguments ? args.arguments[i] : juce::var::undefined());

    if (! captureList.empty())
        for (const auto& captured : capturedValues)
            scopeObject.setProperty (captured.name, captured.value);

    juce::var result;

    if (body != nullptr)
        body->perform (Scope (&caller, caller.root, &scopeObject), &result);

    return result;
}

void RootObject::FunctionObject::storeCapturedLocals (juce::NamedValueSet& values, bool swap)
{
    if (captureList.empty())
        return;

    if (swap)
    {
        std::swap (capturedValues, values);
        return;
    }

    for (const auto& v : values)
        capturedValues.set (v.name, v.value);
}

void RootObject::FunctionObject::setDefiningScript (JavascriptNamespace* rootData)
{
    definingScript = rootData;
    hasDefiningScript = rootData != nullptr;
}

bool RootObject::FunctionObject::hasOutlivedItsScript() const noexcept
{
    return hasDefiningScript && definingScript.get() == nullptr;
}

juce::String RootObject::FunctionObject::getEndedScriptMessage (const juce::String& functionName)
{
    return "Cannot call " + (functionName.isNotEmpty() ? functionName : juce::String ("a function"))
         + ": the script that defined it has ended";
}

juce::DynamicObject::Ptr RootObject::FunctionObject::clone()
{
    Ptr copy (new FunctionObject());
    copy->functionCode = functionCode;
    copy->definingScript = definingScript;
    copy->hasDefiningScript = hasDefiningScript;

    Parser parser (functionCode, {});
    parser.readFunctionSignatureAndBody (*copy, true);
    return copy.get();
}

void RootObject::FunctionObject::writeAsJSON (juce::OutputStream& out, int, bool, int)
{
    out << "function " << functionCode;
}

} // namespace kobu
