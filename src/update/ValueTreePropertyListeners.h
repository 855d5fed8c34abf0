#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include "update/SharedCriticalSection.h"

#include <functional>
#include <utility>

namespace kobu::valuetree
{

/** How a value-tree listener passes its notifications on. */
enum AsyncMode : int
{
    /** As constructed: nothing is passed on. */
    Unregistered = 0,

    /** The callback runs inside the tree's notification, on the thread that changed it. */
    Synchronously = 1,

    /** Changes are queued and delivered later on the message thread. */
    Asynchronously = 2,

    /** All changes since the last delivery are merged into one callback on the message
        thread.
    */
    Coallescated = 3
};

//==============================================================================
/** The base of the value-tree listeners: a tree listener with an asynchronous delivery, a
    recursive lock that guards the derived listener's queue and the notification mode.

    Every listener is attached by one setCallback() call that names the tree, the mode and the
    callback, and stopped by cancel(), which owners call before they take their objects apart.

    Deliveries run on the message thread and hold the lock for the whole delivery, callbacks
    included. A callback may change the watched tree (the change is delivered with the next
    delivery), cancel the listener (the rest of the delivery is dropped) or delete it (the
    delivery ends at once).
*/
class Base : public juce::ValueTree::Listener,
             public juce::AsyncUpdater
{
public:
    Base();
    ~Base() override;

    /** Drops a delivery that has not started yet. */
    virtual void cancel();

    AsyncMode getMode() const noexcept    { return mode; }

    /** The identifier that a merged delivery passes to the callback: "Coallescated". */
    static const juce::Identifier& getCoallescatedId();

    /** The most entries a child listener queues between two deliveries; further events that
        are not already queued are dropped until the message thread delivers. The property
        listeners keep every change.
    */
    static constexpr int maxPendingEntries = 8192;

protected:
    /** Runs one delivery: takes the lock, moves the queue out (so that changes made by the
        callbacks go to a fresh queue) and calls deliverOne for each entry, which returns false
        to end the delivery. Stops when the listener is cancelled or deleted by a callback.
    */
    template <typename ArrayType, typename DeliverFunction>
    void deliverQueue (ArrayType& queue, DeliverFunction&& deliverOne)
    {
        deliverQueue (queue, [] (ArrayType& q) { ArrayType entries; entries.swapWith (q); return entries; },
                      std::forward<DeliverFunction> (deliverOne));
    }

    /** Like the other form, with a function that turns the queue into the entries to deliver
        (and empties it), called with the lock held.
    */
    template <typename ArrayType, typename PrepareFunction, typename DeliverFunction>
    void deliverQueue (ArrayType& queue, PrepareFunction&& prepare, DeliverFunction&& deliverOne)
    {
        juce::WeakReference<Base> weakThis (this);
        const SharedCriticalSection::Ptr heldLock (sharedLock);
        const juce::ScopedLock sl (heldLock->lock);

        const auto generation = cancelGeneration;
        auto entries = prepare (queue);

        for (auto& entry : entries)
        {
            if (! deliverOne (entry))
                break;

            if (weakThis.get() == nullptr)
                return; // deleted by the callback; the held reference keeps the lock alive

            if (cancelGeneration != generation)
                break;
        }
    }

    /** Calls a function for each element while the listener is neither cancelled nor deleted
        by one of the calls; returns false when it was.
    */
    template <typename ArrayType, typename Function>
    bool callForEachWhileAlive (const ArrayType& elements, Function&& function)
    {
        juce::WeakReference<Base> weakThis (this);
        const auto generation = cancelGeneration;

        for (auto& element : elements)
        {
            function (element);

            if (weakThis.get() == nullptr || cancelGeneration != generation)
                return false;
        }

        return true;
    }

    /** Marks every running delivery as cancelled. Call from cancel() overrides. */
    void markCancelled() noexcept          { ++cancelGeneration; }

    /** What cancel() does in the listeners with a queue: drops a delivery that has not
        started, leaves the watched tree, empties the queue, marks running deliveries as
        cancelled and empties the callback, so that nothing reaches the owner afterwards and
        whatever the callback holds is released.
    */
    template <typename ArrayType, typename CallbackType>
    void stopListening (juce::ValueTree& watchedTree, ArrayType& queue, CallbackType& callbackToClear)
    {
        cancelPendingUpdate();
        watchedTree.removeListener (this);

        {
            const juce::ScopedLock sl (lock);
            queue.clearQuick();
            queue.minimiseStorageOverheads();
            markCancelled();
        }

        callbackToClear = nullptr;
    }

    SharedCriticalSection::Ptr sharedLock { new SharedCriticalSection() };
    juce::CriticalSection& lock = sharedLock->lock;
    AsyncMode mode = Unregistered;

private:
    int cancelGeneration = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Base)
    JUCE_DECLARE_NON_COPYABLE (Base)
};

