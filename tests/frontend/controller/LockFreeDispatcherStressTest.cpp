// The lock-free dispatcher under threads: jobs posted from many threads run once each, in the
// order of their thread, on the message thread. Runs again under ThreadSanitizer.

#include "DispatcherTestHelpers.h"

#include <atomic>
#include <thread>
#include <vector>

namespace kobu::test
{

TEST (LockFreeDispatcherStress, JobsOfManyThreadsRunOnceEachInTheirThreadsOrder)
{
    MainController mc;
    auto& dispatcher = mc.getLockFreeDispatcher();
    dispatcherTest::Target target;

    constexpr int numThreads = 4;
    constexpr int jobsPerThread = 2000;
    int lastRun[numThreads] = { -1, -1, -1, -1 };
    int numRun = 0;
    bool inOrder = true;

    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
    {
        threads.emplace_back ([&, t]
        {
            for (int i = 0; i < jobsPerThread; ++i)
            {
                dispatcher.callOnMessageThread (&target, [&, t, i] (Dispatchable*)
                {
                    inOrder = inOrder && lastRun[t] == i - 1;
                    lastRun[t] = i;
                    ++numRun;
                    return Dispatchable::Status::done;
                });
            }
        });
    }

    std::atomic<bool> posted { false };
    std::thread joiner ([&] { for (auto& t : threads) t.join(); posted = true; });

    while (! posted.load())
        dispatcher.timerCallback();

    joiner.join();
    dispatcher.timerCallback();

    EXPECT_TRUE (inOrder);
    EXPECT_EQ (numRun, numThreads * jobsPerThread);
}

} // namespace kobu::test
