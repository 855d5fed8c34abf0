#include "update/PolledAsyncUpdater.h"

#include <juce_events/juce_events.h>

#include <mutex>
#include <thread>

namespace kobu
{

//==============================================================================
/** The process-wide list and its poll. Constant-initialised, so that updaters made or
    destroyed while static objects are built or torn down find it.
*/
struct PolledAsyncUpdater::Poll
{
    struct Timer : public juce::Timer,
                   public juce::DeletedAtShutdown
    {
        ~Timer() override
        {
            stopTimer();

            const std::lock_guard<std::mutex> sl (getPoll().startLock);
            getPoll().timer.store (nullptr);
        }

        void timerCallback() override              { getPoll().pollOnce(); }
    };

    static Poll& getPoll() noexcept;

    /** Unlinks the updater from a list whose head other threads may push onto meanwhile: the
        pushes only ever change the head, and every other link is changed only under the lock,
        which the caller holds.
    */
    static void unlinkLocked (std::atomic<PolledAsyncUpdater*>& head, PolledAsyncUpdater& u) noexcept
    {
        auto* first = head.load();

        if (first == &u && head.compare_exchange_strong (first, u.next.load()))
            return;

        for (auto* p = first; p != nullptr; p = p->next.load())
        {
            if (p->next.load() == &u)
            {
                p->next.store (u.next.load());
                return;
            }
        }
    }

    bool pollOnce()
    {
        std::unique_lock<std::mutex> sl (lock);

        if (polling)
            return false;

        polling = true;
        pollingThread = juce::Thread::getCurrentThreadId();

        // Triggers push the newest first; the poll calls the oldest first. What is triggered
        // during this poll waits for the next one.
        PolledAsyncUpdater* oldestFirst = nullptr;

        for (auto* p = pending.exchange (nullptr); p != nullptr;)
        {
            auto* following = p->next.load();
            p->next.store (oldestFirst);
            oldestFirst = p;
            p = following;
        }

        running.store (oldestFirst);
        bool calledAny = false;

        while (auto* u = running.load())
        {
            running.store (u->next.load());
            u->next.store (nullptr);
            u->linked.store (false);

            if (! u->wanted.exchange (false))
                continue;

            // Unlocked during the call: it may trigger, make or destroy updaters. A destructor
            // elsewhere waits while current is its updater.
            current = u;
            calledAny = true;
            sl.unlock();
            u->handleAsyncUpdate();
            sl.lock();
            current = nullptr;
        }

        polling = false;
        pollingThread = nullptr;
        return calledAny;
    }

    std::atomic<PolledAsyncUpdater*> pending { nullptr };

    // Guards the links below the heads, and what follows.
    std::mutex lock;
    std::atomic<PolledAsyncUpdater*> running { nullptr };
    PolledAsyncUpdater* current = nullptr;
    juce::Thread::ThreadID pollingThread = nullptr;
    bool polling = false;

    std::mutex startLock;
    std::atomic<Timer*> timer { nullptr };
};

PolledAsyncUpdater::Poll& PolledAsyncUpdater::Poll::getPoll() noexcept
{
    static constinit Poll poll;
    return poll;
}

//==============================================================================
PolledAsyncUpdater::~PolledAsyncUpdater()
{
    withdraw (true);
}

void PolledAsyncUpdater::cancelPendingUpdateAndWait()
{
    withdraw (false);
}

void PolledAsyncUpdater::withdraw (bool unlink)
{
    wanted.store (false);

    auto& poll = Poll::getPoll();
    std::unique_lock<std::mutex> sl (poll.lock);

    if (unlink && linked.load())
    {
        Poll::unlinkLocked (poll.pending, *this);
        Poll::unlinkLocked (poll.running, *this);
    }

    while (poll.current == this && poll.pollingThread != juce::Thread::getCurrentThreadId())
    {
        sl.unlock();
        std::this_thread::yield();
        sl.lock();
    }
}

void PolledAsyncUpdater::triggerAsyncUpdate() noexcept
{
    wanted.store (true);

    if (linked.exchange (true))
        return;

    auto& head = Poll::getPoll().pending;
    auto* first = head.load();

    do
    {
        next.store (first);
    }
    while (! head.compare_exchange_weak (first, this));
}

bool PolledAsyncUpdater::pollNow()
{
    return Poll::getPoll().pollOnce();
}

bool PolledAsyncUpdater::callAsyncAfterPoll (std::function<void()> function)
{
    return juce::MessageManager::callAsync ([f = std::move (function)]
    {
        // Called from inside a running poll (a loop that an updater runs), it does nothing:
        // the running poll calls the rest once it goes on.
        pollNow();

        if (f)
            f();
    });
}

void PolledAsyncUpdater::startPolling()
{
    auto& poll = Poll::getPoll();

    if (poll.timer.load() != nullptr)
        return;

    const std::lock_guard<std::mutex> sl (poll.startLock);

    if (poll.timer.load() != nullptr || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    auto* timer = new Poll::Timer();
    timer->startTimer (pollIntervalMilliseconds);
    poll.timer.store (timer);
}

} // namespace kobu
