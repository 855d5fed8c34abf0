#pragma once

// ThreadSanitizer does not model the memory fences of the lock-free queue (and GCC refuses to
// compile them with it), so sanitizer builds use a locked ring buffer with the same contract.
#if defined (__SANITIZE_THREAD__)
 #define KOBU_LOCKFREE_QUEUE_USES_LOCK 1
#elif defined (__has_feature)
 #if __has_feature (thread_sanitizer)
  #define KOBU_LOCKFREE_QUEUE_USES_LOCK 1
 #endif
#endif

#ifndef KOBU_LOCKFREE_QUEUE_USES_LOCK
 #define KOBU_LOCKFREE_QUEUE_USES_LOCK 0
#endif

#if KOBU_LOCKFREE_QUEUE_USES_LOCK
 #include <mutex>
 #include <vector>
#else
 #include <concurrentqueue/concurrentqueue.h>
#endif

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

    Builds with ThreadSanitizer use a ring buffer under a mutex instead of the lock-free queue
    (the sanitizer cannot follow the lock-free queue's fences); the behaviour is the same.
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
         #if KOBU_LOCKFREE_QUEUE_USES_LOCK
          ring (capacityToUse)
         #else
          queue (capacityToUse, 0, maxProducerThreads)
         #endif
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

        if (enqueue (element))
            return true;

        numElements.fetch_sub (1, std::memory_order_acq_rel);
        return false;
    }

    /** Moves the oldest element into the target; returns false when the queue is empty. */
    bool pop (ElementType& target)
    {
        if (dequeue (target))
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
    const size_t capacity;
    std::atomic<size_t> numElements { 0 };

   #if KOBU_LOCKFREE_QUEUE_USES_LOCK
    bool enqueue (const ElementType& element)
    {
        const std::lock_guard<std::mutex> lock (mutex);

        if (used == ring.size())
            return false;

        ring[(head + used) % ring.size()] = element;
        ++used;
        return true;
    }

    bool dequeue (ElementType& target)
    {
        const std::lock_guard<std::mutex> lock (mutex);

        if (used == 0)
            return false;

        target = std::move (ring[head]);
        ring[head] = ElementType();
        head = (head + 1) % ring.size();
        --used;
        return true;
    }

    std::mutex mutex;
    std::vector<ElementType> ring;
    size_t head = 0, used = 0;
   #else
    bool enqueue (const ElementType& element)   { return queue.try_enqueue (element); }
    bool dequeue (ElementType& target)          { return queue.try_dequeue (target); }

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

    moodycamel::ConcurrentQueue<ElementType, Traits> queue;
   #endif

    LockfreeQueue (const LockfreeQueue&) = delete;
    LockfreeQueue& operator= (const LockfreeQueue&) = delete;
};

} // namespace kobu
