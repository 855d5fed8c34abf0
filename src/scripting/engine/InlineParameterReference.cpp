/*
 * Reads a parameter by its index from the values of the function's innermost running call on this
 * thread. While f(3) runs f(2), the inner body reads 2, and the outer one reads 3 again
 * afterwards.
 */
#include "scripting/engine/InlineParameterReference.h"

#include "scripting/engine/InlineFunctionCall.h"
#include "scripting/engine/ScriptLocation.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

juce::var RootObject::InlineFunction::ParameterReference::evaluate (const Scope&) const
{
    const auto* call = InlineFunction::FunctionCall::findRunningCall (*owner);

    if (call == nullptr)
        location.raiseError ("Accessing parameter reference outside the function call");

    return call->parameters[index];
}

juce::Identifier RootObject::InlineFunction::ParameterReference::getVariableName() const
{
    return owner->getParameterName (index);
}

} // namespace kobu
