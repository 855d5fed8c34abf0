#include "scripting/engine/ScopedBypasser.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

RootObject::ScopedBypasser::ScopedBypasser (const ScriptLocation& l, Expression::Ptr broadcaster, Expression::Ptr resend)
    : ScopedBlockStatement (l),
      broadcasterExpression (std::move (broadcaster)),
      resendExpression (std::move (resend))
{
}

RootObject::Statement::PerformResult RootObject::ScopedBypasser::perform (const Scope& s, juce::var*) const
{
    broadcasterExpression->evaluate (s);
    wasBypassed = false;
    location.raiseError ("expression is not a broadcaster");
}

void RootObject::ScopedBypasser::performExit (const Scope& s) const
{
    // Evaluated on every exit, whatever it finds to restore.
    resendExpression->evaluate (s);
}

} // namespace kobu
