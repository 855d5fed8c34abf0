#pragma once

#include "scripting/engine/Expression.h"

namespace kobu
{

/** `parent.child`: a member of an object, or the length of an array, buffer or text.

    A member that a value does not have reads as undefined. Only objects take assignments
    (native objects through AssignableDotObject, which also answers their reads; a member the
    native object refuses raises "Cannot assign to <name> property"); assigning a
    member of anything else raises "Cannot assign to this expression!". An assignment to a
    native object that is a ConstScriptingObject reports its place to the object first
    (ConstScriptingObject::recordCallLocation).
*/
struct KobuJavascriptEngine::RootObject::DotOperator : public Expression
{
    DotOperator (const ScriptLocation& l, Expression::Ptr p, const juce::Identifier& c)
        : Expression (l), parent (std::move (p)), child (c) {}

    [[gnu::hot]] juce::var evaluate (const Scope&) const override;
    [[gnu::hot]] void assign (const Scope&, const juce::var&) const override;
    [[gnu::hot]] void assignMoved (const Scope&, juce::var&&) const override;

    /** True for a constant of a native object that a constant expression gives: the parent is
        constant and its value (made without a function's or the root's scope) is a
        ConstScriptingObject that has a constant of the member's name.
    */
    bool isConstant() const override;

    juce::String getDescription() const override       { return parent->getDescription() + "." + child.toString(); }
    Statement* getChildStatement (int i) override       { return i == 0 ? parent.get() : nullptr; }

    Expression::Ptr parent;
    juce::Identifier child;

private:
    /** assign, for a value that is copied (a const reference) or moved (an rvalue). */
    template <typename Value>
    [[gnu::hot]] void store (const Scope&, Value&& newValue) const;

    /** Checks and stores the value as the member of a plain object, which p holds. */
    template <typename Value>
    [[gnu::hot]] void storeIntoPlainObject (const Scope&, const juce::var& p, juce::DynamicObject& object, Value&& newValue) const;
};

} // namespace kobu
