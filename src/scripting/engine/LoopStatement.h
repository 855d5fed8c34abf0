#pragma once

#include "scripting/engine/Expression.h"

namespace kobu
{

/** The loops: `while`, `do ... while`, the counting `for` and the for-in loop.

    The first pass and every timeCheckInterval-th pass after it check the time limit of the run,
    so that a loop that never ends stops with the time-out error at the loop instead of hanging.
    (A single pass is bounded: its own loops and calls check the limit themselves.)

    A for-in loop iterates the elements of an array, the samples of a buffer, the property
    names of an object or the element records of a fixed-layout array (of a stack, the ones in
    use). The state of a run (the iterated value and the position) lives in the
    run, not in the node, so a function that recurses through its own loop does not disturb
    the outer pass; the loop's IteratorName reads the innermost run of its loop.
*/
struct KobuJavascriptEngine::RootObject::LoopStatement : public Statement
{
    struct IteratorName;

    static constexpr int timeCheckInterval = 32;

    LoopStatement (const ScriptLocation& l, bool isDo) : Statement (l), isDoLoop (isDo) {}

    [[gnu::hot]] PerformResult perform (const Scope&, juce::var* returnValue) const override;

    juce::String getDescription() const override;
    Statement* getChildStatement (int i) override;
    bool replaceChildStatement (Statement::Ptr& newChild, Statement* old) override;

    Statement::Ptr initialiser, iterator, body;
    Expression::Ptr condition, iteratedExpression;
    bool isDoLoop = false;
    bool isForIn = false;

private:
    PerformResult performForIn (const Scope&, juce::var* returnValue) const;
};

} // namespace kobu
