/*
 * Picks one of two expressions by a condition, for reading as well as for assigning. The node owns
 * all three parts and offers them as children, so that a tree walk can visit or replace them.
 */
#pragma once

#include "scripting/engine/Expression.h"

namespace kobu
{

/** `condition ? a : b`: evaluates only the chosen branch; assigning to it assigns to the
    chosen branch.
*/
struct KobuJavascriptEngine::RootObject::ConditionalOp : public Expression
{
    ConditionalOp (const ScriptLocation& l, Expression::Ptr c, Expression::Ptr t, Expression::Ptr f)
        : Expression (l), condition (std::move (c)), trueBranch (std::move (t)), falseBranch (std::move (f)) {}

    juce::var evaluate (const Scope& s) const override
    {
        // Evaluates the condition anew on each call, as assign() does: reading and then assigning
        // runs its side effects twice and may reach different branches.
        return (condition->evaluate (s) ? trueBranch : falseBranch)->evaluate (s);
    }

    void assign (const Scope& s, const juce::var& v) const override
    {
        (condition->evaluate (s) ? trueBranch : falseBranch)->assign (s, v);
    }

    bool isConstant() const override
    {
        // A constant condition is not enough: `true ? 1 : x` counts as constant only if x does
        // too.
        return condition->isConstant() && trueBranch->isConstant() && falseBranch->isConstant();
    }

    Statement* getChildStatement (int i) override
    {
        switch (i)
        {
            case 0:  return condition.get();
            case 1:  return trueBranch.get();
            case 2:  return falseBranch.get();
            default: return nullptr;
        }
    }

    bool replaceChildStatement (Statement::Ptr& newChild, Statement* old) override
    {
        // Children are matched by address, and an unknown one returns false with all three parts
        // unchanged.
        if (old == condition.get())     return takeExpression (condition, newChild);
        if (old == trueBranch.get())    return takeExpression (trueBranch, newChild);
        if (old == falseBranch.get())   return takeExpression (falseBranch, newChild);
        return false;
    }

    Expression::Ptr condition, trueBranch, falseBranch;
};

} // namespace kobu
