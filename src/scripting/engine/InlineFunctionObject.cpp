#include "scripting/engine/InlineFunctionObject.h"

#include "scripting/engine/BlockStatement.h"
#include "scripting/engine/InlineFunctionCall.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

RootObject::InlineFunction::Object::Object (const juce::Identifier& functionName, const juce::Array<juce::Identifier>& parameters)
    : name (functionName), parameterNames (parameters)
{
    juce::StringArray names;

    for (auto& p : parameterNames)
        names.add (p.toString());

    displayName = name.toString() + "(" + names.joinIntoString (", ") + ")";
    dynamicFunctionCall = std::make_unique<FunctionCall> (ScriptLocation(), *this);
}

RootObject::InlineFunction::Object::~Object()
{
    // The body's call nodes may hold this function; they go before the function's own record.
    body.reset();
    dynamicFunctionCall.reset();
}

juce::Identifier RootObject::InlineFunction::Object::getParameterName (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, parameterNames.size()) ? parameterNames.getReference (index) : juce::Identifier();
}

juce::DynamicObject::Ptr RootObject::InlineFunction::Object::createScope()
{
    juce::DynamicObject::Ptr scope (new juce::DynamicObject());

    for (const auto& local : localProperties.get())
        scope->setProperty (local.name, local.value);

    const auto* call = currentCall.get();

    if (call == nullptr)
        call = dynamicFunctionCall.get();

    if (call == nullptr)
        return scope;

    for (int i = 0; i < parameterNames.size(); ++i)
        scope->setProperty (parameterNames.getReference (i), call->parameterValues[i]);

    return scope;
}

void RootObject::InlineFunction::Object::cleanLocalProperties()
{
    auto& locals = localProperties.get();

    for (int i = 0; i < locals.size(); ++i)
        if (auto* v = locals.getVarPointerAt (i))
            *v = juce::var();
}

} // namespace kobu
