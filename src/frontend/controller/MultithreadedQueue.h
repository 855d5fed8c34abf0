#pragma once

// ThreadSanitizer does not model the memory fences of the lock-free queue (and GCC refuses to
// compile them with it), so sanitizer builds use a locked queue with the same contract.
#if defined (__SANITIZE_THREAD__)
 #define KOBU_MULTITHREADED_QUEUE_USES_LOCK 1
#elif defined (__has_feature)
 #if __has_feature (thread_sanitizer)
  #define KOBU_MULTITHREADED_QUEUE_USES_LOCK 1
 #endif
#endif

#ifndef KOBU_MULTITHREADED_QUEUE_USES_LOCK
 #define KOBU_MULTITHREADED_QUEUE_USES_LOCK 0
#endif

#if KOBU_MULTITHREADED_QUEUE_USES_LOCK
 #include <deque>
 #include <mutex>
#else
 #include <concurrentqueue/concurrentqueue.h>
#endif

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <new>

namespace kobu
{

namespace MultithreadedQueueHelpers
{
    /** What a drain function tells the drain. */
    enum class ReturnStatus : int
    {
        ok = 0,              ///< go on with the next element
        skipRemaining = 1,   ///< dequeue every remaining element without calling the function
        abortProcessing = 2  ///< stop at once; the remaining elements stay queued
    };
}

/** A multi-producer, single-consumer queue of elements, on a moodycamel ConcurrentQueue.

    Every producing thread enqueues through its own implicit producer, so the elements that one
    thread pushes keep their order; elements of different threads have no order between them.
    The queue grows by blocks of 32 elements when its preallocated blocks are full and has no
    upper bound.

    The consumer drains it with callForEachElement(). While nothing was ever pushed, a drain
    returns at once without touching the queue.
*/
template <typename ElementType>
class MultithreadedQueue
{
public:
    using ReturnStatus = MultithreadedQueueHelpers::ReturnStatus;
    using DrainFunction = std::function<ReturnStatus (ElementType&)>;

    explicit MultithreadedQueue (size_t initialCapacity = 1024)
       #if ! KOBU_MULTITHREADED_QUEUE_USES_LOCK
        : queue (initialCapacity)
       #endif
    {
        juce::ignoreUnused (initialCapacity);
    }

    /** Pushes an element. Lock-free; allocates only when the calling thread's producer needs a
        new block, or when the thread pushes for the first time. Returns false (and drops the
        element) when that allocation fails.
    */
    bool push (ElementType&& element)
    {
        try
        {
           #if KOBU_MULTITHREADED_QUEUE_USES_LOCK
            const std::lock_guard<std::mutex> sl (lock);
            queue.push_back (std::move (element));
           #else
            if (! queue.enqueue (std::move (element)))
                return false;
           #endif
        }
        catch (const std::bad_alloc&)
        {
            return false;
        }

        used.store (true, std::memory_order_release);
        return true;
    }

    bool push (const ElementType& element)
    {
        ElementType copy (element);
        return push (std::move (copy));
    }

    /** Dequeues the elements one at a time until the queue is empty and calls the function
        with each (see ReturnStatus). Elements pushed while the drain runs may be taken by the
        same drain. Single consumer only.
    */
    void callForEachElement (const DrainFunction& f)
    {
        if (! used.load (std::memory_order_acquire))
            return;

        bool skip = false;
        ElementType element;

        while (tryDequeue (element))
        {
            if (skip || ! f)
            {
                element = ElementType();
                continue;
            }

            const auto status = f (element);
            element = ElementType();

            if (status == ReturnStatus::skipRemaining)
                skip = true;
            else if (status == ReturnStatus::abortProcessing)
                return;
        }
    }

    /** Takes out the oldest element that the queue hands out first (within one producing
        thread, its oldest) and drops it. Returns false when the queue is empty.

        Unlike callForEachElement() this may run on several threads at once, also beside the
        consumer: producers use it to keep a queue that nobody drains within a bound.
    */
    bool dropOne()
    {
        ElementType element;
        return tryDequeue (element);
    }

private:
   #if KOBU_MULTITHREADED_QUEUE_USES_LOCK
    bool tryDequeue (ElementType& element)
    {
        const std::lock_guard<std::mutex> sl (lock);

        if (queue.empty())
            return false;

        element = std::move (queue.front());
        queue.pop_front();
        return true;
    }

    std::mutex lock;
    std::deque<ElementType> queue;
   #else
    bool tryDequeue (ElementType& element)  { return queue.try_dequeue (element); }

    moodycamel::ConcurrentQueue<ElementType> queue;
   #endif

    std::atomic<bool> used { false };
};

} // namespace kobu
