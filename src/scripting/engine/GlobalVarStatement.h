#pragma once

#include "scripting/engine/Expression.h"

namespace kobu
{

/** `global name = value;`: sets the property of the globals object shared by all scripts. */
struct KobuJavascriptEngine::RootObject::GlobalVarStatement : public Statement
{
    GlobalVarStatement (const ScriptLocation& l, const juce::Identifier& globalName, Expression::Ptr init)
        : Statement (l), name (globalName), initialiser (std::move (init)) {}

    PerformResult perform (const Scope&, juce::var*) const override;

    Statement* getChildStatement (int i) override       { return i == 0 ? initialiser.get() : nullptr; }

    juce::Identifier name;
    Expression::Ptr initialiser;
};

} // namespace kobu
