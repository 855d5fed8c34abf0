#pragma once

#include "scripting/engine/BinaryOperator.h"

namespace kobu
{

/** Left shift of a 32-bit integer by the count modulo 32, giving a 32-bit integer. `buffer << x` fills
    the buffer with the sanitised number, or copies a second buffer into it; `module << b` has a
    script DSP module process a buffer (or an array of buffers) in place. */
struct KobuJavascriptEngine::RootObject::LeftShiftOp : public BinaryOperator
{
    LeftShiftOp (const ScriptLocation& l, Expression::Ptr a, Expression::Ptr b)
        : BinaryOperator (l, std::move (a), std::move (b), "<<") {}

    juce::var applyToInts (juce::int64 a, juce::int64 b) const override { return (int) ((juce::uint32) a << (b & 31)); }
    juce::var applyToArrayOrObject (const juce::var& a, const juce::var& b) const override;
};

} // namespace kobu
