#pragma once

#include "scripting/engine/BinaryOperatorBase.h"

namespace kobu
{

/** `a || b`: true without evaluating b when a is true, else b as a bool. Always a bool. */
struct KobuJavascriptEngine::RootObject::LogicalOrOp : public BinaryOperatorBase
{
    LogicalOrOp (const ScriptLocation& l, Expression::Ptr a, Expression::Ptr b)
        : BinaryOperatorBase (l, std::move (a), std::move (b), "||") {}

    juce::var evaluate (const Scope& s) const override
    {
        return (bool) lhs->evaluate (s) || (bool) rhs->evaluate (s);
    }
};

} // namespace kobu
