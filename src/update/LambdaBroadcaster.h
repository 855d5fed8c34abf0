#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include "update/LockfreeQueue.h"
#include "update/ReadWriteSpinLock.h"
#include "update/SafeLambda.h"
#include "update/PolledAsyncUpdater.h"
#include "update/PooledUIUpdater.h"

#include <atomic>
#include <memory>
#include <tuple>

namespace kobu
{

namespace lambda_broadcaster_detail
{
    /** The message thread as the broadcasters last saw it. JUCE's own question locks a mutex,
        so it is asked only where a broadcaster may lock (a change of its list); the deliveries
        on the message thread note it too. A send compares its thread with it without a lock.
    */
    inline std::atomic<juce::Thread::ThreadID> knownMessageThread { nullptr };

    inline void noteIfMessageThread()
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
            knownMessageThread.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);
    }

    /** Called where only the message thread runs (an async update, a pooled tick). */
    inline void noteMessageThread() noexcept
    {
        knownMessageThread.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);
    }

    inline bool isKnownMessageThread() noexcept
    {
        const auto id = knownMessageThread.load (std::memory_order_relaxed);
        return id != nullptr && id == juce::Thread::getCurrentThreadId();
    }
}

/** A typed change broadcaster: an owner sends values of the types Args..., and functions bound
    to listener objects receive them.

    A listener is a function bound to an owner object through a weak reference: once the owner
    is destroyed, its function is never called again, and its item is dropped at the next
    opportunity. Owners add themselves in their constructors and remove themselves in their
    destructors.

    @code
    LambdaBroadcaster<double, int> processingSpecs;

    processingSpecs.addListener (*this, [] (MyEditor& editor, double sampleRate, int blockSize)
    {
        editor.showSpecs (sampleRate, blockSize);
    });

    processingSpecs.sendMessage (juce::sendNotificationAsync, 44100.0, 512);
    @endcode

    Delivery, chosen for each send:
    - juce::sendNotification and juce::sendNotificationSync deliver at once on the sending
      thread;
    - juce::sendNotificationAsync delivers later on the message thread: after
      enableLockFreeUpdate() at the next tick of a PooledUIUpdater; otherwise a send from the
      message thread posts a message, and a send from any other thread sets a flag that a
      process-wide message-thread poll picks up (PolledAsyncUpdater). Neither of these two
      posts a message, so any broadcaster may be sent from the audio thread;
    - juce::dontSendNotification only stores the values.

    Deferred deliveries coalesce to the latest values, unless setEnableQueue() gave the
    broadcaster a queue: then every value sent is delivered, oldest first, up to the queue's
    capacity (a value that finds the queue full is dropped).

    Sending never blocks on the listener list: when another thread is changing the list, the
    send is deferred to the message thread instead, the same way as an asynchronous send.
    Nor does it wait for the stored values: when another thread is copying them, the new ones
    wait beside them in a lock-free line and are stored when that thread is done. The audio
    thread may send; what it sends must not allocate when copied (numbers, pointers,
    reference-counted handles). Nor does a send free anything off the message thread: the items
    of owners that are gone, which a delivery skips, and the items removed while a delivery
    walked its copy of the list, are dropped by the message thread (or the next change of the
    list).

    Owners: an item whose owner is gone is never called, but whether the owner is gone is
    asked through its weak reference when a delivery reaches the item, on the delivering
    thread, and that question is not safe against the owner being destroyed at the same moment
    on another thread. Owners therefore remove themselves in their destructors, before their
    members go (as above): removeListener() waits until no delivery walks the live list, so no
    call of the owner's function is running or starts once it returns. The pruning of items
    whose owners skipped the removal is for owners that die on the delivering thread or while
    nothing sends. With setCopyListenersBeforeSend (true) a delivery already under way may
    still call a function removed meanwhile (it walks its own copy): the owners of such a
    broadcaster are destroyed on the thread that delivers, or while nothing sends.

    Threads: any thread may send and change the list. Synchronous deliveries of different
    threads may run at the same time, so listener functions of a broadcaster that several
    threads send synchronously must be thread-safe. With a queue, several threads may send, and
    one thread at a time delivers the queued values; a thread that finds another one delivering
    leaves its values to the message thread.

    Unless setCopyListenersBeforeSend (true) was called, a listener function must not add or
    remove listeners of the broadcaster that is calling it (the list stays read-locked during
    the delivery). Sending again from inside a listener function is allowed.
*/
template <typename... Args>
class LambdaBroadcaster final
{
public:
    using ValueTuple = std::tuple<Args...>;
    using Item = SafeLambdaBase<void, Args...>;

