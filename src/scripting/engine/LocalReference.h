#pragma once

#include "scripting/engine/Expression.h"
#include "scripting/engine/InlineFunction.h"

namespace kobu
{

/** A `local` variable of an inline function, by its index among the function's locals, in
    the record of the calling thread's running call.
*/
struct KobuJavascriptEngine::RootObject::LocalReference : public Expression
{
    LocalReference (const ScriptLocation& l, InlineFunction::Object* f, const juce::Identifier& localName);

    juce::var evaluate (const Scope&) const override;
    void assign (const Scope&, const juce::var&) const override;
    juce::Identifier getVariableName() const override   { return name; }
    juce::String getDescription() const override        { return name.toString(); }

    InlineFunction::Object* owner;
    juce::Identifier name;
    int index;
};

} // namespace kobu
