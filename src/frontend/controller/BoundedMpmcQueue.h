#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace kobu
{

/** A fixed-size, lock-free queue that any number of threads may push to and pop from.

    Every slot is allocated when the queue is built; push and pop never allocate, never lock
    and never wait. A push to a full queue fails and hands the element back untouched, so the
    caller can undo whatever it did in view of the push.

    The elements leave in the order in which their pushes took a place in the queue: one total
    order over all producers, not one per producer. That is what a job queue needs when a
    job that is queued again by the consumer must go behind everything that other threads
    queued meanwhile.

    Each slot carries a sequence number that tells producers and consumers whether it is free
    or filled for their turn (the bounded queue of D. Vyukov). The element type must be
    default-constructible and movable without throwing.
*/
template <typename ElementType>
class BoundedMpmcQueue
{
public:
    /** Builds a queue for exactly `capacity` elements (at least 1). */
    explicit BoundedMpmcQueue (size_t capacity)
        : numSlots (capacity > 0 ? capacity : 1),
          slots (std::make_unique<Slot[]> (numSlots))
    {
        for (size_t i = 0; i < numSlots; ++i)
            slots[i].sequence.store (i, std::memory_order_relaxed);
    }

    size_t getCapacity() const noexcept     { return numSlots; }

    /** Appends the element, or returns false when every slot is taken. */
    bool tryPush (ElementType&& element) noexcept
    {
        auto pos = tail.load (std::memory_order_relaxed);

        for (;;)
        {
            auto& slot = slots[pos % numSlots];
            const auto seq = slot.sequence.load (std::memory_order_acquire);
            const auto diff = static_cast<std::intptr_t> (seq) - static_cast<std::intptr_t> (pos);

            if (diff == 0)
            {
                if (tail.compare_exchange_weak (pos, pos + 1, std::memory_order_relaxed))
                {
                    slot.element = std::move (element);
                    slot.sequence.store (pos + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (diff < 0)
            {
                return false;
            }
            else
            {
                pos = tail.load (std::memory_order_relaxed);
            }
        }
    }

    /** Takes the front element, or returns false when the queue is empty. */
    bool tryPop (ElementType& result) noexcept
    {
        auto pos = head.load (std::memory_order_relaxed);

        for (;;)
        {
            auto& slot = slots[pos % numSlots];
            const auto seq = slot.sequence.load (std::memory_order_acquire);
            const auto diff = static_cast<std::intptr_t> (seq) - static_cast<std::intptr_t> (pos + 1);

            if (diff == 0)
            {
                if (head.compare_exchange_weak (pos, pos + 1, std::memory_order_relaxed))
                {
                    result = std::move (slot.element);
                    slot.element = ElementType();
                    slot.sequence.store (pos + numSlots, std::memory_order_release);
                    return true;
                }
            }
            else if (diff < 0)
            {
                return false;
            }
            else
            {
                pos = head.load (std::memory_order_relaxed);
            }
        }
    }

    /** The number of elements waiting; only a hint while other threads push or pop. */
    size_t getApproximateSize() const noexcept
    {
        const auto t = tail.load (std::memory_order_acquire);
        const auto h = head.load (std::memory_order_acquire);
        return t > h ? t - h : 0;
    }

private:
    struct Slot
    {
        std::atomic<size_t> sequence { 0 };
        ElementType element {};
    };

    const size_t numSlots;
    std::unique_ptr<Slot[]> slots;

    // On separate cache lines: producers write the tail, the consumer the head.
    alignas (64) std::atomic<size_t> tail { 0 };
    alignas (64) std::atomic<size_t> head { 0 };

    BoundedMpmcQueue (const BoundedMpmcQueue&) = delete;
    BoundedMpmcQueue& operator= (const BoundedMpmcQueue&) = delete;
};

} // namespace kobu