    /** The capacity of a queue made by setEnableQueue() without an argument: one ring of 1024
        slots.
    */
    static constexpr size_t defaultQueueCapacity = 1023;

    LambdaBroadcaster()
        : updater (*this)
    {
    }

    ~LambdaBroadcaster()
    {
        updater.cancel();
        lockFreeUpdater.reset();
        removeAllListeners();
        queue.reset();
    }

    //==============================================================================
    /** Adds a function bound to the owner. With sendWithInitialValue, the new function is
        called at once, on the calling thread, with the values stored last (the other
        listeners are not called).

        The function takes the owner by reference, then the values:
        [] (Owner& owner, Args... values).
    */
    template <typename Owner, typename Function>
    void addListener (Owner& owner, Function&& f, bool sendWithInitialValue = true)
    {
        typename Item::Ptr item (new SafeLambda<Owner, void, Args...> (owner, std::forward<Function> (f)));
        lambda_broadcaster_detail::noteIfMessageThread();

        // Deferred work of a broadcaster with listeners may start on any thread: the poll
        // that takes it to the message thread runs from now on.
        PolledAsyncUpdater::startPolling();

        {
            ReadWriteSpinLock::ScopedWriteLock sl (listenerLock);
            removeInvalidItems();
            listeners.add (item);
            copiedListChangedLocked ([added = item.get()] (CopiedList& copy) { copy.add (added); });
            numListeners.store (listeners.size());

            if (lockFreeUpdater != nullptr && ! lockFreeUpdater->isTimerRunning())
                lockFreeUpdater->start();
        }

        if (sendWithInitialValue)
            deliverTo (*item, getLastValue());
    }

    /** Removes every function of the owner; the others keep their order. */
    template <typename Owner>
    void removeListener (Owner& owner)
    {
        lambda_broadcaster_detail::noteIfMessageThread();
        ReadWriteSpinLock::ScopedWriteLock sl (listenerLock);

        const void* address = &owner;

        for (int i = listeners.size(); --i >= 0;)
            if (listeners.getObjectPointerUnchecked (i)->isOwnedBy (address))
                dropItemLocked (i);

        removeInvalidItems();
        numListeners.store (listeners.size());

        if (listeners.isEmpty() && lockFreeUpdater != nullptr)
            lockFreeUpdater->stop();
    }

    /** Removes every function. */
    void removeAllListeners()
    {
        juce::ReferenceCountedArray<Item> removed;

        {
            ReadWriteSpinLock::ScopedWriteLock sl (listenerLock);

            if (copiesInFlight.load() == 0)
            {
                removed.swapWith (listeners);
                removed.addArray (retiredItems);
                retiredItems.clear();
            }
            else
            {
                retiredItems.addArray (listeners);
                listeners.clear();
                hasRetiredItems.store (true);
            }

            retireCopiedListLocked();
            releaseRetiredItemsLocked();
            numListeners.store (0);

            if (lockFreeUpdater != nullptr)
                lockFreeUpdater->stop();
        }

        // Outside the lock, last first.
        removed.clear();
    }

    /** Removes the functions whose owners are gone. */
    void pruneInvalidListeners()
    {
        lambda_broadcaster_detail::noteIfMessageThread();
        ReadWriteSpinLock::ScopedWriteLock sl (listenerLock);
        removeInvalidItems();
        numListeners.store (listeners.size());
    }

    //==============================================================================
    /** Stores the values and delivers them as the notification type says. */
    void sendMessage (juce::NotificationType notification, const Args&... values)
    {
        const auto deliver = numListeners.load() != 0 && notification != juce::dontSendNotification;
        const ValueTuple sent (values...);

        // The queue takes the values of several senders at once without a lock.
        if (deliver && queue != nullptr)
            queue->push (sent);

        storeValues (ValueTuple (sent));

        if (! deliver)
            return;

        // A synchronous send delivers what it sent, whoever holds the stored value meanwhile.
        if (notification != juce::sendNotificationAsync)
        {
            sendInternal (&sent);
            return;
        }

        if (lockFreeUpdater != nullptr)
            lockFreeUpdater->dirty.store (true);
        else
            triggerDeferredSend();
    }

