#pragma once

#include "scripting/engine/BinaryOperator.h"

#include <limits>

namespace kobu
{

/** The remainder, with the sign of the dividend. Doubles are first rounded to the nearest 32-bit integer
    (halves to even). A divisor of 0 gives the double +infinity; the smallest integer by -1 gives 0. */
struct KobuJavascriptEngine::RootObject::ModuloOp : public BinaryOperator
{
    ModuloOp (const ScriptLocation& l, Expression::Ptr a, Expression::Ptr b)
        : BinaryOperator (l, std::move (a), std::move (b), "%") {}

    juce::var applyToDoubles (double a, double b) const override;
    [[gnu::hot]] juce::var applyToInts (juce::int64 a, juce::int64 b) const override;
};

} // namespace kobu
