#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

namespace kobu
{

//==============================================================================
/** An asynchronous updater that any thread, the audio thread included, may trigger: the
    trigger neither locks, nor allocates, nor posts a message.

    A trigger sets a flag and links the updater into one process-wide lock-free list. A single
    message-thread timer, shared by every updater of the process, empties that list every
    pollIntervalMilliseconds and calls handleAsyncUpdate() once for any number of triggers
    between two polls. Unlike LockfreeAsyncUpdater, an idle updater costs no timer of its own.

    The shared timer needs a message manager: startPolling() starts it (an owner calls it
    wherever it may lock and allocate, before its first trigger; later calls cost an atomic
    load). It is deleted with JUCE's other objects at shutdown, and a later startPolling()
    with a message manager starts it again. Triggers made while it does not run wait for it.

    Destroying an updater withdraws its trigger. When the message thread is calling the
    updater at that moment, a destructor on another thread waits for that call to return
    (its object must outlive the call); the message thread may destroy an updater from inside
    handleAsyncUpdate() itself.
*/
class PolledAsyncUpdater
{
public:
    PolledAsyncUpdater() noexcept = default;
    virtual ~PolledAsyncUpdater();

    /** Called on the message thread at the poll after a trigger. */
    virtual void handleAsyncUpdate() = 0;

    /** Requests a call of handleAsyncUpdate(). Lock-free and allocation-free, any thread. */
    void triggerAsyncUpdate() noexcept;

    /** Withdraws a request that has not been handled yet. */
    void cancelPendingUpdate() noexcept           { wanted.store (false); }

    bool isUpdatePending() const noexcept         { return wanted.load(); }

    /** Withdraws a request and, when the message thread is calling handleAsyncUpdate() at
        this moment, waits until the call returns (unless called from inside it). An owner
        whose handleAsyncUpdate() uses its other members calls it first in its destructor.
        Locks: not for the audio thread.

        Destroying the updater does the same and also takes it off the list; no thread may
        trigger it meanwhile.
    */
    void cancelPendingUpdateAndWait();

    /** Starts the shared timer when a message manager exists and the timer does not run yet.
        Locks and allocates the first time: not for the audio thread.
    */
    static void startPolling();

    /** Runs the poll at once on the calling thread, which must be the message thread (one
        that waits for what other threads triggered, say, without waiting for the timer).
        Returns true when it called an updater.
    */
    static bool pollNow();

    /** Posts a call to the message thread, as juce::MessageManager::callAsync() does, that
        runs the poll before the function: whatever the calling thread triggered before the
        post (a lambda broadcaster's asynchronous send, say) has been handled when the function
        runs, in the order a message posted for each trigger would have kept. For a worker
        thread whose posted step follows what it sent (a job's end after its log lines).
        Allocates and posts: not for the audio thread. False when the message could not be
        posted.
    */
    static bool callAsyncAfterPoll (std::function<void()> function);

    /** The interval of the shared timer in milliseconds. */
    static constexpr int pollIntervalMilliseconds = 30;

private:
    struct Poll;

    void withdraw (bool unlink);

    std::atomic<bool> wanted { false };     // a call is asked for
    std::atomic<bool> linked { false };     // the updater is in the list of the next poll
    std::atomic<PolledAsyncUpdater*> next { nullptr };

    JUCE_DECLARE_NON_COPYABLE (PolledAsyncUpdater)
};

} // namespace kobu