    //==============================================================================
    /** Delivers asynchronous sends at the ticks of the pooled updater instead of through a
        posted message. The timer runs while the broadcaster has listeners (a broadcaster that
        nobody listens to sends nothing); it replaces an earlier one. Call it right after
        construction, before any send. Does nothing with a null updater.
    */
    void enableLockFreeUpdate (PooledUIUpdater* pooledUpdater)
    {
        if (pooledUpdater != nullptr)
            lockFreeUpdater = std::make_unique<LockFreeUpdater> (*this, pooledUpdater);
    }

    /** Gives the broadcaster a queue, so that every value sent while listeners exist is
        delivered, in order. Call it right after construction, before any send.
    */
    void setEnableQueue (size_t capacity = defaultQueueCapacity)
    {
        queue = std::make_unique<LockfreeQueue<ValueTuple>> (capacity);
    }

    /** With copying on, a delivery holds the list only while it takes a copy of it, so that
        listener functions may add and remove listeners of this broadcaster. Every value of the
        send reaches that copy in list order: a listener added meanwhile hears the next send,
        one removed meanwhile still hears this one.

        The copy is kept ready by the changes of the list (which take the write side and may
        allocate), so that a delivery only takes a pointer to it: however long the list, a
        send neither allocates nor uses more of its thread's stack. Call it before any send.
    */
    void setCopyListenersBeforeSend (bool shouldCopy)
    {
        ReadWriteSpinLock::ScopedWriteLock sl (listenerLock);

        if (shouldCopy && copiedList == nullptr)
            makeCopiedListLocked();

        copyListenersBeforeSend.store (shouldCopy);
    }

    //==============================================================================
    /** The values stored last (value-initialised before the first send). Waits while another
        thread stores or reads them: not for the audio thread.
    */
    ValueTuple getLastValue() const
    {
        const juce::SpinLock::ScopedLockType sl (valueLock);
        takeWaitingValuesLocked();
        return lastValue;
    }

    /** The number of listener items, dead ones not yet dropped included. */
    int getNumListeners() const noexcept          { return numListeners.load(); }

    bool hasPooledTimer() const noexcept          { return lockFreeUpdater != nullptr; }
    bool hasValueQueue() const noexcept           { return queue != nullptr; }

    /** The capacity of the queue, 0 without one. */
    size_t getQueueCapacity() const noexcept      { return queue != nullptr ? queue->getCapacity() : 0; }

private:
    //==============================================================================
    /** Takes deferred work to the message thread. From the message thread itself it posts a
        message (delivered in order with the others that thread posts); from any other thread,
        the audio thread above all, it only sets a flag that the process-wide poll picks up:
        no lock, no allocation, no message.
    */
    struct Updater : public juce::AsyncUpdater
    {
        explicit Updater (LambdaBroadcaster& b) : parent (b), poll (b) {}
        ~Updater() override                       { cancel(); }

        void handleAsyncUpdate() override         { parent.runDeferredStep (parent.sendPending); }

        void trigger() noexcept
        {
            if (lambda_broadcaster_detail::isKnownMessageThread())
                triggerAsyncUpdate();
            else
                poll.triggerAsyncUpdate();
        }

        /** Withdraws both kinds of request, and waits for a poll that runs the step. */
        void cancel()
        {
            cancelPendingUpdate();
            poll.cancelPendingUpdateAndWait();
        }

        struct Poll : public PolledAsyncUpdater
        {
            explicit Poll (LambdaBroadcaster& b) : parent (b) {}
            void handleAsyncUpdate() override     { parent.runDeferredStep (parent.sendPending); }

            LambdaBroadcaster& parent;
        };

        LambdaBroadcaster& parent;
        Poll poll;
    };

    struct LockFreeUpdater : public PooledUIUpdater::SimpleTimer
    {
        LockFreeUpdater (LambdaBroadcaster& b, PooledUIUpdater* pooledUpdater)
            : SimpleTimer (pooledUpdater, false),
              parent (b)
        {
            // Started only now that the object is complete, so that no tick reaches it early,
            // and only for listeners: addListener() starts it for the first one.
            if (parent.getNumListeners() > 0)
                start();
        }

