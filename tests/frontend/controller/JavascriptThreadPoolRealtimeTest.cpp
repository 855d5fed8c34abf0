// An audio thread hands a script task to the scripting thread: once the module's weak
// reference exists, the push and the wake-up of the thread make no heap call (in the build
// with RealtimeSanitizer they neither allocate, lock nor wait).

#include "ControllerTestHelpers.h"

#include "frontend/controller/JavascriptThreadPool.h"
#include "update/RealtimeContext.h"
#include "support/AllocationCounter.h"
#include "support/HostAudioThread.h"
#include "support/MessageLoop.h"

namespace kobu::test
{

TEST (JavascriptThreadPoolRealtime, AnAudioThreadPushTouchesNoHeap)
{
    MainController mc;
    auto& pool = mc.getJavascriptThreadPool();
    RampSynth synth (&mc);

    std::atomic<int> numRun { 0 };
    HostAudioThread audioThread;
    int numHeapCalls = -1;

    auto pushOnAudioThread = [&] (bool asRealtime)
    {
        return audioThread.call ([&]
        {
            // A function object of one pointer is stored inside the task.
            auto* counter = &numRun;
            JavascriptThreadPool::TaskFunction f ([counter] (Processor*) { counter->fetch_add (1); return juce::Result::ok(); });

            ScopedAllocationCounter heapCalls;

            if (asRealtime)
            {
                ScopedRealtimeContext realtime;
                pool.addTask (JavascriptThreadPool::TaskType::HighPriorityCallbackExecution, &synth, std::move (f));
            }
            else
            {
                pool.addTask (JavascriptThreadPool::TaskType::HighPriorityCallbackExecution, &synth, std::move (f));
            }

            numHeapCalls = heapCalls.getCount();
        });
    };

    ASSERT_TRUE (audioThread.call ([&] { mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId()); }));

    // The first push makes the module's weak-reference master.
    ASSERT_TRUE (pushOnAudioThread (false)) << "the push never ended";

    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE (pushOnAudioThread (true)) << "the push never ended";
        EXPECT_EQ (numHeapCalls, 0) << "push " << i;
    }

    ASSERT_TRUE (waitUntil ("the pushed tasks to run", [&] { return numRun.load() == 4; }));
}

} // namespace kobu::test
