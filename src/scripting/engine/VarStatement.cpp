/*
 * Evaluates the initialiser and hands the result to the current scope object, without walking the
 * parent scopes.
 */
#include "scripting/engine/VarStatement.h"

#include "scripting/engine/Scope.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

RootObject::Statement::PerformResult RootObject::VarStatement::perform (const Scope& s, juce::var*) const
{
    storeProperty (*s.scope, name, initialiser->evaluate (s), lastIndex);
    return ok;
}

juce::var RootObject::VarStatement::evaluate (const Scope& s) const
{
    // Nothing here reads the return slot, so null will do.
    perform (s, nullptr);
    return juce::var::undefined();
}

juce::String RootObject::VarStatement::getDescription() const
{
    return "var " + name.toString() + " = [...] (line " + juce::String (location.getLine()) + ")";
}

} // namespace kobu
