/*
 * Runs one of two branches depending on a condition, and lets code that walks the tree reach and
 * replace all three parts. The child slots are fixed at 0 to 2 and end with null.
 */
#pragma once

#include "scripting/engine/Expression.h"

namespace kobu
{

/** `if (condition) a else b`; the parser always gives both branches (an empty statement for a
    missing else).
*/
struct KobuJavascriptEngine::RootObject::IfStatement : public Statement
{
    using Statement::Statement;

    PerformResult perform (const Scope& s, juce::var* returnValue) const override
    {
        // Only the chosen branch runs, and its result is passed on unchanged, so a return inside
        // it reaches the enclosing statement. Neither branch may be null here.
        return (condition->evaluate (s) ? trueBranch : falseBranch)->perform (s, returnValue);
    }

    juce::String getDescription() const override
    {
        return "if(...) (line " + juce::String (location.getLine()) + ")";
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
        // The condition slot holds an Expression, so a plain Statement cannot simply be swapped in
        // as it can for a branch.
        if (old == condition.get())
            return Expression::takeExpression (condition, newChild);

        for (auto* branch : { &trueBranch, &falseBranch })
        {
            if (old == branch->get())
            {
                // After the swap the caller's pointer owns the old branch.
                std::swap (*branch, newChild);
                return true;
            }
        }

        return false;
    }

    Expression::Ptr condition;
    Statement::Ptr trueBranch, falseBranch;
};

} // namespace kobu
