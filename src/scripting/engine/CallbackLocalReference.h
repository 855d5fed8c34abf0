#pragma once

#include "scripting/engine/Expression.h"

namespace kobu
{

/** A `local` variable of a script callback: a named value in the callback's set of locals,
    which every thread that runs the callback shares. A name the set lacks reads as void;
    writing an equal value of the same type leaves the set untouched.
*/
struct KobuJavascriptEngine::RootObject::CallbackLocalReference : public Expression
{
    CallbackLocalReference (const ScriptLocation& l, juce::NamedValueSet* callbackLocals, const juce::Identifier& localName)
        : Expression (l), locals (callbackLocals), name (localName)
    {
    }

    juce::var evaluate (const Scope&) const override
    {
        if (auto* v = locals->getVarPointer (name))
            return *v;

        return {};
    }

    void assign (const Scope&, const juce::var& newValue) const override   { locals->set (name, newValue); }
    juce::Identifier getVariableName() const override               { return name; }
    juce::String getDescription() const override                    { return name.toString(); }

    juce::NamedValueSet* locals;
    juce::Identifier name;
};

} // namespace kobu
