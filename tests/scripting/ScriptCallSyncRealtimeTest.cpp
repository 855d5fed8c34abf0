// A script's inline function called from native code on the audio thread: once the thread has
// called it, a synchronous call through a weakly held callback makes no heap call (and, in the
// build with RealtimeSanitizer, neither allocates, locks nor waits).

#include "ScriptTestProcessor.h"

#include "update/RealtimeContext.h"
#include "scripting/api/WeakCallbackHolder.h"
#include "support/AllocationCounter.h"
#include "support/HostAudioThread.h"

namespace kobu::test
{

TEST (ScriptCallSyncRealtime, AWarmedUpCallOfAnInlineFunctionTouchesNoHeap)
{
    ScriptTestProcessor processor;
    processor.compile ("reg calls = 0;"
                       "inline function mix(a, b) { local s = a + b; calls = calls + 1; return s * 2; }");

    WeakCallbackHolder holder (&processor, nullptr, processor.evaluate ("mix"), 2);
    ASSERT_TRUE (holder.isValid());
    ASSERT_TRUE (holder.getCallable()->isRealtimeSafe());

    HostAudioThread audioThread;
    juce::Result result = juce::Result::ok();
    juce::var value;
    int numHeapCalls = -1;

    auto callOnAudioThread = [&] (bool asRealtime)
    {
        return audioThread.call ([&]
        {
            const juce::var args[] = { 3, 4 };
            ScopedAllocationCounter heapCalls;

            if (asRealtime)
            {
                ScopedRealtimeContext realtime;
                result = holder.callSync (args, 2, &value);
            }
            else
            {
                result = holder.callSync (args, 2, &value);
            }

            numHeapCalls = heapCalls.getCount();
        });
    };

    // The first call of a thread makes its per-thread records.
    ASSERT_TRUE (callOnAudioThread (false)) << "the call never ended";
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE (callOnAudioThread (true)) << "the call never ended";
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        EXPECT_EQ ((int) value, 14);

        if (ScopedAllocationCounter::canCount())
        {
            EXPECT_EQ (numHeapCalls, 0) << "call " << i;
        }
    }

    EXPECT_EQ ((int) processor.evaluate ("calls"), 4);
}

} // namespace kobu::test
