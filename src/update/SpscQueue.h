#pragma once

// ThreadSanitizer cannot follow the memory fences of the lock-free queue (and GCC refuses to
// compile them with it), so sanitizer builds use a ring buffer under a mutex with the same
// contract.
#if defined (__SANITIZE_THREAD__)
 #define KOBU_SPSC_QUEUE_USES_LOCK 1
#elif defined (__has_feature)
 #if __has_feature (thread_sanitizer)
  #define KOBU_SPSC_QUEUE_USES_LOCK 1
 #endif
#endif

#ifndef KOBU_SPSC_QUEUE_USES_LOCK
 #define KOBU_SPSC_QUEUE_USES_LOCK 0
#endif

#if KOBU_SPSC_QUEUE_USES_LOCK
 #include <mutex>
 #include <vector>
#else
 #include <readerwriterqueue/readerwriterqueue.h>
#endif

#include <cstddef>
#include <utility>

namespace kobu
{

/** A bounded single-producer, single-consumer queue that never allocates after construction.

    All storage is one ring of slots, allocated when the queue is built; a push that finds the
    queue full is refused instead of growing it. One thread at a time may push and one thread at
    a time may pop (they may be different threads; a thread that takes over either role must be
    ordered after its predecessor, for example by a lock).

    The capacity is the requested one rounded up to a power of two minus one: a queue built for
    1023 values has one ring of 1024 slots and holds 1023.

    Destroying the queue destroys the values still in it.
*/
template <typename ElementType>
class SpscQueue
{
public:
    /** The largest ring the queue builds; its whole capacity lives in this one ring. */
    static constexpr size_t maxRingSize = (size_t) 1 << 16;

    /** Creates a queue that holds at least minimumCapacity values (at most maxRingSize - 1). */
    explicit SpscQueue (size_t minimumCapacity)
        : capacity (roundUpCapacity (minimumCapacity)),
         #if KOBU_SPSC_QUEUE_USES_LOCK
          ring (capacity)
         #else
          queue (capacity)
         #endif
    {
    }

    virtual ~SpscQueue() = default;

    /** Appends a copy of the value; returns false, and changes nothing, when the queue is full.
        Never allocates. Producer only.
    */
    bool push (const ElementType& value)
    {
       #if KOBU_SPSC_QUEUE_USES_LOCK
        const std::lock_guard<std::mutex> sl (mutex);

        if (numHeld == capacity)
            return false;

        ring[(readIndex + numHeld) % capacity] = value;
        ++numHeld;
        return true;
       #else
        return queue.try_enqueue (value);
       #endif
    }

    /** Moves the oldest value into the target; returns false when the queue is empty.
        Consumer only.
    */
    bool pop (ElementType& target)
    {
       #if KOBU_SPSC_QUEUE_USES_LOCK
        const std::lock_guard<std::mutex> sl (mutex);

        if (numHeld == 0)
            return false;

        target = std::move (ring[readIndex]);
        ring[readIndex] = ElementType();
        readIndex = (readIndex + 1) % capacity;
        --numHeld;
        return true;
       #else
        return queue.try_dequeue (target);
       #endif
    }

    /** The number of values in the queue (a snapshot while the other side works). */
    size_t size() const
    {
       #if KOBU_SPSC_QUEUE_USES_LOCK
        const std::lock_guard<std::mutex> sl (mutex);
        return numHeld;
       #else
        return queue.size_approx();
       #endif
    }

    bool isEmpty() const                { return size() == 0; }

    /** The most values that the queue holds at once. */
    size_t getCapacity() const noexcept { return capacity; }

private:
    static size_t roundUpCapacity (size_t minimumCapacity) noexcept
    {
        size_t ringSize = 2;

        while (ringSize < minimumCapacity + 1 && ringSize < maxRingSize)
            ringSize <<= 1;

        return ringSize - 1;
    }

    const size_t capacity;

   #if KOBU_SPSC_QUEUE_USES_LOCK
    mutable std::mutex mutex;
    std::vector<ElementType> ring;
    size_t readIndex = 0, numHeld = 0;
   #else
    // One block for the whole capacity: the block size limit is the largest ring we build.
    moodycamel::ReaderWriterQueue<ElementType, maxRingSize> queue;
   #endif

    SpscQueue (const SpscQueue&) = delete;
    SpscQueue& operator= (const SpscQueue&) = delete;
};

} // namespace kobu
