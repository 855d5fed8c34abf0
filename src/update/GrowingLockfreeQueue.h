#pragma once

#include "update/LockfreeQueue.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace kobu
{

/** A lock-free queue for any number of pushing threads and one consumer that has no upper
    bound, and whose growth is made off the pushing threads.

    It is a chain of bounded LockfreeQueue segments. Pushes go into the last segment; a push
    that finds it full links a segment that was made ready beforehand and goes on there, so
    push() never allocates and never waits. The consumer pops from the first segment and keeps
    every segment it has emptied for reuse.

    The consumer makes segments ready with reserve(), on its own thread (where it may allocate),
    best after each drain: it keeps at least the number given to the constructor ready, and as
    many as the busiest interval between two of its calls needed: the segments that the pushes
    of that interval linked, and room for the pushes that found none (they are counted), so
    that a load that returns finds its room ready from its second interval on. A push that
    finds no ready segment fails; a thread that may allocate pushes with
    pushAllowingAllocation(), which then makes a segment itself.

    Elements that one thread pushes are popped in the order in which it pushed them; between
    threads the order is the order in which their pushes took their places.

    @code
    GrowingLockfreeQueue<Request> requests (8192, 1024, 1);

    requests.push (r);                      // audio thread: never allocates

    Request next;                           // consumer, message thread
    while (requests.pop (next))
        handle (next);

    requests.reserve();
    @endcode
*/
template <typename ElementType>
class GrowingLockfreeQueue
{
public:
    /** The most segments that wait ready at once: pushes beyond that room in one interval
        fail (or allocate) however busy an interval was before.
    */
    static constexpr int maxNumReadySegments = 128;

    /** The most emptied segments that the consumer keeps for reuse. */
    static constexpr int maxNumIdleSegments = 256;

    /** A queue whose first segment holds initialCapacity elements and whose further segments
        hold elementsPerSegment each (at least 1); minNumReadySegments of them are made ready at
        once.
    */
    GrowingLockfreeQueue (size_t initialCapacity, size_t elementsPerSegment, int minNumReadySegments = 1)
        : segmentCapacity (std::max<size_t> (1, elementsPerSegment)),
          minReady (std::clamp (minNumReadySegments, 0, maxNumReadySegments))
    {
        auto first = std::make_unique<Segment> (initialCapacity);
        head = first.get();
        tail.store (first.get());
        owned.push_back (std::move (first));
        idle.reserve ((size_t) maxNumIdleSegments);

        reserve();
    }

    ~GrowingLockfreeQueue() = default;

    //==============================================================================
    /** Appends a copy of the element. Never allocates, never waits; false (and nothing
        changed) when the last segment is full and no segment is ready.
    */
    bool push (const ElementType& element)
    {
        return pushWith ([&element] (LockfreeQueue<ElementType>& q) { return q.push (element); }, false);
    }

    /** Moves the element in, as push() does; the element is left untouched when it fails. */
    bool push (ElementType&& element)
    {
        return pushWith ([&element] (LockfreeQueue<ElementType>& q) { return q.push (std::move (element)); }, false);
    }

    /** Appends the element as push() does, but makes a segment itself when none is ready: for
        threads that may allocate. False only when that allocation fails.
    */
    bool pushAllowingAllocation (const ElementType& element)
    {
        return pushWith ([&element] (LockfreeQueue<ElementType>& q) { return q.push (element); }, true);
    }

    bool pushAllowingAllocation (ElementType&& element)
    {
        return pushWith ([&element] (LockfreeQueue<ElementType>& q) { return q.push (std::move (element)); }, true);
    }

    //==============================================================================
    /** Moves the oldest element into the target; false when the queue is empty (or its oldest
        element is still being pushed). Consumer only.
    */
    bool pop (ElementType& target)
    {
        for (;;)
        {
            if (head->queue.pop (target))
            {
                numElements.fetch_sub (1);
                return true;
            }

            auto* next = head->next.load();

            if (next == nullptr)
                return false;

            // The first segment is empty and behind the last one. Once the last one has moved on
            // and no push into it is under way, nothing comes into it any more.
            auto* expected = head;
            tail.compare_exchange_strong (expected, next);

            if (head->numPushers.load() != 0)
                return false;

            if (head->queue.pop (target))
            {
                numElements.fetch_sub (1);
                return true;
            }

            auto* emptied = head;
            head = next;

            if (idle.size() < idle.capacity())
                idle.push_back (emptied);
        }
    }

    /** Keeps segments ready for the pushes to come: at least the minimum (the constructor's
        number when it is negative), and as many as the busiest interval between two calls
        needed (the segments it linked, and room for the pushes it refused). Consumer only (it
        may allocate).
    */
    void reserve (int minNumReadySegments = -1)
    {
        const auto minimum = minNumReadySegments < 0 ? minReady : minNumReadySegments;
        const auto numRefusedNow = numRefused.exchange (0);
        const auto numNeeded = (size_t) numLinked.exchange (0) + (numRefusedNow + segmentCapacity - 1) / segmentCapacity;
        busiestNumSegments = std::max (busiestNumSegments, (int) std::min<size_t> (numNeeded, (size_t) maxNumReadySegments));
        const auto numWanted = std::clamp (std::max (minimum, busiestNumSegments), 0, maxNumReadySegments);
        int numReady = 0;

        for (auto& slot : ready)
            numReady += slot.load() != nullptr ? 1 : 0;

        for (auto& slot : ready)
        {
            if (numReady >= numWanted)
                break;

            if (slot.load() != nullptr)
                continue;

            Segment* segment = nullptr;

            if (! idle.empty())
            {
                segment = idle.back();
                idle.pop_back();
            }
            else
            {
                segment = makeSegment();
            }

            if (segment == nullptr)
                return;

            segment->next.store (nullptr);
            Segment* none = nullptr;

            if (slot.compare_exchange_strong (none, segment))
                ++numReady;
            else if (idle.size() < idle.capacity())
                idle.push_back (segment);
        }
    }

    /** Removes every element. Consumer only. */
    void clear()
    {
        ElementType unused;

        while (pop (unused))
            unused = ElementType();
    }

    /** The number of elements held right now (a snapshot while others push or pop). */
    size_t size() const noexcept
    {
        return (size_t) std::max<std::ptrdiff_t> (0, numElements.load());
    }

    bool isEmpty() const noexcept       { return size() == 0; }

    /** The pushes that found no room since the last reserve() (a snapshot). */
    size_t getNumRefusedPushes() const noexcept     { return numRefused.load(); }

    /** The number of segments made so far. */
    int getNumSegments() const
    {
        const std::lock_guard<std::mutex> sl (ownedLock);
        return (int) owned.size();
    }

private:
    struct Segment
    {
        explicit Segment (size_t capacity) : queue (capacity) {}

        LockfreeQueue<ElementType> queue;
        std::atomic<Segment*> next { nullptr };

        // Pushes under way into this segment: the consumer leaves a segment that it emptied
        // alone until they are over.
        std::atomic<int> numPushers { 0 };
    };

    template <typename TryStore>
    bool pushWith (TryStore&& tryStore, bool mayAllocate)
    {
        for (;;)
        {
            auto* last = tail.load();

            // Pinned: the consumer does not take it out of the chain while this push uses it.
            last->numPushers.fetch_add (1);

            if (tail.load() != last)
            {
                last->numPushers.fetch_sub (1);
                continue;
            }

            if (tryStore (last->queue))
            {
                numElements.fetch_add (1);
                last->numPushers.fetch_sub (1);
                return true;
            }

            // The last segment is full: the next one takes over.
            auto* next = last->next.load();

            if (next == nullptr)
            {
                auto* fresh = takeReadySegment();

                if (fresh == nullptr && mayAllocate)
                    fresh = makeSegment();

                if (fresh == nullptr)
                {
                    // Counted, so that the next reserve() makes room for it.
                    numRefused.fetch_add (1);
                    last->numPushers.fetch_sub (1);
                    return false;
                }

                fresh->next.store (nullptr);
                Segment* none = nullptr;

                if (last->next.compare_exchange_strong (none, fresh))
                {
                    next = fresh;
                    numLinked.fetch_add (1);
                }
                else
                {
                    giveBackReadySegment (fresh);
                    next = none;
                }
            }

            auto* expected = last;
            tail.compare_exchange_strong (expected, next);
            last->numPushers.fetch_sub (1);
        }
    }

    Segment* takeReadySegment() noexcept
    {
        for (auto& slot : ready)
            if (slot.load() != nullptr)
                if (auto* segment = slot.exchange (nullptr))
                    return segment;

        return nullptr;
    }

    void giveBackReadySegment (Segment* segment) noexcept
    {
        // A segment without a free place stays owned and unused.
        for (auto& slot : ready)
        {
            Segment* none = nullptr;

            if (slot.compare_exchange_strong (none, segment))
                return;
        }
    }

    Segment* makeSegment()
    {
        try
        {
            auto segment = std::make_unique<Segment> (segmentCapacity);
            auto* result = segment.get();

            const std::lock_guard<std::mutex> sl (ownedLock);
            owned.push_back (std::move (segment));
            return result;
        }
        catch (const std::bad_alloc&)
        {
            return nullptr;
        }
    }

    const size_t segmentCapacity;
    const int minReady;

    std::atomic<Segment*> tail { nullptr };
    std::atomic<Segment*> ready[maxNumReadySegments] {};
    std::atomic<int> numLinked { 0 };
    std::atomic<size_t> numRefused { 0 };
    std::atomic<std::ptrdiff_t> numElements { 0 };

    // The consumer's: the first segment, and the emptied ones that wait to be made ready.
    Segment* head = nullptr;
    std::vector<Segment*> idle;
    int busiestNumSegments = 0;

    // Every segment, for its deletion with the queue.
    mutable std::mutex ownedLock;
    std::vector<std::unique_ptr<Segment>> owned;

    GrowingLockfreeQueue (const GrowingLockfreeQueue&) = delete;
    GrowingLockfreeQueue& operator= (const GrowingLockfreeQueue&) = delete;
};

} // namespace kobu
