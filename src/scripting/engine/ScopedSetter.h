#pragma once

#include "scripting/engine/ScopedBlockStatement.h"

namespace kobu
{

/** `.set(target, value)`: gives a variable, property or element a value for the rest of the
    block and puts the old value back when the block is left, also by an error.

    The saved value stays in the node until the next run.
*/
struct KobuJavascriptEngine::RootObject::ScopedSetter : public ScopedBlockStatement
{
    ScopedSetter (const ScriptLocation& l, Expression::Ptr targetExpression, Expression::Ptr valueExpression);

    /** Saves the target's value, then assigns the value. */
    PerformResult perform (const Scope&, juce::var*) const override;

    /** Assigns the saved value back. */
    void performExit (const Scope&) const override;

    Expression::Ptr target, value;
    mutable juce::var savedValue;
};

} // namespace kobu
