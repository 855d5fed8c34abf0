#pragma once

#include "scripting/engine/Expression.h"

namespace kobu
{

/** `target = newValue`: evaluates the value, assigns it to the target and yields it. An error
    in the value leaves the target unchanged. As a statement the value is moved into the target.
*/
struct KobuJavascriptEngine::RootObject::Assignment : public Expression
{
    Assignment (const ScriptLocation& l, Expression::Ptr dest, Expression::Ptr source)
        : Expression (l), target (std::move (dest)), newValue (std::move (source)) {}

    [[gnu::hot]] juce::var evaluate (const Scope& s) const override
    {
        auto value = newValue->evaluate (s);
        target->assign (s, value);
        return value;
    }

    /** As a statement the value is only stored. */
    [[gnu::hot]] PerformResult perform (const Scope& s, juce::var*) const override
    {
        target->assignMoved (s, newValue->evaluate (s));
        return ok;
    }

    juce::String getDescription() const override   { return " = "; }

    Statement* getChildStatement (int i) override
    {
        return i == 0 ? static_cast<Statement*> (target.get()) : (i == 1 ? newValue.get() : nullptr);
    }

    bool replaceChildStatement (Statement::Ptr& newChild, Statement* old) override
    {
        return old == newValue.get() && takeExpression (newValue, newChild);
    }

    Expression::Ptr target, newValue;
};

} // namespace kobu
