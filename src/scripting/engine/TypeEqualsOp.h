#pragma once

#include "scripting/engine/BinaryOperatorBase.h"

namespace kobu
{

/** `a === b`: the same kind of value and the same value. int, int64, bool, double, string,
    object, array, buffer, method and binary data are all different kinds, so `1 === 1.0` and
    `(1 << 0) === 1` are false (a shift gives a 32-bit integer, a literal a 64-bit one).
*/
struct KobuJavascriptEngine::RootObject::TypeEqualsOp : public BinaryOperatorBase
{
    TypeEqualsOp (const ScriptLocation& l, Expression::Ptr a, Expression::Ptr b)
        : BinaryOperatorBase (l, std::move (a), std::move (b), "===") {}

    juce::var evaluate (const Scope& s) const override
    {
        const auto a = lhs->evaluate (s);
        return areTypeEqual (a, rhs->evaluate (s));
    }

    static bool areTypeEqual (const juce::var& a, const juce::var& b);
};

} // namespace kobu
