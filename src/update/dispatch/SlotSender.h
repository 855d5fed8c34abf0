#pragma once

#include "update/dispatch/DispatchTypes.h"
#include "update/dispatch/HashedId.h"
#include "update/dispatch/Signal.h"
#include "update/dispatch/VoiceBitMap.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

namespace kobu::dispatch
{

class Source;

/** The set of changed slots of one slot sender. */
using SlotBitMap = VoiceBitMap<32, uint8_t, true>;

//==============================================================================
/** The kinds of event a listener receives. A flush emits slotsChanged; a listener rewrites
    the kind to that of the registration that accepted the event (see Listener).
*/
enum EventKind : uint8_t
{
    slotsChanged = 6,
    wholeSender = 8,            ///< every change of the sender; the slots are the registration's
    singleValue = 9,            ///< every change of a single-value source
    singleSlot = 10,            ///< changes that include one slot
    slotSet = 11,               ///< changes that include one of a set of slots
    wholeSenderWithSlots = 12   ///< as wholeSender, with its own kind
};

//==============================================================================
/** One of the three listener queues of a slot sender: a state and the signal that listeners
    connect to.

    The signal is blocked exactly while the state is suspended.
*/
class ListenerQueue
{
public:
    /** What a flush hands to the listeners of a queue. */
    struct EventData
    {
        Source* source = nullptr;           ///< the source whose sender flushed
        uint8_t kind = slotsChanged;
        uint8_t senderIndex = 0;            ///< the sender's index within its source
        uint8_t slotIndex = 0;              ///< set by single-slot registrations
        SlotBitMap changedSlots;            ///< the slots that changed since the last delivery
    };

    using SignalType = Signal<const EventData&>;

    ListenerQueue() = default;

    State getState() const noexcept               { return (State) state.load (std::memory_order_acquire); }

    /** Sets the state and blocks the signal exactly while it is suspended. Returns false
        when the state was already the given one.
    */
    bool setState (State newState);

    SignalType& getSignal() noexcept              { return signal; }
    const SignalType& getSignal() const noexcept  { return signal; }

private:
    std::atomic<int> state { running };
    juce::SpinLock stateLock;
    SignalType signal;

    JUCE_DECLARE_NON_COPYABLE (ListenerQueue)
};

//==============================================================================
/** A group of up to 32 numbered slots of a source, with one listener queue per delivery
    kind (synchronous, priority, asynchronous).

    sendChangeMessage() marks a slot as changed in the pending maps of all three queues; it
    may be called from any thread, the audio thread included, and allocates nothing. A flush
    hands the pending slots of a queue to its listeners as one event and clears them, so that
    any number of changes between two flushes arrive as one. A change marked while a flush
    runs is kept for the next one.

    The slot count only grows. A source owns its senders.
*/
class SlotSender
{
public:
    static constexpr int maxNumSlots = 32;

    SlotSender (Source& owner, uint8_t index, const HashedId& id);
    ~SlotSender();

    /** Raises the slot count to n (at most 32); never lowers it. */
    void setNumSlots (uint8_t n) noexcept;

    uint8_t getNumSlots() const noexcept          { return numSlots.load (std::memory_order_acquire); }

    /** Marks a slot as changed. For dispatchDefault and dispatchSync the synchronous queue is
        flushed at once, on this thread; otherwise the next tick delivers. A slot at or above
        the slot count is ignored.
    */
    void sendChangeMessage (uint8_t slot, DispatchType type);

    /** Delivers the pending slots of the queue of the type: dispatchAsync first flushes the
        synchronous and the priority queue, dispatchAsyncPriority first the synchronous one.
    */
    void flush (DispatchType type);

    /** Clears the pending slots and disconnects every listener of every queue. */
    void shutdown();

    ListenerQueue& getListenerQueue (QueueIndex q) noexcept { return queues[(int) q]; }
    ListenerQueue& getListenerQueue (DispatchType t) noexcept { return getListenerQueue (getQueueIndex (t)); }

    /** The slots of a queue that wait for delivery. */
    SlotBitMap getPendingSlots (QueueIndex q) const noexcept;

    Source& getOwner() const noexcept             { return owner; }
    uint8_t getIndex() const noexcept             { return index; }
    const HashedId& getId() const noexcept        { return id; }

private:
    void flushQueue (QueueIndex q);

    Source& owner;
    const uint8_t index;
    const HashedId id;
    std::atomic<uint32_t> pending[3] = {};
    ListenerQueue queues[3];
    std::atomic<uint8_t> numSlots { 0 };

    JUCE_DECLARE_NON_COPYABLE (SlotSender)
};

} // namespace kobu::dispatch