        ~LockFreeUpdater() override
        {
            dirty.store (false);
            stop();
        }

        void timerCallback() override             { parent.runDeferredStep (dirty); }

        LambdaBroadcaster& parent;
        std::atomic<bool> dirty { false };
    };

    /** What the message thread does for the broadcaster, at a pooled tick or when the updater
        runs: the send that was left to it (when its flag is set), then the release of the
        items retired while deliveries walked their copies, and of those that senders found
        dead.
    */
    void runDeferredStep (std::atomic<bool>& sendWasLeft)
    {
        lambda_broadcaster_detail::noteMessageThread();

        if (sendWasLeft.exchange (false))
            sendInternal();

        releaseRetiredItems();
        dropDeadItemsLeftBySenders();
    }

    //==============================================================================
    /** The send step: delivers the stored value, or the queued values, to the listeners; when
        the list is being changed by another thread, defers the whole step to the message
        thread.
    */
    void sendInternal (const ValueTuple* sentValues = nullptr)
    {
        // One thread at a time consumes the queue; another one leaves its values to the
        // pooled tick or the message thread.
        const auto consumesQueue = queue != nullptr;

        if (consumesQueue && deliveringQueue.exchange (true, std::memory_order_acquire))
        {
            deferSend();
            return;
        }

        const juce::ScopeGuard endOfDelivery { [&]
        {
            if (consumesQueue)
                deliveringQueue.store (false, std::memory_order_release);
        } };

        bool sawInvalidItem = false;

        if (copyListenersBeforeSend.load())
            sawInvalidItem = sendToCopiedList (sentValues);
        else
            sawInvalidItem = sendToLockedList (sentValues);

        if (sawInvalidItem)
            dropDeadItemsOrLeaveThem();
    }

    bool sendToLockedList (const ValueTuple* sentValues)
    {
        // Deferred only while another thread changes the list: a sender that meets another
        // thread's reader counting itself in waits those few instructions instead.
        ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (listenerLock);

        if (! sl.isLocked())
        {
            deferSend();
            return false;
        }

        auto** items = listeners.begin();
        const auto numItems = listeners.size();
        bool sawInvalidItem = false;

        if (queue != nullptr)
        {
            ValueTuple value {};

            while (queue->pop (value))
                for (int i = 0; i < numItems; ++i)
                    sawInvalidItem |= ! deliverTo (*items[i], value);
        }
        else
        {
            ValueTuple value {};

            if (! getValueToDeliver (sentValues, value))
                return false;

            for (int i = 0; i < numItems; ++i)
                sawInvalidItem |= ! deliverTo (*items[i], value);
        }

        return sawInvalidItem;
    }

    bool sendToCopiedList (const ValueTuple* sentValues)
    {
        // One attempt at the read side, which never waits for a writer: when the list is
        // being changed, the whole send is deferred before any queued value is taken.
        const auto readState = listenerLock.enterReadUnlessWriting();

        if (readState == ReadWriteSpinLock::ReadState::failed)
        {
            deferSend();
            return false;
        }

        // Counted while the read side is held, so that no writer changes or frees the copy, or
        // drops an item that it points to: a change made while the copy is walked makes a new
        // copy, the old one and the items removed meanwhile wait in the retired lists, and the
        // last delivery to finish leaves their release to the message thread. A sending audio
        // thread never deletes a listener.
        copiesInFlight.fetch_add (1);
        const auto* copy = copiedList.get();

        if (readState == ReadWriteSpinLock::ReadState::counted)
            listenerLock.exitRead();

        bool sawInvalidItem = false;

        if (copy != nullptr)
        {
            auto deliverToCopy = [&] (const ValueTuple& value)
            {
                for (auto* item : *copy)
                    sawInvalidItem |= ! deliverTo (*item, value);
            };

            ValueTuple value {};

            if (queue != nullptr)
            {
                while (queue->pop (value))
                    deliverToCopy (value);
            }
            else if (getValueToDeliver (sentValues, value))
            {
                deliverToCopy (value);
            }
        }

        if (copiesInFlight.fetch_sub (1) == 1 && hasRetiredItems.load())
            scheduleRelease();

        return sawInvalidItem;
    }

