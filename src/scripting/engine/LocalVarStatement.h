/*
 * The node for declaring a local: perform stores the value of its single child, the initialiser,
 * in the owner's slot.
 */
#pragma once

#include "scripting/engine/Expression.h"
#include "scripting/engine/InlineFunction.h"

namespace kobu
{

/** `local name = value;` in an inline function body: sets the local of the calling thread. */
struct KobuJavascriptEngine::RootObject::LocalVarStatement : public Expression
{
    LocalVarStatement (const ScriptLocation& l, InlineFunction::Object* f, const juce::Identifier& localName, Expression::Ptr init);

    PerformResult perform (const Scope&, juce::var*) const override;
    // Used as an expression, the declaration still stores its value but yields undefined.
    juce::var evaluate (const Scope& s) const override  { perform (s, nullptr); return juce::var::undefined(); }
    void assign (const Scope&, const juce::var&) const override {}

    Statement* getChildStatement (int i) override       { return i == 0 ? initialiser.get() : nullptr; }

    bool replaceChildStatement (Statement::Ptr& newChild, Statement* old) override
    {
        return old == initialiser.get() && takeExpression (initialiser, newChild);
    }

    InlineFunction::Object* owner;
    juce::Identifier name;
    // Given out by addLocalName at construction, so a run reaches the slot without looking up the
    // name.
    int index;
    Expression::Ptr initialiser;
};

} // namespace kobu
