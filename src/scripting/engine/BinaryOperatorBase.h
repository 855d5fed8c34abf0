/*
 * Holds what two-operand nodes have in common: ownership of both operands, and access to them as
 * children 0 and 1, so that a tree pass can visit or replace them.
 */
#pragma once

#include "scripting/engine/Expression.h"

namespace kobu
{

/** The base of the two-operand operators: owns both operands and remembers its token. */
struct KobuJavascriptEngine::RootObject::BinaryOperatorBase : public Expression
{
    BinaryOperatorBase (const ScriptLocation& l, Expression::Ptr a, Expression::Ptr b, const char* op)
        : Expression (l), lhs (std::move (a)), rhs (std::move (b)), operation (op)
    {
    }

    bool isConstant() const override                { return lhs->isConstant() && rhs->isConstant(); }

    Statement* getChildStatement (int i) override
    {
        return i == 0 ? static_cast<Statement*> (lhs.get()) : (i == 1 ? rhs.get() : nullptr);
    }

    bool replaceChildStatement (Statement::Ptr& newChild, Statement* old) override
    {
        if (old == lhs.get())   return takeExpression (lhs, newChild);
        if (old == rhs.get())   return takeExpression (rhs, newChild);
        return false;
    }

    Expression::Ptr lhs, rhs;
    // Not copied, so the text must outlive the node; a string literal such as "&" does.
    const char* operation;
};

} // namespace kobu