    //==============================================================================
    /** Makes the copy that deliveries walk when copying is on; the caller holds the write
        side, and no delivery walks a copy.
    */
    void makeCopiedListLocked()
    {
        copiedList = std::make_unique<CopiedList>();
        copiedList->addArray (listeners.begin(), listeners.size());
    }

    /** Retires the copy that deliveries may still walk and makes a new one; the caller holds
        the write side.
    */
    void retireCopiedListLocked()
    {
        if (copiedList == nullptr)
            return;

        if (copiesInFlight.load() != 0)
        {
            retiredCopies.add (copiedList.release());
            hasRetiredItems.store (true);
        }

        makeCopiedListLocked();
    }

    /** The copy follows a change of the list: in place while no delivery walks it, else as a
        new copy (the old one is retired). The caller holds the write side and has changed the
        list already.
    */
    template <typename ChangeInPlace>
    void copiedListChangedLocked (ChangeInPlace&& changeInPlace)
    {
        if (copiedList == nullptr)
            return;

        if (copiesInFlight.load() != 0)
            retireCopiedListLocked();
        else
            changeInPlace (*copiedList);
    }

    /** Calls the item with the values; false when its owner is gone (it is then not called). */
    static bool deliverTo (Item& item, const ValueTuple& value)
    {
        if (! item.isValid())
            return false;

        std::apply ([&item] (const auto&... v) { item.call (v...); }, value);
        return true;
    }

    /** Drops dead items; the caller holds the write side. */
    void removeInvalidItems()
    {
        hasDeadItems.store (false);
        bool removedAny = false;

        for (int i = listeners.size(); --i >= 0;)
        {
            if (! listeners.getObjectPointerUnchecked (i)->isValid())
            {
                dropItemLocked (i);
                removedAny = true;
            }
        }

        if (removedAny)
            listeners.minimiseStorageOverheads();

        releaseRetiredItemsLocked();
    }

    /** Takes an item off the list; the caller holds the write side. While a delivery still
        points to it from its copy of the list, the item waits in retiredItems.
    */
    void dropItemLocked (int index)
    {
        // Deleted only once the copy no longer points to it.
        typename Item::Ptr item (listeners.getObjectPointerUnchecked (index));
        listeners.remove (index);
        copiedListChangedLocked ([index] (CopiedList& copy) { copy.remove (index); });

        if (copiesInFlight.load() != 0)
        {
            retiredItems.add (item);
            hasRetiredItems.store (true);
        }
    }

    /** Lets the retired items go once no copy of the list is being delivered; the caller holds
        the write side. The flag is set before the count is read (and the delivery lowers the
        count before it reads the flag), so either this finds no copy or the last copy
        schedules a release.
    */
    void releaseRetiredItemsLocked()
    {
        if (hasRetiredItems.load() && copiesInFlight.load() == 0)
        {
            hasRetiredItems.store (false);
            retiredItems.clear();
            retiredCopies.clear();
        }
    }

    /** The release step of the pooled tick and the message thread. */
    void releaseRetiredItems()
    {
        if (! hasRetiredItems.load())
            return;

        ReadWriteSpinLock::ScopedWriteLock sl (listenerLock);
        releaseRetiredItemsLocked();
    }

    /** Hands the release of retired items to the message thread: to the pooled tick when it
        runs, else to the updater (neither posts a message from a sending audio thread).
    */
    void scheduleRelease()
    {
        if (! pooledTickRuns())
            updater.trigger();
    }

    bool pooledTickRuns() const noexcept
    {
        return lockFreeUpdater != nullptr && lockFreeUpdater->isTimerRunning();
    }

    /** After a delivery that met items whose owners are gone: the message thread drops them
        at once, when the write side is free (it never waits); any other sender, the audio
        thread above all, frees nothing and only marks them, and leaves them to the pooled tick
        or the updater (neither posts a message from there). Marked items are dropped then, or
        at the next change of the list or the next send of the message thread, whichever comes
        first; they are never called meanwhile.
    */
    void dropDeadItemsOrLeaveThem()
    {
        if (lambda_broadcaster_detail::isKnownMessageThread())
        {
            tryToRemoveInvalidItems();
            return;
        }

        hasDeadItems.store (true);
        scheduleRelease();
    }

