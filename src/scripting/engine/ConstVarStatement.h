#pragma once

#include "scripting/engine/Expression.h"
#include "scripting/engine/JavascriptNamespace.h"

namespace kobu
{

/** `const var name = value;`: stores the value in the namespace's table of constants. */
struct KobuJavascriptEngine::RootObject::ConstVarStatement : public Statement
{
    ConstVarStatement (const ScriptLocation& l, JavascriptNamespace* n, const juce::Identifier& constName, Expression::Ptr init)
        : Statement (l), ns (n), name (constName), initialiser (std::move (init)) {}

    PerformResult perform (const Scope& s, juce::var*) const override
    {
        ns->constObjects.set (name, initialiser->evaluate (s));
        return ok;
    }

    /** The name and the value's description after its object: "knobaddKnob()" for
        `const var knob = Content.addKnob (...)`.
    */
    juce::String getDescription() const override
    {
        return name.toString() + initialiser->getDescription().fromFirstOccurrenceOf (".", false, false);
    }

    Statement* getChildStatement (int i) override       { return i == 0 ? initialiser.get() : nullptr; }

    bool replaceChildStatement (Statement::Ptr& newChild, Statement* old) override
    {
        return old == initialiser.get() && Expression::takeExpression (initialiser, newChild);
    }

    JavascriptNamespace* ns;
    juce::Identifier name;
    Expression::Ptr initialiser;
};

} // namespace kobu
