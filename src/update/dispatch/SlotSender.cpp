#include "update/dispatch/SlotSender.h"

namespace kobu::dispatch
{

//==============================================================================
bool ListenerQueue::setState (State newState)
{
    // The state and the blocked flag change together, so that two threads changing the state
    // at once cannot leave a running queue blocked.
    const juce::SpinLock::ScopedLockType sl (stateLock);

    if (getState() == newState)
        return false;

    state.store (newState, std::memory_order_release);
    signal.setBlocked (newState == suspended);
    return true;
}

//==============================================================================
SlotSender::SlotSender (Source& o, uint8_t i, const HashedId& newId)
    : owner (o),
      index (i),
      id (newId)
{
}

SlotSender::~SlotSender()
{
    // The queues go asynchronous, priority, synchronous (reverse member order); each signal
    // disconnects its listeners as it goes.
}

void SlotSender::setNumSlots (uint8_t n) noexcept
{
    n = (uint8_t) juce::jmin ((int) n, maxNumSlots);

    auto current = numSlots.load (std::memory_order_acquire);

    while (n > current && ! numSlots.compare_exchange_weak (current, n, std::memory_order_acq_rel))
    {
    }
}

void SlotSender::sendChangeMessage (uint8_t slot, DispatchType type)
{
    if (slot >= getNumSlots())
        return;

    const auto bit = 1u << slot;

    for (auto& p : pending)
        p.fetch_or (bit, std::memory_order_acq_rel);

    if (type == dispatchDefault || type == dispatchSync)
        flush (dispatchSync);
}

void SlotSender::flush (DispatchType type)
{
    if (type == dispatchAsync)
    {
        flushQueue (QueueIndex::synchronous);
        flushQueue (QueueIndex::priority);
    }
    else if (type == dispatchAsyncPriority)
    {
        flushQueue (QueueIndex::synchronous);
    }

    flushQueue (getQueueIndex (type));
}

void SlotSender::flushQueue (QueueIndex q)
{
    auto& map = pending[(int) q];

    if (map.load (std::memory_order_acquire) == 0)
        return;

    auto& queue = queues[(int) q];
    const bool clears = queue.getState() == running;

    // Taking the bits and clearing them is one step, so that a slot marked meanwhile stays
    // pending for the next flush instead of being lost.
    const auto bits = clears ? map.exchange (0, std::memory_order_acq_rel)
                             : map.load (std::memory_order_acquire);

    if (bits == 0)
        return;

    auto& signal = queue.getSignal();

    if (signal.getNumConnections() == 0)
        return;

    ListenerQueue::EventData e;
    e.source = &owner;
    e.kind = slotsChanged;
    e.senderIndex = index;
    e.slotIndex = 0;
    e.changedSlots = SlotBitMap::fromBits (bits);

    // A queue suspended since the state was read delivers nothing: its bits go back.
    if (! signal (e) && clears)
        map.fetch_or (bits, std::memory_order_acq_rel);
}

void SlotSender::shutdown()
{
    for (auto& p : pending)
        p.store (0, std::memory_order_release);

    for (auto q : { QueueIndex::synchronous, QueueIndex::priority, QueueIndex::asynchronous })
        queues[(int) q].getSignal().disconnectAll();
}

SlotBitMap SlotSender::getPendingSlots (QueueIndex q) const noexcept
{
    return SlotBitMap::fromBits (pending[(int) q].load (std::memory_order_acquire));
}

} // namespace kobu::dispatch
