/*
 * Gives `!=` one comparison per operand kind, each answering with a boolean, and hands its
 * operands to BinaryOperator.
 */
#pragma once

#include "scripting/engine/BinaryOperator.h"

namespace kobu
{

/** The negation of loose equality. */
struct KobuJavascriptEngine::RootObject::NotEqualsOp : public BinaryOperator
{
    NotEqualsOp (const ScriptLocation& l, Expression::Ptr a, Expression::Ptr b)
        : BinaryOperator (l, std::move (a), std::move (b), "!=") {}

    juce::var applyToUndefined() const override { return false; }
    // NaN differs from itself, so NaN != NaN is true.
    juce::var applyToDoubles (double a, double b) const override { return a != b; }
    juce::var applyToInts (juce::int64 a, juce::int64 b) const override { return a != b; }
    juce::var applyToStrings (const juce::String& a, const juce::String& b) const override { return a != b; }
    // var::equals compares arrays by their elements but objects by identity.
    juce::var applyToArrayOrObject (const juce::var& a, const juce::var& b) const override { return ! a.equals (b); }
};

} // namespace kobu
