#pragma once

#include <concurrentqueue/concurrentqueue.h>

#include <algorithm>
#include <atomic>
#include <cstddef>

namespace kobu
{

/** A bounded lock-free queue with a fixed capacity.

    Any number of threads may push at the same time; one thread at a time pops. Pushing never
    allocates its storage: the element blocks are allocated once, when the queue is built, and
    a push that finds the queue full reports failure instead of growing it. The only allocation
    a push can make is the small per-thread producer record of the underlying queue, the first
    time a thread ever pushes onto this queue.

    The capacity is exact: at most getCapacity() elements are held at once.
*/
template <typename ElementType>
class LockfreeQueue
{
public:
    /** The number of elements in one preallocated block. */
    static constexpr size_t blockSize = 512;

    /** Creates a queue that holds up to capacity elements. */
    explicit LockfreeQueue (size_t capacityToUse)
        : capacity (capacityToUse),
          queue (capacityToUse, 0, maxProducerThreads)
    {
    }

    /** Appends a copy of the element; returns false, and changes nothing, when the queue is
        full.
    */
    bool push (const ElementType& element)
    {
        if (numElements.fetch_add (1, std::memory_order_acq_rel) >= capacity)
        {
            numElements.fetch_sub (1, std::memory_order_acq_rel);
            return false;
        }

        if (queue.try_enqueue (element))
            return true;

        numElements.fetch_sub (1, std::memory_order_acq_rel);
        return false;
    }

    /** Moves the oldest element into the target; returns false when the queue is empty. */
    bool pop (ElementType& target)
    {
        if (queue.try_dequeue (target))
        {
            numElements.fetch_sub (1, std::memory_order_acq_rel);
            return true;
        }

        return false;
    }

    /** Removes every element. Only the popping thread may call this. */
    void clear()
    {
        ElementType unused;

        while (pop (unused))
            unused = ElementType();
    }

    /** The number of elements held right now (a snapshot when other threads push). */
    size_t size() const noexcept        { return std::min (numElements.load (std::memory_order_acquire), capacity); }
    bool isEmpty() const noexcept       { return size() == 0; }
    size_t getCapacity() const noexcept { return capacity; }

private:
    struct Traits : public moodycamel::ConcurrentQueueDefaultTraits
    {
        static const size_t BLOCK_SIZE = blockSize;

        // Room for the blocks of 32768 elements per pushing thread, so that a push never
        // needs to grow a thread's block index.
        static const size_t IMPLICIT_INITIAL_INDEX_SIZE = 64;
    };

    // The number of pushing threads for which blocks are reserved up front; more threads may
    // push, they only share the same reserve.
    static constexpr size_t maxProducerThreads = 8;

    const size_t capacity;
    std::atomic<size_t> numElements { 0 };
    moodycamel::ConcurrentQueue<ElementType, Traits> queue;

    LockfreeQueue (const LockfreeQueue&) = delete;
    LockfreeQueue& operator= (const LockfreeQueue&) = delete;
};

} // namespace kobu
