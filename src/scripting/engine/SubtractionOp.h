#pragma once

#include "scripting/engine/BinaryOperator.h"

namespace kobu
{

/** Subtraction: integers wrap, doubles subtract; a buffer on the left has the right value or buffer subtracted in place. */
struct KobuJavascriptEngine::RootObject::SubtractionOp : public BinaryOperator
{
    SubtractionOp (const ScriptLocation& l, Expression::Ptr a, Expression::Ptr b)
        : BinaryOperator (l, std::move (a), std::move (b), "-") {}

    juce::var applyToDoubles (double a, double b) const override { return a - b; }
    juce::var applyToInts (juce::int64 a, juce::int64 b) const override { return (juce::int64) ((juce::uint64) a - (juce::uint64) b); }
    juce::var applyToArrayOrObject (const juce::var& a, const juce::var& b) const override { return applyToBuffer (a, b, BufferOperation::subtract); }
};

} // namespace kobu