//==============================================================================
/** The common part of the listeners that watch properties of one tree (not of the trees
    below it): the change filter, the queue and the delivery. Derived listeners decide which
    properties they watch.
*/
class SingleTreePropertyListener : public Base
{
public:
    using PropertyCallback = std::function<void (const juce::Identifier&, const juce::var&)>;

    ~SingleTreePropertyListener() override;

    /** Stops the listener: drops queued changes, leaves the tree and empties the callback. */
    void cancel() override;

    void valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& id) override;
    void handleAsyncUpdate() override;

protected:
    SingleTreePropertyListener();

    /** Leaves the current tree and attaches the listener to the new one. */
    void attach (juce::ValueTree newTree);

    /** Drops a pending delivery and leaves the tree. Derived destructors call it first, so
        that no change reaches a half-destroyed listener.
    */
    void detach();

    /** Whether a change of this property is passed on. */
    virtual bool watches (const juce::Identifier&) const    { return true; }

    /** Queues an entry unless it is queued already (call with the lock held). */
    void queueOnce (const juce::Identifier& id);

    PropertyCallback callback;
    juce::ValueTree tree;
    juce::Array<juce::Identifier> pending;
    juce::NamedValueSet lastValues;

private:
    JUCE_DECLARE_NON_COPYABLE (SingleTreePropertyListener)
};

//==============================================================================
/** Watches every property of one tree (not of the trees below it). */
class AnyPropertyListener : public SingleTreePropertyListener
{
public:
    AnyPropertyListener();
    ~AnyPropertyListener() override;

    /** Attaches the listener to the tree (leaving a previously watched tree). Nothing is sent
        at once.
    */
    void setCallback (juce::ValueTree tree, AsyncMode mode, const PropertyCallback& callback);

private:
    JUCE_DECLARE_NON_COPYABLE (AnyPropertyListener)
};

//==============================================================================
/** Watches a list of properties of one tree (every property when the list is empty), and
    reports their current values when it is attached.
*/
class PropertyListener : public SingleTreePropertyListener
{
public:
    PropertyListener();
    ~PropertyListener() override;

    /** Attaches the listener to the tree (leaving a previously watched tree), then reports the
        current state with sendMessageForAllProperties().
    */
    void setCallback (juce::ValueTree tree, const juce::Array<juce::Identifier>& ids,
                      AsyncMode mode, const PropertyCallback& callback);

    /** Reports the current state as if every watched property had just changed.
        Synchronously, every watched id is reported (void for a property the tree does not
        have; every property of the tree when no ids are given); asynchronously, the queue is
        replaced by the watched properties that the tree has; merged, by one merged entry.
    */
    void sendMessageForAllProperties();

    /** Stops the listener as every single-tree listener does, and forgets the values last
        passed on.
    */
    void cancel() override;

    const juce::Array<juce::Identifier>& getWatchedIds() const noexcept { return ids; }

protected:
    bool watches (const juce::Identifier& id) const override    { return ids.isEmpty() || ids.contains (id); }

private:
    juce::Array<juce::Identifier> ids;

    JUCE_DECLARE_NON_COPYABLE (PropertyListener)
};

//==============================================================================
/** Watches a list of properties on a tree and on every tree below it. An empty list watches
    nothing.
*/
class RecursivePropertyListener : public Base
{
public:
    using TreeCallback = std::function<void (juce::ValueTree&, const juce::Identifier&)>;

    RecursivePropertyListener();
    ~RecursivePropertyListener() override;

    /** Attaches the listener to the tree (leaving a previously watched tree). Nothing is sent
        at once. Entries queued for the old tree stay queued.
    */
    void setCallback (juce::ValueTree tree, const juce::Array<juce::Identifier>& ids,
                      AsyncMode mode, const TreeCallback& callback);

    /** Stops the listener: drops queued changes, leaves the tree and empties the callback. */
    void cancel() override;

    void valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& id) override;
    void handleAsyncUpdate() override;

private:
    struct Entry
    {
        juce::ValueTree tree;
        juce::Identifier id;
    };

    juce::ValueTree tree;
    TreeCallback callback;
    juce::Array<juce::Identifier> ids;
    juce::Array<Entry> pending;

    JUCE_DECLARE_NON_COPYABLE (RecursivePropertyListener)
};

} // namespace kobu::valuetree
