#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include "update/LockfreeAsyncUpdater.h"
#include "update/LockfreeQueue.h"
#include "update/SharedCriticalSection.h"
#include "update/SuspendableTimer.h"

#include <atomic>

namespace kobu
{

//==============================================================================
/** One shared message-thread timer that refreshes the interface of a plug-in instance.

    Widgets derive SimpleTimer and are ticked by the pool instead of running a system timer
    each. Objects that change on other threads derive Broadcaster: a send pushes a coalesced
    change token into the pool's lock-free queue, and the next tick hands it to the
    broadcaster's Listeners on the message thread.

    One tick first calls every registered timer, then delivers every queued change. The owner
    starts the pool with startTimer (defaultIntervalMilliseconds); suspendTimer() pauses every
    pooled timer and delivery at once.

    Timers, broadcasters and listeners are owned by their users; the pool only refers to them
    weakly, so an object that is destroyed simply stops being called. When the pool itself is
    destroyed, every weak reference to it reads null and sends and start requests do nothing.
*/
class PooledUIUpdater : public SuspendableTimer
{
public:
    /** The tick interval in milliseconds that the owner starts the pool with. */
    static constexpr int defaultIntervalMilliseconds = 30;

    /** The number of change tokens that can wait for one tick. */
    static constexpr int queueCapacity = 8192;

    PooledUIUpdater();
    ~PooledUIUpdater() override;

    /** The tick: runs the pooled timers, then delivers the queued changes. */
    void timerCallback() override;

    //==============================================================================
    /** A timer ticked by a PooledUIUpdater on the message thread.

        start() and stop() may be called from any thread; off the message thread the request
        is posted and takes effect when the message thread runs it. The last request wins, and
        a timer has at most one posted request outstanding however often it is asked.
    */
    class SimpleTimer
    {
    public:
        /** Keeps a weak reference to the updater (which may be null) and, when asked for and
            the updater exists, starts the timer. A timer made off the message thread passes
            false and calls start() at the end of its own constructor: the message thread may
            apply a start request (and tick the timer) while a derived class is still being
            made.
        */
        explicit SimpleTimer (PooledUIUpdater* updater, bool shouldStart = true);
        virtual ~SimpleTimer();

        /** Called at every tick of the updater while the timer runs. */
        virtual void timerCallback() = 0;

        void start()                              { startOrStop (true); }
        void stop()                               { startOrStop (false); }

        /** Starts or stops the timer. Nothing happens without a living updater. */
        void startOrStop (bool shouldStart);

        /** True once a start request has taken effect on the message thread, false once a
            stop request has.
        */
        bool isTimerRunning() const noexcept      { return running.load(); }

        /** The updater that ticks this timer, or null when it is gone. */
        PooledUIUpdater* getUpdater() const noexcept { return updater.get(); }

    private:
        void applyRequestedState();

        juce::WeakReference<PooledUIUpdater> updater;
        std::atomic<bool> running { false };
        std::atomic<bool> requested { false };
        std::atomic<bool> requestPosted { false };

        JUCE_DECLARE_WEAK_REFERENCEABLE (SimpleTimer)
        JUCE_DECLARE_NON_COPYABLE (SimpleTimer)
    };

    class Broadcaster;

    //==============================================================================
    /** Receives the pooled changes of the broadcasters it is registered with, on the message
        thread.
    */
    class Listener
    {
    public:
        Listener();
        virtual ~Listener();

        /** Called at the tick after the broadcaster sent a change (once however often it
            sent).
        */
        virtual void handlePooledMessage (Broadcaster* broadcaster) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
        JUCE_DECLARE_NON_COPYABLE (Listener)
    };

    //==============================================================================
    /** An object whose changes reach its listeners at the next tick of a PooledUIUpdater.

        sendPooledChangeMessage() may be called from any thread, several at once included: it
        takes no lock and does not allocate. Sends before the next tick are coalesced into one
        delivery. The listener list has its own lock, held while the listeners are called, so
        listeners may be added or removed from any thread and from inside a callback.
    */
    class Broadcaster
    {
    public:
        Broadcaster();
        virtual ~Broadcaster();

        /** Sets the updater that delivers this broadcaster's changes. Call it before the first
            send, on the thread that builds the object.
        */
        void setHandler (PooledUIUpdater* updater);

        /** The updater that delivers the changes, or null when none is set or it is gone. */
        PooledUIUpdater* getHandler() const noexcept  { return handler.get(); }

        /** Adds a listener unless it is registered already. */
        void addPooledChangeListener (Listener* listener);

        /** Removes every reference to the listener; with null, removes every reference whose
            listener is gone.
        */
        void removePooledChangeListener (Listener* listener);

        /** Queues a change for the next tick. Returns true when the change is queued (or was
            queued already and not yet delivered); false when there is no updater or its queue
            is full.
        */
        bool sendPooledChangeMessage();

        /** True from a send until the tick that delivers it. */
        bool isPooledChangePending() const noexcept   { return pending.load(); }

        int getNumPooledChangeListeners() const;

    private:
        friend class PooledUIUpdater;

        void deliverPooledChange();

        std::atomic<bool> pending { false };
        SharedCriticalSection::Ptr pooledListenerLock { new SharedCriticalSection() };
        juce::Array<juce::WeakReference<Listener>> pooledListeners;
        juce::WeakReference<PooledUIUpdater> handler;

        JUCE_DECLARE_WEAK_REFERENCEABLE (Broadcaster)
        JUCE_DECLARE_NON_COPYABLE (Broadcaster)
    };

    //==============================================================================
    /** The number of registered timers (dead entries included until the next tick). */
    int getNumSimpleTimers() const;

private:
    friend class SimpleTimer;
    friend class Broadcaster;

    void addTimer (SimpleTimer* timer);
    void removeTimer (SimpleTimer* timer);
    bool enqueue (Broadcaster* broadcaster);

    juce::CriticalSection timerLock;
    juce::Array<juce::WeakReference<SimpleTimer>> simpleTimers;
    LockfreeQueue<juce::WeakReference<Broadcaster>> pendingBroadcasters { (size_t) queueCapacity };

    JUCE_DECLARE_WEAK_REFERENCEABLE (PooledUIUpdater)
    JUCE_DECLARE_NON_COPYABLE (PooledUIUpdater)
};

} // namespace kobu
