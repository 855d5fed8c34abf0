#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include "update/GrowingLockfreeQueue.h"

#include <atomic>

namespace kobu
{

class MainController;

//==============================================================================
/**
    Collects update requests from any thread and delivers them on the message thread, in
    batches, from one 30 ms timer.

    It replaces one asynchronous updater per object with a single shared timer: every object
    that wants an update on the message thread is a Listener and calls requestAsyncUpdate().
    A listener that is already waiting is not queued again, and a listener that is destroyed
    before the delivery is skipped (the queue holds it by weak reference).

    Requests of one thread are delivered in the order in which that thread made them. The queue
    has no bound: it starts with room for initialQueueCapacity waiting listeners and grows by
    segments that the timer makes ready, so that a request takes no lock and allocates nothing
    on the audio thread; any other thread makes a segment itself when none is ready. (An audio
    thread that finds no room at all, beyond the ready segments of one tick, has its request
    dropped, and the listener may ask again.) Each tick delivers the requests that wait when it
    starts; one that a delivery makes comes at the next tick. The dispatcher is created, ticked
    and destroyed on the message thread.
*/
class UpdateDispatcher : private juce::Timer
{
public:
    /** The number of requests that can wait before the queue grows. */
    static constexpr int initialQueueCapacity = 8192;

    /** The room that the queue grows by. */
    static constexpr int queueSegmentCapacity = 1024;

    //==============================================================================
    /** An object that receives its updates from a dispatcher. */
    class Listener
    {
    public:
        /** Keeps a weak reference to the dispatcher (which may be null). */
        explicit Listener (UpdateDispatcher* dispatcher);
        virtual ~Listener();

        /** Called on the message thread once for any number of requests made while it was
            waiting.
        */
        virtual void handleDispatchedUpdate() = 0;

        /** Asks for a call of handleDispatchedUpdate(). Any thread; lock-free. Does nothing
            while a request waits already, or when the dispatcher is gone.
        */
        void requestAsyncUpdate();

        /** True from a request until the dispatcher takes it out of its queue. */
        bool isUpdatePending() const noexcept           { return pending.load(); }

    private:
        friend class UpdateDispatcher;

        std::atomic<bool> pending { false };
        juce::WeakReference<UpdateDispatcher> dispatcher;

        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
        JUCE_DECLARE_NON_COPYABLE (Listener)
    };

    //==============================================================================
    /** Starts the timer. The controller is the one the owner belongs to. */
    explicit UpdateDispatcher (MainController* mc);

    /** Starts (or restarts) the timer with the interval, and stops it; requests wait in the
        queue while it is stopped.
    */
    void startDispatching (int intervalMilliseconds = 30);
    void stopDispatching();

    /** Whether the timer delivers the requests. Any thread. */
    bool isDispatching() const noexcept                     { return dispatching.load(); }

    /** Drops every waiting request without calling anybody. */
    ~UpdateDispatcher() override;

    /** Queues a request for the listener; false only when no room could be had (see the
        class's description). Any thread.
    */
    bool queueListener (Listener* listener);

    /** The number of requests that wait for the next tick. */
    int getNumPendingRequests() const noexcept          { return (int) pendingListeners.size(); }

    /** Delivers every waiting request (the timer's callback). Message thread. */
    void timerCallback() override;

    MainController* getMainController() const noexcept  { return mainController; }

private:
    MainController* const mainController;
    GrowingLockfreeQueue<juce::WeakReference<Listener>> pendingListeners { (size_t) initialQueueCapacity, (size_t) queueSegmentCapacity, 1 };
    std::atomic<bool> dispatching { false };

    JUCE_DECLARE_WEAK_REFERENCEABLE (UpdateDispatcher)
    JUCE_DECLARE_NON_COPYABLE (UpdateDispatcher)
};

//==============================================================================
/**
    Follows the property changes of a value tree, made on any thread, and hands them one by one
    to the subclass on the message thread, through an UpdateDispatcher.

    A property of a tree that changes several times before the delivery is delivered once, and
    the subclass reads the tree's value at that time; changes are delivered in the order of
    their first change. Without a dispatcher the changes are recorded but never delivered.
*/
class AsyncValueTreePropertyListener : public juce::ValueTree::Listener
{
public:
    /** The number of pending changes that can be recorded without the list growing. */
    static constexpr int initialPendingCapacity = 1024;

    /** Starts following the tree (and its whole subtree). */
    AsyncValueTreePropertyListener (juce::ValueTree state, UpdateDispatcher* dispatcher);
    ~AsyncValueTreePropertyListener() override;

    /** Records the change; any thread. */
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override          {}
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override   {}
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override           {}
    void valueTreeParentChanged (juce::ValueTree&) override                         {}

    /** Called on the message thread once for every recorded change. */
    virtual void handlePropertyChangeAsync (juce::ValueTree tree, const juce::Identifier& property) = 0;

    /** Hands every recorded change to handlePropertyChangeAsync(), oldest first, without
        holding the lock during the calls. Changes recorded meanwhile are delivered in the same
        call. Message thread.
    */
    virtual void deliverPendingChanges();

    /** The number of recorded changes that wait for their delivery. */
    int getNumPendingChanges() const;

    /** The tree that is followed. */
    juce::ValueTree& getWatchedTree() noexcept          { return state; }

private:
    struct AsyncHandler : public UpdateDispatcher::Listener
    {
        AsyncHandler (AsyncValueTreePropertyListener& o, UpdateDispatcher* d) : Listener (d), owner (o) {}
        void handleDispatchedUpdate() override          { owner.deliverPendingChanges(); }

        AsyncValueTreePropertyListener& owner;
    };

    struct PendingChange
    {
        juce::ValueTree tree;
        juce::Identifier property;
    };

    juce::ValueTree state;
    juce::WeakReference<UpdateDispatcher> dispatcher;
    std::unique_ptr<AsyncHandler> handler;

    mutable juce::CriticalSection pendingLock;
    juce::Array<PendingChange> pendingChanges;

    JUCE_DECLARE_NON_COPYABLE (AsyncValueTreePropertyListener)
};

} // namespace kobu
