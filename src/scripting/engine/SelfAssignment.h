#pragma once

#include "scripting/engine/AdditionOp.h"
#include "scripting/engine/Expression.h"
#include "scripting/engine/GrowthLimits.h"
#include "scripting/engine/UnqualifiedName.h"

#include <typeinfo>

namespace kobu
{

/** A compound assignment (`x += y`, `++x`): the new value is an operator node over the target
    and the operand, which owns the target; this node only points at it. The target is read
    once inside the operator and assigned once afterwards.
*/
struct KobuJavascriptEngine::RootObject::SelfAssignment : public Expression
{
    SelfAssignment (const ScriptLocation& l, Expression* dest, Expression::Ptr source)
        : Expression (l), target (dest), newValue (std::move (source)),
          addition (dynamic_cast<AdditionOp*> (newValue.get())) {}

    juce::var evaluate (const Scope& s) const override
    {
        if (auto* appended = appendInPlace (s))
            return *appended;

        auto value = newValue->evaluate (s);
        target->assign (s, value);
        return value;
    }

    /** As a statement the value is only stored. */
    PerformResult perform (const Scope& s, juce::var*) const override
    {
        if (appendInPlace (s) == nullptr)
            target->assign (s, newValue->evaluate (s));

        return ok;
    }

    /** `name += text`, where the name holds a text and the operand is read in place (a name
        or a literal, so nothing runs between the two reads): the text is extended where the
        variable holds it, which is the value the addition and the assignment would leave
        there. Returns the variable, or null for any other case, which then runs as written.
    */
    const juce::var* appendInPlace (const Scope& s) const
    {
        if (addition == nullptr || addition->lhs.get() != target || typeid (*target) != typeid (UnqualifiedName))
            return nullptr;

        // The variable that the name reads is the one that its assignment writes.
        auto* stored = const_cast<juce::var*> (target->peek (s));

        if (stored == nullptr || ! stored->isString())
            return nullptr;

        const auto* tail = addition->rhs->peek (s);

        if (tail == nullptr || ! tail->isString())
            return nullptr;

        GrowthLimits::appendText (*stored, *tail, addition->location);
        return stored;
    }

    Statement* getChildStatement (int i) override   { return i == 0 ? newValue.get() : nullptr; }

    Expression* target;
    Expression::Ptr newValue;
    AdditionOp* addition;   // the new value when it is an addition, else null
};

} // namespace kobu
