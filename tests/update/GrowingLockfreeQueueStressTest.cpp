// Four threads push while the consumer pops and makes room ready again and again: every
// element arrives exactly once, those of each thread in the order it pushed them, and a
// thread that may not allocate drops only what finds no room (it pushes again).

#include "update/GrowingLockfreeQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace kobu::test
{

TEST (GrowingLockfreeQueueStress, EveryElementArrivesOnceInTheOrderOfItsThread)
{
    constexpr int numThreads = 4, numPerThread = 20000;

    // Small segments, so that they are linked, emptied and reused all the time.
    GrowingLockfreeQueue<int> queue (64, 32, 2);
    std::atomic<int> numRunning { numThreads };
    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
    {
        threads.emplace_back ([&queue, &numRunning, t]
        {
            const bool mayAllocate = t % 2 == 0;

            for (int i = 0; i < numPerThread; ++i)
            {
                const int value = t * numPerThread + i;

                // A thread that may not allocate tries again until the consumer made room.
                while (! (mayAllocate ? queue.pushAllowingAllocation (value) : queue.push (value)))
                    std::this_thread::yield();
            }

            numRunning.fetch_sub (1);
        });
    }

    std::vector<int> next ((size_t) numThreads, 0);
    int numReceived = 0;
    bool inOrder = true;

    while (numRunning.load() > 0 || ! queue.isEmpty())
    {
        int value = -1;

        while (queue.pop (value))
        {
            const int t = value / numPerThread;
            inOrder = inOrder && value % numPerThread == next[(size_t) t];
            next[(size_t) t] = value % numPerThread + 1;
            ++numReceived;
        }

        queue.reserve();
        std::this_thread::yield();
    }

    for (auto& t : threads)
        t.join();

    int value = -1;

    while (queue.pop (value))
        ++numReceived;

    EXPECT_TRUE (inOrder);
    EXPECT_EQ (numReceived, numThreads * numPerThread);

    for (int t = 0; t < numThreads; ++t)
        EXPECT_EQ (next[(size_t) t], numPerThread) << t;
}

} // namespace kobu::test
