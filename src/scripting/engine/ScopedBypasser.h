#pragma once

#include "scripting/api/ScriptBroadcaster.h"
#include "scripting/engine/ScopedBlockStatement.h"

namespace kobu
{

/** `.bypass(broadcaster, resend)`: bypasses a broadcaster while the rest of the block runs and
    restores its bypass state afterwards; when that makes it active again and the resend value
    is true, it sends its current values again.

    The first expression must yield a broadcaster, else the entry raises "expression is not a
    broadcaster" and the exit only evaluates the resend expression. The broadcaster is held
    weakly: one that is gone by the end of the block is left alone.
*/
struct KobuJavascriptEngine::RootObject::ScopedBypasser : public ScopedBlockStatement
{
    ScopedBypasser (const ScriptLocation& l, Expression::Ptr broadcaster, Expression::Ptr resend);

    PerformResult perform (const Scope&, juce::var*) const override;
    void performExit (const Scope&) const override;

    Expression::Ptr broadcasterExpression, resendExpression;

    /** The broadcaster of the current run, and the bypass state it had when the run started. */
    mutable juce::WeakReference<ScriptingObjects::ScriptBroadcaster> broadcaster;
    mutable bool wasBypassed = false;
};

} // namespace kobu
