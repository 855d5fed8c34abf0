/*
 * Gives expressions their defaults: performed as a statement they evaluate and report ok, and they
 * refuse assignment unless a subclass overrides it.
 */
#include "scripting/engine/Expression.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

RootObject::Statement::PerformResult RootObject::Expression::perform (const Scope& s, juce::var*) const
{
    evaluate (s);
    return ok;
}

juce::String RootObject::Expression::getDescription() const
{
    return getVariableName().toString();
}

juce::var RootObject::Expression::evaluate (const Scope&) const
{
    return juce::var::undefined();
}

void RootObject::Expression::assign (const Scope&, const juce::var&) const
{
    location.raiseError ("Cannot assign to this expression!");
}

bool RootObject::Expression::takeExpression (Ptr& target, Statement::Ptr& newChild)
{
    auto* e = dynamic_cast<Expression*> (newChild.get());

    if (e == nullptr)
        return false;

    // Ownership moves only after the cast has succeeded, so on false both handles are unchanged.
    // On success the replaced child comes back in newChild, still owned by the caller.
    newChild.release();
    Statement::Ptr old (target.release());
    target.reset (e);
    newChild = std::move (old);
    return true;
}

} // namespace kobu
