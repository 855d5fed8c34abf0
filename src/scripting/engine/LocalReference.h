#pragma once

#include "scripting/engine/Expression.h"
#include "scripting/engine/InlineFunction.h"

namespace kobu
{

/** A `local` variable of an inline function, in the function's set of the calling thread; a
    name that the set does not hold reads as void.
*/
struct KobuJavascriptEngine::RootObject::LocalReference : public Expression
{
    LocalReference (const ScriptLocation& l, InlineFunction::Object* f, const juce::Identifier& localName)
        : Expression (l), owner (f), name (localName) {}

    juce::var evaluate (const Scope&) const override;
    void assign (const Scope&, const juce::var&) const override;
    juce::Identifier getVariableName() const override   { return name; }
    juce::String getDescription() const override        { return name.toString(); }

    InlineFunction::Object* owner;
    juce::Identifier name;
};

} // namespace kobu
