#pragma once

#include "scripting/engine/Expression.h"

namespace kobu
{

/** A parameter of a script callback, read from the callback's slot; it cannot be assigned. */
struct KobuJavascriptEngine::RootObject::CallbackParameterReference : public Expression
{
    CallbackParameterReference (const ScriptLocation& l, const juce::var* valueSlot) : Expression (l), slot (valueSlot) {}

    juce::var evaluate (const Scope&) const override    { return *slot; }

    const juce::var* slot;
};

} // namespace kobu
