#pragma once

#include "scripting/engine/Expression.h"
#include "scripting/engine/InlineFunction.h"

namespace kobu
{

/** A parameter of an inline function, read inside its body: the value that the function's
    innermost running call on this thread holds. Read outside a call it is a script error; it cannot be
    assigned.
*/
struct KobuJavascriptEngine::RootObject::InlineFunction::ParameterReference : public Expression
{
    ParameterReference (const ScriptLocation& l, Object* f, int parameterIndex)
        : Expression (l), owner (f), index (parameterIndex) {}

    juce::var evaluate (const Scope&) const override;
    juce::Identifier getVariableName() const override;
    juce::String getDescription() const override    { return getVariableName().toString(); }

    Object* owner;
    int index;
};

} // namespace kobu
