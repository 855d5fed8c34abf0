/*
 * Swaps a value in for the length of a block, with the node holding the old one in between.
 */
#include "scripting/engine/ScopedSetter.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

RootObject::ScopedSetter::ScopedSetter (const ScriptLocation& l, Expression::Ptr targetExpression, Expression::Ptr valueExpression)
    : ScopedBlockStatement (l),
      target (std::move (targetExpression)),
      value (std::move (valueExpression))
{
}

RootObject::Statement::PerformResult RootObject::ScopedSetter::perform (const Scope& s, juce::var*) const
{
    // Read before the value expression runs, so `.set(x, x + 1)` with x at 5 saves 5 and assigns
    // 6.
    savedValue = target->evaluate (s);
    target->assign (s, value->evaluate (s));
    return ok;
}

void RootObject::ScopedSetter::performExit (const Scope& s) const
{
    target->assign (s, savedValue);
}

} // namespace kobu
