#pragma once

#include "scripting/engine/ScopedBlockStatement.h"

namespace kobu
{

/** `.bypass(broadcaster, resend)`: bypasses a broadcaster while the rest of the block runs and
    restores its bypass state afterwards; when that makes it active again and the resend value
    is true, it sends its current values again.

    The first expression must yield a broadcaster, else the entry raises "expression is not a
    broadcaster" and the exit only evaluates the resend expression. This build has no script
    broadcasters yet, so every value is refused that way.
*/
struct KobuJavascriptEngine::RootObject::ScopedBypasser : public ScopedBlockStatement
{
    ScopedBypasser (const ScriptLocation& l, Expression::Ptr broadcaster, Expression::Ptr resend);

    PerformResult perform (const Scope&, juce::var*) const override;
    void performExit (const Scope&) const override;

    Expression::Ptr broadcasterExpression, resendExpression;

    /** The bypass state that the broadcaster had when the current run started. */
    mutable bool wasBypassed = false;
};

} // namespace kobu
