// Tasks pushed from an audio thread, the message side and other threads while the scripting
// thread runs its passes: every task runs exactly once, in its thread's order, and compile
// requests in between only ever discard callbacks, never run one twice. Runs clean under
// ThreadSanitizer.

#include "ControllerTestHelpers.h"

#include "frontend/controller/JavascriptThreadPool.h"
#include "support/HostAudioThread.h"
#include "support/MessageLoop.h"

#include <thread>
#include <vector>

namespace kobu::test
{

TEST (JavascriptThreadPoolStress, PushesFromAudioAndOtherThreadsWhileThePoolRuns)
{
    MainController mc;
    auto& pool = mc.getJavascriptThreadPool();
    using TaskType = JavascriptThreadPool::TaskType;

    constexpr int numPerThread = 3000;
    constexpr int numProducers = 3;

    // Per task the number of its runs; per producer the last index that ran. (The audio lane
    // may overflow when the pool is busy: a dropped task simply never runs.)
    std::vector<std::atomic<int>> runs ((size_t) (numProducers * numPerThread));
    std::atomic<int> outOfOrder { 0 }, numCompilations { 0 };
    std::atomic<int> lastIndex[numProducers] = {};

    for (auto& r : runs)
        r.store (0);

    for (auto& l : lastIndex)
        l.store (-1);

    auto makeTask = [&] (int producer, int index)
    {
        return [&, producer, index] (Processor*)
        {
            runs[(size_t) (producer * numPerThread + index)].fetch_add (1);

            // The scripting thread runs tasks one at a time, so a producer's tasks arrive in
            // the order it pushed them (callbacks that a compilation discards are skipped).
            if (lastIndex[producer].exchange (index) >= index)
                outOfOrder.fetch_add (1);

            return juce::Result::ok();
        };
    };

    HostAudioThread audioThread;
    ASSERT_TRUE (audioThread.call ([&] { mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId()); }));

    std::thread audioProducer ([&]
    {
        for (int i = 0; i < numPerThread; i += 100)
        {
            EXPECT_TRUE (audioThread.call ([&, i]
            {
                for (int j = i; j < i + 100; ++j)
                    pool.addTask (TaskType::HighPriorityCallbackExecution, nullptr, makeTask (0, j));
            }));
        }
    });

    std::thread otherProducer ([&]
    {
        for (int i = 0; i < numPerThread; ++i)
            pool.addTask (TaskType::LowPriorityCallbackExecution, nullptr, makeTask (1, i));
    });

    std::thread compilingProducer ([&]
    {
        for (int i = 0; i < numPerThread; ++i)
        {
            pool.addTask (TaskType::HighPriorityCallbackExecution, nullptr, makeTask (2, i));

            if (i % 500 == 0)
                pool.addTask (TaskType::Compilation, nullptr, [&] (Processor*) { numCompilations.fetch_add (1); return juce::Result::ok(); });
        }
    });

    audioProducer.join();
    otherProducer.join();
    compilingProducer.join();

    // A last compilation: once it has run, every task queued before it has run or gone.
    std::atomic<bool> done { false };
    std::thread ([&] { pool.addTask (TaskType::Compilation, nullptr, [&] (Processor*) { done.store (true); return juce::Result::ok(); }); }).join();

    ASSERT_TRUE (waitUntil ("the last compilation", [&] { return done.load(); }, 60000));

    int numTwice = 0;

    for (auto& r : runs)
        numTwice += r.load() > 1 ? 1 : 0;

    EXPECT_EQ (numTwice, 0) << "a task ran more than once";
    EXPECT_EQ (outOfOrder.load(), 0) << "a producer's tasks ran out of its order";
    EXPECT_EQ (numCompilations.load(), numPerThread / 500) << "every compilation runs";

    // Callbacks still queued (the low-priority lane may hold some) run when the pool shuts
    // down, and write into this test's counters: the pool shuts down while they exist.
    pool.cancelAndStop();
}

} // namespace kobu::test
