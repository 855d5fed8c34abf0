#pragma once

#include "scripting/engine/Expression.h"

namespace kobu
{

/** A `global` variable: a property of the globals object that every script of one program
    shares, the object the root had when the script was parsed. The node keeps the object
    alive; an absent property reads as void.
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
    juce::Identifier getVariableName() const override               { return name; }
    juce::String getDescription() const override                    { return name.toString(); }

    juce::DynamicObject::Ptr globals;
    juce::Identifier name;
};

} // namespace kobu
