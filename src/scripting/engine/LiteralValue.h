#pragma once

#include "scripting/engine/Expression.h"

namespace kobu
{

/** A constant value: a number, a text, a function object. Evaluates to a copy of it. */
struct KobuJavascriptEngine::RootObject::LiteralValue : public Expression
{
    LiteralValue (const ScriptLocation& l, const juce::var& v) : Expression (l), value (v) {}

    [[gnu::hot]] juce::var evaluate (const Scope&) const override    { return value; }
    bool isConstant() const override                    { return true; }
    [[gnu::hot]] const juce::var* peek (const Scope&) const override { return &value; }

    juce::var value;
};

} // namespace kobu
