/*
 * Runs an optimisation pass over a statement tree and counts the replacements made. Both entry
 * points end in the same recursive walk: a function value is first reduced to its body, which then
 * serves as the root. The root itself is never offered for replacement, only the statements below
 * it.
 */
#include "scripting/engine/OptimizationPass.h"

#include "scripting/engine/BlockStatement.h"
#include "scripting/engine/FunctionObject.h"
#include "scripting/engine/InlineFunctionObject.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

namespace
{
    int optimiseChildren (RootObject::OptimizationPass& pass, RootObject::Statement* statement)
    {
        int count = 0;

        // The first null child ends the loop, so a null slot would hide the children after it.
        for (int i = 0; auto* child = statement->getChildStatement (i); ++i)
        {
            auto* replacement = pass.getOptimizedStatement (statement, child);

            if (replacement == nullptr || replacement == child)
                continue;

            // Taken over before the attempt, so a refused replacement is released here and not
            // counted.
            RootObject::Statement::Ptr handle (replacement);

            // The old child comes back through the handle and goes with it.
            if (statement->replaceChildStatement (handle, child))
                ++count;
        }

        // Children are fetched afresh because the first loop may have swapped them.
        for (int i = 0; auto* child = statement->getChildStatement (i); ++i)
            count += optimiseChildren (pass, child);

        return count;
    }
}

RootObject::OptimizationPass::OptimisationResult RootObject::OptimizationPass::executePass (Statement* root)
{
    OptimisationResult result { getPassName(), 0 };

    if (root != nullptr)
        result.numOptimizedStatements = optimiseChildren (*this, root);

    return result;
}

int RootObject::OptimizationPass::applyToFunctionValue (const juce::var& value)
{
    if (auto* inlineFunction = dynamic_cast<InlineFunction::Object*> (value.getObject()))
        return inlineFunction->body != nullptr ? executePass (inlineFunction->body.get()).numOptimizedStatements : 0;

    if (auto* function = dynamic_cast<FunctionObject*> (value.getObject()))
        return function->body != nullptr ? executePass (function->body.get()).numOptimizedStatements : 0;

    return 0;
}

} // namespace kobu
