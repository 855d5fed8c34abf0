#pragma once

#include "scripting/engine/ScopedBlockStatement.h"
#include "update/threading/LockHelpers.h"

#include <juce_events/juce_events.h>

#include <optional>

namespace kobu
{

class MainController;

/** `.lock(kind)`: holds one of the engine's lock kinds while the rest of the block runs.

    The kind is fixed when the statement is read (LockHelpers::Type, 0 to 4). The lock is taken
    through LockHelpers::ScopedLock, so the lock order is checked and the holder of the kind
    is recorded as with any other engine lock: a request that breaks the order raises "Error at
    acquiring <kind>: <reason>" and the block's statements do not run. A thread that holds the
    kind already takes nothing and releases nothing. The MessageLock locks the message manager
    (waiting until the message thread lets go).

    A script whose engine has no main controller (an engine run outside the plug-in) has no
    engine locks to share with other threads: the statement then takes nothing.

    Run state lives in the node, so a block must not run on two threads at once; a block that
    a function re-enters on the same thread finds the kind held and leaves it to the outer run.
*/
struct KobuJavascriptEngine::RootObject::ScopedLocker : public ScopedBlockStatement
{
    ScopedLocker (const ScriptLocation& l, int lockKind);
    ~ScopedLocker() override;

    PerformResult perform (const Scope&, juce::var*) const override;
    void performExit (const Scope&) const override;

    /** The lock kind; one outside 0 to 4 is refused when the statement is read. */
    const int kind;

    /** Set while a run of the statement holds the lock that its entry took. */
    mutable bool locked = false;

    /** The controller whose locks the entry used. */
    mutable MainController* mainController = nullptr;

    /** The message manager's lock, while the MessageLock is held. */
    mutable std::unique_ptr<juce::MessageManagerLock> messageLock;

private:
    mutable std::optional<LockHelpers::ScopedLock> engineLock;

    // How many runs of the statement are entered on the thread now, and the one that took
    // the lock, so that a re-entered run does not release the outer run's lock.
    mutable int numEnteredRuns = 0;
    mutable int lockingRun = 0;
};

} // namespace kobu
