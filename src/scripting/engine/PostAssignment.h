#pragma once

#include "scripting/engine/SelfAssignment.h"
#include "scripting/engine/UnqualifiedName.h"

namespace kobu
{

/** `x++` and `x--`: assigns the new value and yields the old one.

    The target is read, then read again by the new value, then assigned, so the sub-expressions
    of a subscript target run three times. Performed as a statement on a plain name (reading
    which has no side effects), the first read is left out.
*/
struct KobuJavascriptEngine::RootObject::PostAssignment : public SelfAssignment
{
    PostAssignment (const ScriptLocation& l, Expression* dest, Expression::Ptr source)
        : SelfAssignment (l, dest, std::move (source)),
          targetIsPlainName (dynamic_cast<UnqualifiedName*> (dest) != nullptr)
    {
    }

    [[gnu::hot]] PerformResult perform (const Scope& s, juce::var*) const override
    {
        if (targetIsPlainName)
            target->assign (s, newValue->evaluate (s));
        else
            evaluate (s);

        return ok;
    }

    [[gnu::hot]] juce::var evaluate (const Scope& s) const override
    {
        auto oldValue = target->evaluate (s);
        target->assign (s, newValue->evaluate (s));
        return oldValue;
    }

    const bool targetIsPlainName;
};

} // namespace kobu
