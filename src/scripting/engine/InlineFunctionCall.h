#pragma once

#include "scripting/engine/Expression.h"
#include "scripting/engine/InlineFunctionObject.h"

namespace kobu
{

/** A call of an inline function bound at parse time.

    A call evaluates its arguments first (they may read the parameters of a running call of the
    same function), then runs the body in the caller's scope with those values as its
    parameters. The values stay on the calling thread's stack, in a RunningCall that is linked
    into that thread's chain of running inline calls while the body runs; parameter and local
    references find their call there. The node itself keeps no run state, so any number of
    threads may run it at once.

    A call of the function from inside its own body starts with void locals and gives the outer
    call's locals back when it ends, also by an error. The locals of an outermost call are set
    to void when it ends.

    Calls count towards the script call depth and its stack bound like script function calls.
*/
struct KobuJavascriptEngine::RootObject::InlineFunction::FunctionCall : public Expression
{
    /** Arguments up to this number are held on the stack while a call starts. */
    static constexpr int numArgumentsOnStack = 8;

    /** One call running on a thread: it lives on that thread's stack for as long as the body
        runs. The calls running on a thread form a chain, innermost first.
    */
    struct RunningCall
    {
        const Object* function = nullptr;
        const FunctionCall* node = nullptr;
        juce::var* parameters = nullptr;
        Object::ThreadRecord* record = nullptr;
        const RunningCall* previous = nullptr;
    };

    /** The innermost call of the function running on the calling thread, or null. */
    static const RunningCall* findRunningCall (const Object& function) noexcept;

    /** A node that keeps its function alive. */
    FunctionCall (const ScriptLocation& l, Object::Ptr function);

    /** The function's own record, which must not keep it alive. */
    FunctionCall (const ScriptLocation& l, Object& function);

    juce::var evaluate (const Scope&) const override;
    juce::String getDescription() const override;

    Statement* getChildStatement (int i) override
    {
        return juce::isPositiveAndBelow (i, (int) arguments.size()) ? arguments[(size_t) i].get() : nullptr;
    }

    bool replaceChildStatement (Statement::Ptr& newChild, Statement* old) override
    {
        for (auto& a : arguments)
            if (a.get() == old)
                return takeExpression (a, newChild);

        return false;
    }

    /** Runs the function with the values (one per parameter) as its parameters. The values
        must stay in place until the call returns; the body cannot change them.

        A call from native code starts the run's time limit just before it calls
        (timeLimitJustStarted): the clock need not be read again at once, only the step budget
        counts the check.
    */
    juce::var callWithValues (const Scope&, juce::var* values, bool timeLimitJustStarted = false) const;

    Object* function = nullptr;
    Object::Ptr functionHolder;
    std::vector<Expression::Ptr> arguments;
};

} // namespace kobu
