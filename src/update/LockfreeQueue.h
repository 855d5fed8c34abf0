#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace kobu
{

/** A bounded lock-free queue with a fixed capacity.

    Any number of threads may push at the same time, and any number may pop. Neither ever
    allocates: every slot is made when the queue is built, and a push that finds the queue full
    reports failure instead of growing it. No thread needs a record of its own, so the first
    push of a new thread (a host's new audio thread) costs no more than any other.

    The capacity is exact: at most getCapacity() elements are held at once. Elements leave in
    the order in which their pushes took their slots.

    Each slot carries a turn number that tells pushers and poppers whose turn it is. The
    position p of a push or a pop falls on slot p % capacity in lap p / capacity; in lap n the
    slot is free for its push at turn 2n, holds its element at turn 2n + 1 and is free again for
    the push of the next lap at turn 2n + 2. A full slot and a free one therefore never share a
    turn number, whatever the capacity (one slot included). A thread claims a slot by advancing
    the shared position, writes or reads the element and then hands the slot on through its
    turn number.
*/
template <typename ElementType>
class LockfreeQueue
{
public:
    /** Creates a queue that holds up to capacity elements (at least one). */
    explicit LockfreeQueue (size_t capacityToUse)
        : capacity (std::max<size_t> (1, capacityToUse)),
          slots (new Slot[capacity])
    {
        for (size_t i = 0; i < capacity; ++i)
            slots[i].turn.store (0, std::memory_order_relaxed);
    }

    /** Appends a copy of the element; returns false, and changes nothing, when the queue is
        full.
    */
    bool push (const ElementType& element)
    {
        return emplaceInSlot ([&element] (ElementType& target) { target = element; });
    }

    /** Moves the element in; returns false, and leaves the element untouched, when the queue
        is full. Moving an element that owns memory hands that memory over: nothing allocates.
    */
    bool push (ElementType&& element)
    {
        return emplaceInSlot ([&element] (ElementType& target) { target = std::move (element); });
    }

    /** Moves the oldest element into the target; returns false when the queue is empty. */
    bool pop (ElementType& target)
    {
        auto position = popPosition.load (std::memory_order_relaxed);

        for (;;)
        {
            auto& slot = slots[position % capacity];
            const auto filledTurn = 2 * (position / capacity) + 1;
            const auto turn = slot.turn.load (std::memory_order_acquire);
            const auto difference = (std::intptr_t) turn - (std::intptr_t) filledTurn;

            if (difference == 0)
            {
                if (popPosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                {
                    target = std::move (slot.element);
                    slot.element = ElementType();
                    slot.turn.store (filledTurn + 1, std::memory_order_release);
                    numElements.fetch_sub (1, std::memory_order_relaxed);
                    return true;
                }
            }
            else if (difference < 0)
            {
                return false;
            }
            else
            {
                position = popPosition.load (std::memory_order_relaxed);
            }
        }
    }

    /** Removes every element. */
    void clear()
    {
        ElementType unused;

        while (pop (unused))
            unused = ElementType();
    }

    /** The number of elements held right now (a snapshot when other threads push or pop). */
    size_t size() const noexcept
    {
        // A pop may count before the push that it took counts itself: the count can dip below 0.
        return (size_t) std::clamp<std::ptrdiff_t> (numElements.load (std::memory_order_acquire), 0, (std::ptrdiff_t) capacity);
    }

    bool isEmpty() const noexcept       { return size() == 0; }
    size_t getCapacity() const noexcept { return capacity; }

private:
    template <typename Store>
    bool emplaceInSlot (Store&& store)
    {
        auto position = pushPosition.load (std::memory_order_relaxed);

        for (;;)
        {
            auto& slot = slots[position % capacity];
            const auto freeTurn = 2 * (position / capacity);
            const auto turn = slot.turn.load (std::memory_order_acquire);
            const auto difference = (std::intptr_t) turn - (std::intptr_t) freeTurn;

            if (difference == 0)
            {
                if (pushPosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                {
                    store (slot.element);
                    slot.turn.store (freeTurn + 1, std::memory_order_release);
                    numElements.fetch_add (1, std::memory_order_relaxed);
                    return true;
                }
            }
            else if (difference < 0)
            {
                return false;
            }
            else
            {
                position = pushPosition.load (std::memory_order_relaxed);
            }
        }
    }

    struct Slot
    {
        std::atomic<size_t> turn { 0 };
        ElementType element {};
    };

    const size_t capacity;
    std::unique_ptr<Slot[]> slots;

    // Apart, so that pushers and the popper do not share a cache line.
    alignas (64) std::atomic<size_t> pushPosition { 0 };
    alignas (64) std::atomic<size_t> popPosition { 0 };
    alignas (64) std::atomic<std::ptrdiff_t> numElements { 0 };

    LockfreeQueue (const LockfreeQueue&) = delete;
    LockfreeQueue& operator= (const LockfreeQueue&) = delete;
};

} // namespace kobu
