/*
 * Silences a broadcaster for the length of a block: the entry records the earlier bypass state in
 * the node, and the exit works from that record.
 */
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
    const auto value = broadcasterExpression->evaluate (s);

    if (auto* b = dynamic_cast<ScriptingObjects::ScriptBroadcaster*> (value.getObject()))
    {
        broadcaster = b;
        wasBypassed = b->isBypassed();
        b->setBypassed (true);
        return ok;
    }

    // Clears what an earlier run left in the node: the exit also runs after a failed entry and
    // would otherwise act on that old broadcaster.
    broadcaster = nullptr;
    wasBypassed = false;
    location.raiseError ("expression is not a broadcaster");
}

void RootObject::ScopedBypasser::performExit (const Scope& s) const
{
    // Evaluated on every exit, whatever it finds to restore.
    const auto shouldResend = (bool) resendExpression->evaluate (s);

    auto* b = broadcaster.get();

    // Equal states leave nothing to undo: it was bypassed before the block, or code in the block
    // has already reactivated it.
    if (b == nullptr || b->isBypassed() == wasBypassed)
        return;

    b->setBypassed (wasBypassed);

    // A broadcaster that was bypassed before the block stays so and sends nothing.
    if (! wasBypassed && shouldResend)
        b->resendLastMessage (juce::var (false));
}

} // namespace kobu
