#pragma once

#include "scripting/engine/Statement.h"

namespace kobu
{

/** The base of the nodes that produce a value. Performed as a statement it evaluates itself
    and drops the value. A plain Expression evaluates to undefined (an empty expression, such
    as `undefined` or a missing initialiser).
*/
struct KobuJavascriptEngine::RootObject::Expression : public Statement
{
    using Ptr = std::unique_ptr<Expression>;

    using Statement::Statement;

    PerformResult perform (const Scope&, juce::var*) const override;
    juce::String getDescription() const override;

    virtual juce::var evaluate (const Scope&) const;

    /** Stores a value in what the expression names; raises "Cannot assign to this
        expression!" for expressions that name nothing.
    */
    virtual void assign (const Scope&, const juce::var&) const;

    /** As assign, for a value that the caller no longer needs: the expression may move it
        into place instead of copying it (which saves counting a container's holders up and
        down again).
    */
    virtual void assignMoved (const Scope& s, juce::var&& newValue) const   { assign (s, newValue); }

    virtual juce::Identifier getVariableName() const    { return {}; }

    /** The value without a copy, when the expression can point at where it is stored (a
        name, a literal); null otherwise. The pointer is valid only until anything else is
        evaluated or assigned, so callers read it at once.
    */
    virtual const juce::var* peek (const Scope&) const  { return nullptr; }

    /** Takes the new child out of the handle when it is an expression. */
    static bool takeExpression (Ptr& target, Statement::Ptr& newChild);
};

} // namespace kobu
