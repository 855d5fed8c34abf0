#pragma once

#include "scripting/engine/Expression.h"

namespace kobu
{

/** A parenthesised comma list `(a, b)`. It exists for the parser, which turns it into the
    parameter names of an arrow function; as a value it is void and nothing in it runs.
*/
struct KobuJavascriptEngine::RootObject::ExpressionList : public Expression
{
    using Expression::Expression;

    juce::var evaluate (const Scope&) const override    { return {}; }
    bool isConstant() const override                    { return true; }

    Statement* getChildStatement (int i) override
    {
        return juce::isPositiveAndBelow (i, (int) expressions.size()) ? expressions[(size_t) i].get() : nullptr;
    }

    std::vector<Expression::Ptr> expressions;
};

} // namespace kobu
