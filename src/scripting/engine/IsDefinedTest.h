/*
 * Evaluates its operand and tests only the kind of value that comes back, so 0, false and an empty
 * string all count as defined.
 */
#pragma once

#include "scripting/engine/Expression.h"

namespace kobu
{

/** `isDefined (x)`: false when x is undefined or void, true otherwise. */
struct KobuJavascriptEngine::RootObject::IsDefinedTest : public Expression
{
    IsDefinedTest (const ScriptLocation& l, Expression::Ptr e) : Expression (l), expression (std::move (e)) {}

    juce::var evaluate (const Scope& s) const override
    {
        const auto v = expression->evaluate (s);
        return ! (v.isUndefined() || v.isVoid());
    }

    // The test depends on nothing but its operand, so it is constant exactly when the operand is.
    bool isConstant() const override                { return expression->isConstant(); }
    Statement* getChildStatement (int i) override   { return i == 0 ? expression.get() : nullptr; }

    Expression::Ptr expression;
};

} // namespace kobu
