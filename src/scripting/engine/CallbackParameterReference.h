#pragma once

#include "scripting/engine/Expression.h"

namespace kobu
{

/** A parameter of a script callback (`onNoteOn` and its kin): the callback writes its value
    slots before the body runs, and the body reads them through this node. A parameter cannot
    be assigned to.
*/
struct KobuJavascriptEngine::RootObject::CallbackParameterReference : public Expression
{
    CallbackParameterReference (const ScriptLocation& l, const juce::var* parameterValue)
        : Expression (l), value (parameterValue)
    {
    }

    juce::var evaluate (const Scope&) const override                { return *value; }
    const juce::var* peek (const Scope&) const override             { return value; }

    const juce::var* value;
};

} // namespace kobu
