#pragma once

#include "scripting/engine/Expression.h"
#include "scripting/engine/InlineFunctionObject.h"

namespace kobu
{

/** A call of an inline function bound at parse time; it holds the values of the parameters of
    the call that runs through it.

    A call evaluates its arguments first (they may read the parameters of a running call of the
    same function), then puts them in place of the values the node held, makes itself the
    function's current call on this thread and runs the body in the caller's scope. When the
    call ends, also by an error, the node gets back the values it held and the function its
    previous current call, so a call of the function from its own body leaves the outer call's
    parameters and locals as they were. The locals of an outermost call are set to void when it
    ends.

    Calls count towards the script call depth and its stack bound like script function calls.
*/
struct KobuJavascriptEngine::RootObject::InlineFunction::FunctionCall : public Expression
{
    /** Arguments up to this number are held on the stack while a call starts. */
    static constexpr int numArgumentsOnStack = 8;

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

    /** Runs the function with the values (one per parameter) in place of the node's parameter
        values; afterwards the values hold what the node held before.
    */
    juce::var callWithValues (const Scope&, juce::var* values) const;

    Object* function = nullptr;
    Object::Ptr functionHolder;
    std::vector<Expression::Ptr> arguments;

    /** The parameter values of the call running through this node. */
    mutable juce::Array<juce::var> parameterValues;
};

} // namespace kobu
