#pragma once

#include "scripting/engine/Expression.h"

namespace kobu
{

/** A compound assignment (`x += y`, `++x`): the new value is an operator node over the target
    and the operand, which owns the target; this node only points at it. The target is read
    once inside the operator and assigned once afterwards.
*/
struct KobuJavascriptEngine::RootObject::SelfAssignment : public Expression
{
    SelfAssignment (const ScriptLocation& l, Expression* dest, Expression::Ptr source)
        : Expression (l), target (dest), newValue (std::move (source)) {}

    juce::var evaluate (const Scope& s) const override
    {
        auto value = newValue->evaluate (s);
        target->assign (s, value);
        return value;
    }

    /** As a statement the value is only stored. */
    PerformResult perform (const Scope& s, juce::var*) const override
    {
        target->assign (s, newValue->evaluate (s));
        return ok;
    }

    Statement* getChildStatement (int i) override   { return i == 0 ? newValue.get() : nullptr; }

    Expression* target;
    Expression::Ptr newValue;
};

} // namespace kobu