    /** The pooled tick's and the message thread's part of dropDeadItemsOrLeaveThem(). */
    void dropDeadItemsLeftBySenders()
    {
        if (hasDeadItems.load())
            tryToRemoveInvalidItems();
    }

    /** Drops dead items when the write side is free at once (never waits: a sender that is
        itself still reading, or another thread's reader, leaves them marked for later).
    */
    void tryToRemoveInvalidItems()
    {
        ReadWriteSpinLock::ScopedTryWriteLock sl (listenerLock);

        if (sl.isLocked())
        {
            removeInvalidItems();
            numListeners.store (listeners.size());
        }
        else
        {
            hasDeadItems.store (true);
        }
    }

    //==============================================================================
    /** The number of sends whose values may wait beside the stored value at once; a further
        one takes the place of the oldest, which it supersedes.
    */
    static constexpr size_t numWaitingValues = 4;

    /** Stores a send's values without ever waiting: when another thread holds the stored
        value for a moment (a delivery copying it, another sender storing its own), the values
        wait in a lock-free line, and the next thread that takes the lock stores them, in their
        order, before anything else.
    */
    void storeValues (ValueTuple&& values)
    {
        if (valueLock.tryEnter())
        {
            takeWaitingValuesLocked();
            lastValue = std::move (values);
            valueLock.exit();
            return;
        }

        for (int attempt = 0; attempt < 2; ++attempt)
        {
            if (waitingValues->push (std::move (values)))
                return;

            ValueTuple oldest;
            waitingValues->pop (oldest);
        }
    }

    /** Stores the values that waited beside the lock, oldest first; the caller holds it. */
    void takeWaitingValuesLocked() const
    {
        ValueTuple waiting;

        while (waitingValues->pop (waiting))
            lastValue = std::move (waiting);
    }

    /** The values of a delivery without a queue: those of the synchronous send that makes it,
        else the stored ones. While another thread holds the stored values, the delivery is
        deferred (false).
    */
    bool getValueToDeliver (const ValueTuple* sentValues, ValueTuple& target)
    {
        if (sentValues != nullptr)
        {
            target = *sentValues;
            return true;
        }

        if (! valueLock.tryEnter())
        {
            deferSend();
            return false;
        }

        takeWaitingValuesLocked();
        target = lastValue;
        valueLock.exit();
        return true;
    }

    /** Leaves the send to the message thread: to the pooled tick when it runs, else to the
        updater (neither posts a message from a sending audio thread).
    */
    void deferSend()
    {
        if (pooledTickRuns())
            lockFreeUpdater->dirty.store (true);
        else
            triggerDeferredSend();
    }

    void triggerDeferredSend()
    {
        sendPending.store (true);
        updater.trigger();
    }

    //==============================================================================
    mutable ValueTuple lastValue {};
    Updater updater;
    std::unique_ptr<LockFreeUpdater> lockFreeUpdater;
    std::unique_ptr<LockfreeQueue<ValueTuple>> queue;
    std::atomic<bool> copyListenersBeforeSend { false };
    ReadWriteSpinLock listenerLock;
    juce::ReferenceCountedArray<Item> listeners;

    // The list as deliveries that copy it walk it, kept while copying is on (see
    // setCopyListenersBeforeSend()); it changes only under the write side.
    using CopiedList = juce::Array<Item*>;
    std::unique_ptr<CopiedList> copiedList;

    // Items taken off the list, and copies replaced, while a delivery pointed to them
    // (guarded by the write side).
    juce::ReferenceCountedArray<Item> retiredItems;
    juce::OwnedArray<CopiedList> retiredCopies;
    std::atomic<int> copiesInFlight { 0 };
    std::atomic<bool> hasRetiredItems { false };
    std::atomic<bool> sendPending { false };

    // Set by a sender that met dead items and left them (see dropDeadItemsOrLeaveThem()).
    std::atomic<bool> hasDeadItems { false };

    // Guards the stored value; no thread waits for it when it sends (see storeValues()).
    mutable juce::SpinLock valueLock;
    const std::unique_ptr<LockfreeQueue<ValueTuple>> waitingValues = std::make_unique<LockfreeQueue<ValueTuple>> (numWaitingValues);
    std::atomic<bool> deliveringQueue { false };
    std::atomic<int> numListeners { 0 };

    JUCE_DECLARE_NON_COPYABLE (LambdaBroadcaster)
};

} // namespace kobu
