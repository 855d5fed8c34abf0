#pragma once

#include "scripting/engine/BinaryOperatorBase.h"

namespace kobu
{

/** `a && b`: false without evaluating b when a is false, else b as a bool. Always a bool. */
struct KobuJavascriptEngine::RootObject::LogicalAndOp : public BinaryOperatorBase
{
    LogicalAndOp (const ScriptLocation& l, Expression::Ptr a, Expression::Ptr b)
        : BinaryOperatorBase (l, std::move (a), std::move (b), "&&") {}

    juce::var evaluate (const Scope& s) const override
    {
        return (bool) lhs->evaluate (s) && (bool) rhs->evaluate (s);
    }
};

} // namespace kobu
