// The bounded lock-free queue: every capacity, one slot included, holds exactly that many
// elements lap after lap, in order; a full queue refuses a push and an empty one a pop; and
// threads that push and pop at once through a one-slot and a three-slot queue hand over every
// element exactly once.

#include "update/LockfreeQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace kobu::test
{

// Drives the queue from one thread, where order and size can be checked after each step, then with
// a move-only element type, and last from four threads at once. Elements are mostly running
// numbers, so a popped value tells which push it came from. The threaded test tallies by value
// instead of checking order, because two poppers share the elements between them.
TEST (LockfreeQueue, EveryCapacityHoldsExactlyItsNumberOfElementsLapAfterLap)
{
    for (const size_t capacity : { (size_t) 0, (size_t) 1, (size_t) 2, (size_t) 3, (size_t) 7, (size_t) 64 })
    {
        SCOPED_TRACE (capacity);
        LockfreeQueue<int> queue (capacity);
        // A capacity of 0 is expected to act as 1, so the first two rounds check the same size.
        const auto held = std::max<size_t> (1, capacity);
        ASSERT_EQ (queue.getCapacity(), held);

        // Both counters run on across laps: with 3 slots, the second lap pushes 3, 4 and 5, so a
        // value left over from the first lap would show as a mismatch.
        int next = 0, expected = 0;

        // Enough laps for the positions to wrap around the slots several times.
        for (int lap = 0; lap < 5; ++lap)
        {
            for (size_t i = 0; i < held; ++i)
                ASSERT_TRUE (queue.push (next++)) << "lap " << lap << ", element " << i;

            EXPECT_EQ (queue.size(), held);
            // Had the refused -1 been stored after all, the size check or the order of the pops
            // below would reveal it.
            EXPECT_FALSE (queue.push (-1)) << "a full queue takes no more (lap " << lap << ")";
            EXPECT_EQ (queue.size(), held);

            int value = -2;

            for (size_t i = 0; i < held; ++i)
            {
                ASSERT_TRUE (queue.pop (value)) << "lap " << lap << ", element " << i;
                EXPECT_EQ (value, expected++);
            }

            EXPECT_FALSE (queue.pop (value)) << "an empty queue gives nothing (lap " << lap << ")";
            EXPECT_TRUE (queue.isEmpty());
        }

        // A push and a pop in turn, one element behind: the positions leave the laps' starts.
        if (held > 1)
        {
            // This needs two slots: 101 is pushed while 100 still waits, and only then is 100
            // popped. With one slot the push would be refused.
            ASSERT_TRUE (queue.push (100));

            for (int i = 101; i < 110; ++i)
            {
                int value = 0;
                ASSERT_TRUE (queue.push (i));
                ASSERT_TRUE (queue.pop (value));
                EXPECT_EQ (value, i - 1);
            }
        }
    }
}

TEST (LockfreeQueue, AMovedInElementKeepsWhatItOwnsAndARefusedOneIsLeftAlone)
{
    LockfreeQueue<std::unique_ptr<int>> queue (1);

    auto first = std::make_unique<int> (1);
    auto second = std::make_unique<int> (2);

    ASSERT_TRUE (queue.push (std::move (first)));
    EXPECT_EQ (first, nullptr);

    EXPECT_FALSE (queue.push (std::move (second))) << "the one slot is taken";
    // This must stop the test on failure, since the next line dereferences the pointer.
    ASSERT_NE (second, nullptr) << "a refused element stays with the caller";
    EXPECT_EQ (*second, 2);

    std::unique_ptr<int> out;
    ASSERT_TRUE (queue.pop (out));
    ASSERT_NE (out, nullptr);
    EXPECT_EQ (*out, 1);
    EXPECT_FALSE (queue.pop (out));
    EXPECT_EQ (*out, 1) << "a failed pop leaves the target alone";
}

TEST (LockfreeQueueStress, PushersAndPoppersHandOverEveryElementOnceThroughASmallQueue)
{
    constexpr int numPushers = 2, numPoppers = 2, numPerPusher = 20000;

    for (const size_t capacity : { (size_t) 1, (size_t) 3 })
    {
        SCOPED_TRACE (capacity);
        LockfreeQueue<int> queue (capacity);
        // One counter per value. The vector gets its full size here because atomics can be neither
        // copied nor moved, which growing would require.
        std::vector<std::atomic<int>> received (numPushers * numPerPusher);
        std::atomic<int> numPopped { 0 };
        std::atomic<int> maxSize { 0 };
        std::vector<std::thread> threads;

        for (int t = 0; t < numPushers; ++t)
        {
            threads.emplace_back ([&queue, t]
            {
                // The pushers' ranges do not overlap: thread 0 pushes 0 to 19999 and thread 1
                // pushes 20000 to 39999.
                for (int i = 0; i < numPerPusher; ++i)
                    while (! queue.push (t * numPerPusher + i))
                        std::this_thread::yield();
            });
        }

        for (int t = 0; t < numPoppers; ++t)
        {
            threads.emplace_back ([&]
            {
                int value = 0;

                // The poppers stop at the shared total and not at an empty queue, which may only
                // mean that the pushers are behind.
                while (numPopped.load() < numPushers * numPerPusher)
                {
                    const auto size = (int) queue.size();

                    if (size > maxSize.load())
                        maxSize.store (size);

                    if (queue.pop (value))
                    {
                        // The range check keeps a corrupt value from indexing outside the vector.
                        // It still counts as popped, and the element it displaced shows up as
                        // missing.
                        if (value >= 0 && value < numPushers * numPerPusher)
                            received[(size_t) value].fetch_add (1);

                        numPopped.fetch_add (1);
                    }
                    else
                    {
                        std::this_thread::yield();
                    }
                }
            });
        }

        for (auto& t : threads)
            t.join();

        EXPECT_EQ (numPopped.load(), numPushers * numPerPusher);
        EXPECT_LE (maxSize.load(), (int) capacity);

        // The total alone is not enough: one element lost and another handed out twice would still
        // add up to 40000.
        int missing = 0, doubled = 0;

        for (auto& r : received)
        {
            missing += r.load() == 0 ? 1 : 0;
            doubled += r.load() > 1 ? 1 : 0;
        }

        EXPECT_EQ (missing, 0) << "elements lost";
        EXPECT_EQ (doubled, 0) << "elements handed out twice";
        EXPECT_TRUE (queue.isEmpty());
    }
}

} // namespace kobu::test
