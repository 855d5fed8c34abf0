/*
 * Supplies only the integer case: `6 & 3` gives 2, while a double, text, array or object operand
 * raises the inherited type error.
 */
#pragma once

#include "scripting/engine/BinaryOperator.h"

namespace kobu
{

/** Bitwise and of 64-bit integers. */
struct KobuJavascriptEngine::RootObject::BitwiseAndOp : public BinaryOperator
{
    BitwiseAndOp (const ScriptLocation& l, Expression::Ptr a, Expression::Ptr b)
        : BinaryOperator (l, std::move (a), std::move (b), "&") {}

    juce::var applyToInts (juce::int64 a, juce::int64 b) const override { return a & b; }
};

} // namespace kobu
