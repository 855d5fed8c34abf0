#pragma once

#include "update/SuspendableTimer.h"

#include <atomic>

namespace kobu
{

//==============================================================================
/** An asynchronous updater whose trigger is one atomic flag.

    triggerAsyncUpdate() may be called from any thread, the audio thread included: it neither
    locks, nor allocates, nor posts a message. A 30 ms message-thread timer polls the flag and
    calls handleAsyncUpdate() once for any number of triggers between two polls.
*/
class LockfreeAsyncUpdater
{
public:
    LockfreeAsyncUpdater();
    virtual ~LockfreeAsyncUpdater();

    /** Called on the message thread at most one poll interval after a trigger. */
    virtual void handleAsyncUpdate() = 0;

    /** Requests a call of handleAsyncUpdate(). Wait-free, callable from any thread. */
    void triggerAsyncUpdate() noexcept;

    /** Withdraws a request that has not been handled yet. */
    void cancelPendingUpdate() noexcept;

    bool isUpdatePending() const noexcept;

    /** Suspends (or resumes) the polling timer: while suspended, triggers are kept and handled
        by the first poll after the resume. Message thread.
    */
    void suspendUpdates (bool shouldBeSuspended)    { pimpl.suspendTimer (shouldBeSuspended); }
    bool areUpdatesSuspended() const noexcept       { return pimpl.isSuspended(); }

    /** The polling interval in milliseconds. */
    static constexpr int pollIntervalMilliseconds = 30;

private:
    struct TimerPimpl : public SuspendableTimer
    {
        explicit TimerPimpl (LockfreeAsyncUpdater& o) : owner (o) {}
        void timerCallback() override;

        LockfreeAsyncUpdater& owner;
        std::atomic<bool> pending { false };
    };

    TimerPimpl pimpl;

    JUCE_DECLARE_NON_COPYABLE (LockfreeAsyncUpdater)
};

} // namespace kobu
