#pragma once

#include "scripting/engine/Error.h"
#include "scripting/engine/Expression.h"
#include "scripting/engine/VarRegister.h"

namespace kobu
{

/** `reg name = value;`: stores the value in the namespace's register of that name. */
struct KobuJavascriptEngine::RootObject::RegisterVarStatement : public Statement
{
    RegisterVarStatement (const ScriptLocation& l, VarRegister* r, const juce::Identifier& registerName, Expression::Ptr init)
        : Statement (l), registers (r), name (registerName), initialiser (std::move (init)) {}

    /** A text thrown while the value is made becomes a script error at the declaration. */
    PerformResult perform (const Scope& s, juce::var*) const override
    {
        try
        {
            registers->addRegister (name, initialiser->evaluate (s));
        }
        catch (const juce::String& message)
        {
            throw Error::fromLocation (location, message);
        }

        return ok;
    }

    Statement* getChildStatement (int i) override       { return i == 0 ? initialiser.get() : nullptr; }

    VarRegister* registers;
    juce::Identifier name;
    Expression::Ptr initialiser;
};

} // namespace kobu
