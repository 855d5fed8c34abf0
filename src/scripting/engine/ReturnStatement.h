#pragma once

#include "scripting/engine/Expression.h"

namespace kobu
{

/** `return value`: stores the value through the return slot and ends the function. Without a
    slot nothing is evaluated.
*/
struct KobuJavascriptEngine::RootObject::ReturnStatement : public Statement
{
    ReturnStatement (const ScriptLocation& l, Expression::Ptr v) : Statement (l), returnValue (std::move (v)) {}

    PerformResult perform (const Scope& s, juce::var* result) const override
    {
        if (result != nullptr)
            *result = returnValue->evaluate (s);

        return returnHit;
    }

    Statement* getChildStatement (int i) override   { return i == 0 ? returnValue.get() : nullptr; }

    bool replaceChildStatement (Statement::Ptr& newChild, Statement* old) override
    {
        return old == returnValue.get() && Expression::takeExpression (returnValue, newChild);
    }

    Expression::Ptr returnValue;
};

} // namespace kobu
