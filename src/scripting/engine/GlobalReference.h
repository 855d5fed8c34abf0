#pragma once

#include "scripting/engine/Expression.h"

namespace kobu
{

/** A `global` variable: a property of the globals object that every script of the instance
    shares, found by name when it runs. The node keeps the object alive.
*/
struct KobuJavascriptEngine::RootObject::GlobalReference : public Expression
{
    GlobalReference (const ScriptLocation& l, juce::DynamicObject* globalsObject, const juce::Identifier& globalName)
        : Expression (l), globals (globalsObject), name (globalName)
    {
    }

    juce::var evaluate (const Scope&) const override
    {
        if (auto* v = globals->getProperties().getVarPointer (name))
            return *v;

        return {};
    }

    void assign (const Scope&, const juce::var& newValue) const override   { globals->setProperty (name, newValue); }

    juce::DynamicObject::Ptr globals;
    juce::Identifier name;
};

} // namespace kobu
