#pragma once

#include "scripting/engine/ScopedBlockStatement.h"

#include <vector>

namespace kobu
{

/** `.call(function, arguments...)`: calls a function when the block starts and again when it
    is left (also by an error), each time with freshly evaluated arguments.

    The function expression is evaluated at the entry only; a value that is not callable (a
    script function, an inline function or a broadcaster, which sends the values as a message)
    raises "expression is not a callable object", and the exit then calls nothing. What the
    call returns is dropped; an error inside a script function passes on like any error of the
    block.
*/
struct KobuJavascriptEngine::RootObject::ScopedCall : public ScopedBlockStatement
{
    ScopedCall (const ScriptLocation& l, Expression::Ptr functionExpression, std::vector<Expression::Ptr> argumentExpressions);

    PerformResult perform (const Scope&, juce::var*) const override;
    void performExit (const Scope&) const override;

    /** True for the values that the statement can call. */
    static bool isCallable (const juce::var& v) noexcept;

    Expression::Ptr function;
    std::vector<Expression::Ptr> arguments;

    /** One per argument; void between calls. */
    mutable juce::Array<juce::var> argumentValues;

    /** The function found by the entry of the current run (void when it was not callable). It
        is released when the run ends.
    */
    mutable juce::var callable;

private:
    void callWithFreshArguments (const Scope&) const;
};

} // namespace kobu
