#pragma once

#include "scripting/engine/BinaryOperator.h"

namespace kobu
{

/** Unsigned right shift of a 32-bit integer by the count modulo 32, stored as a signed 32-bit value. */
struct KobuJavascriptEngine::RootObject::RightShiftUnsignedOp : public BinaryOperator
{
    RightShiftUnsignedOp (const ScriptLocation& l, Expression::Ptr a, Expression::Ptr b)
        : BinaryOperator (l, std::move (a), std::move (b), ">>>") {}

    juce::var applyToInts (juce::int64 a, juce::int64 b) const override { return (int) ((juce::uint32) a >> (b & 31)); }
};

} // namespace kobu
