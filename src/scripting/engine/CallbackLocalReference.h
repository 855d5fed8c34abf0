#pragma once

#include "scripting/engine/Callback.h"
#include "scripting/engine/Expression.h"

namespace kobu
{

/** A `local` variable of a script callback; a name the callback's set lacks reads as void. */
struct KobuJavascriptEngine::RootObject::CallbackLocalReference : public Expression
{
    CallbackLocalReference (const ScriptLocation& l, Callback* c, const juce::Identifier& localName)
        : Expression (l), callback (c), name (localName) {}

    juce::var evaluate (const Scope&) const override
    {
        if (const auto* v = callback->localProperties.getVarPointer (name))
            return *v;

        return {};
    }

    void assign (const Scope&, const juce::var& value) const override  { callback->localProperties.set (name, value); }

    juce::Identifier getVariableName() const override   { return name; }
    juce::String getDescription() const override        { return name.toString(); }

    Callback* callback;
    juce::Identifier name;
};

} // namespace kobu
