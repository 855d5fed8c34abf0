/*
 * Evaluates an initialiser in the current scope and stores the result among the callback's locals,
 * where Callback voids it after the run.
 */
#pragma once

#include "scripting/engine/Callback.h"
#include "scripting/engine/Expression.h"

namespace kobu
{

/** `local name = value;` in a callback body: sets the callback's local. */
struct KobuJavascriptEngine::RootObject::CallbackLocalStatement : public Statement
{
    CallbackLocalStatement (const ScriptLocation& l, Callback* c, const juce::Identifier& localName, Expression::Ptr init)
        : Statement (l), callback (c), name (localName), initialiser (std::move (init)) {}

    PerformResult perform (const Scope& s, juce::var*) const override
    {
        // The initialiser is evaluated before the store, so if it throws, the local keeps its
        // previous value.
        storeValue (callback->localProperties, name, initialiser->evaluate (s));
        return ok;
    }

    Statement* getChildStatement (int i) override       { return i == 0 ? initialiser.get() : nullptr; }

    // Not owned: the callback has to outlive this statement.
    Callback* callback;
    juce::Identifier name;
    Expression::Ptr initialiser;
};

} // namespace kobu
