#pragma once

#include "scripting/engine/Expression.h"

#include <atomic>

namespace kobu
{

/** `var name = initialiser`: stores the value as a property of the running function's scope
    object (the root for top-level code) each time it runs. As an expression it yields
    undefined.
*/
struct KobuJavascriptEngine::RootObject::VarStatement : public Expression
{
    VarStatement (const ScriptLocation& l, const juce::Identifier& n, Expression::Ptr init)
        : Expression (l), name (n), initialiser (std::move (init)) {}

    [[gnu::hot]] PerformResult perform (const Scope&, juce::var*) const override;
    juce::var evaluate (const Scope& s) const override;
    void assign (const Scope&, const juce::var&) const override {}

    juce::String getDescription() const override;
    Statement* getChildStatement (int i) override   { return i == 0 ? initialiser.get() : nullptr; }

    bool replaceChildStatement (Statement::Ptr& newChild, Statement* old) override
    {
        return old == initialiser.get() && takeExpression (initialiser, newChild);
    }

    juce::Identifier name;
    Expression::Ptr initialiser;

private:
    // Where the name was found in the scope last (see storeProperty).
    mutable std::atomic<int> lastIndex { -1 };
};

} // namespace kobu
