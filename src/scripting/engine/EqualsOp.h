#pragma once

#include "scripting/engine/BinaryOperator.h"

namespace kobu
{

/** Loose equality: numbers by value, everything else with a text on either side by text, arrays and
    objects by the left value's equality. */
struct KobuJavascriptEngine::RootObject::EqualsOp : public BinaryOperator
{
    EqualsOp (const ScriptLocation& l, Expression::Ptr a, Expression::Ptr b)
        : BinaryOperator (l, std::move (a), std::move (b), "==") {}

    juce::var applyToUndefined() const override { return true; }
    juce::var applyToDoubles (double a, double b) const override { return a == b; }
    juce::var applyToInts (juce::int64 a, juce::int64 b) const override { return a == b; }
    juce::var applyToStrings (const juce::String& a, const juce::String& b) const override { return a == b; }
    juce::var applyToArrayOrObject (const juce::var& a, const juce::var& b) const override { return a.equals (b); }
};

} // namespace kobu
