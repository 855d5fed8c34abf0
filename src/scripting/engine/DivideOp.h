#pragma once

#include "scripting/engine/BinaryOperator.h"

#include <limits>

namespace kobu
{

/** Division, always a double; a divisor of 0 gives +infinity, never an error. */
struct KobuJavascriptEngine::RootObject::DivideOp : public BinaryOperator
{
    DivideOp (const ScriptLocation& l, Expression::Ptr a, Expression::Ptr b)
        : BinaryOperator (l, std::move (a), std::move (b), "/") {}

    juce::var applyToDoubles (double a, double b) const override { return b != 0.0 ? a / b : std::numeric_limits<double>::infinity(); }
    juce::var applyToInts (juce::int64 a, juce::int64 b) const override { return b != 0 ? (double) a / (double) b : std::numeric_limits<double>::infinity(); }
};

} // namespace kobu
