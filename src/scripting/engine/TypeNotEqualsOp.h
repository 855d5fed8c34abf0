/*
 * Runs the strict comparison of TypeEqualsOp and inverts it, so both operators follow one rule.
 */
#pragma once

#include "scripting/engine/TypeEqualsOp.h"

namespace kobu
{

/** `a !== b`: the negation of `===`. */
struct KobuJavascriptEngine::RootObject::TypeNotEqualsOp : public BinaryOperatorBase
{
    TypeNotEqualsOp (const ScriptLocation& l, Expression::Ptr a, Expression::Ptr b)
        : BinaryOperatorBase (l, std::move (a), std::move (b), "!==") {}

    juce::var evaluate (const Scope& s) const override
    {
        // Held in a local so that the left operand is evaluated before the right one.
        const auto a = lhs->evaluate (s);
        return ! TypeEqualsOp::areTypeEqual (a, rhs->evaluate (s));
    }
};

} // namespace kobu
