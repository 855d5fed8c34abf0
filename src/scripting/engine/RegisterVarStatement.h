#pragma once

#include "scripting/engine/Expression.h"
#include "scripting/engine/VarRegister.h"

namespace kobu
{

/** `reg name = value;`: stores the value in the namespace's register of that name. */
struct KobuJavascriptEngine::RootObject::RegisterVarStatement : public Statement
{
    RegisterVarStatement (const ScriptLocation& l, VarRegister* r, const juce::Identifier& registerName, Expression::Ptr init)
        : Statement (l), registers (r), name (registerName), initialiser (std::move (init)) {}

    PerformResult perform (const Scope& s, juce::var*) const override
    {
        registers->addRegister (name, initialiser->evaluate (s));
        return ok;
    }

    Statement* getChildStatement (int i) override       { return i == 0 ? initialiser.get() : nullptr; }

    VarRegister* registers;
    juce::Identifier name;
    Expression::Ptr initialiser;
};

} // namespace kobu
