/*
 * Runs native API methods by two routes that meet in callApiFunction(): evaluate() for calls bound
 * by the parser, and DynamicCall for method values called later. Each reports text thrown by the
 * method at its own stored location.
 */
#include "scripting/engine/ApiCall.h"

#include "scripting/engine/Error.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

juce::var RootObject::ApiCall::callApiFunction (ApiClass* c, int index, const juce::var* args, int numArgs)
{
    return c != nullptr ? c->callFunction (index, args, numArgs) : juce::var();
}

juce::var RootObject::ApiCall::evaluate (const Scope& s) const
{
    if (apiClass == nullptr)
        location.raiseError ("API class does not exist");

    juce::var values[ApiClass::maxArguments];

    // The arguments run from left to right and before the try, so only what the method itself
    // throws is translated below.
    for (int i = 0; i < expectedNumArguments; ++i)
        values[i] = arguments[i]->evaluate (s);

    try
    {
        return callApiFunction (apiClass.get(), functionIndex, values, expectedNumArguments);
    }
    catch (const juce::String& message)
    {
        location.raiseError (message);
    }
}

juce::String RootObject::ApiCall::getDescription() const
{
    return (apiClass != nullptr ? apiClass->getObjectName().toString() : juce::String()) + "." + methodName + "()";
}

juce::var RootObject::ApiCall::DynamicCall::operator() (const juce::var::NativeFunctionArgs& args) const
{
    // callApiFunction() is told to use expectedArguments values, so a shorter list must be refused
    // before its array is passed on.
    if (args.numArguments != expectedArguments)
        location.raiseError ("Expected num arguments: " + juce::String (expectedArguments));

    try
    {
        return callApiFunction (apiClass.get(), functionIndex, args.arguments, expectedArguments);
    }
    catch (const juce::String& message)
    {
        location.raiseError (message);
    }
}

} // namespace kobu
