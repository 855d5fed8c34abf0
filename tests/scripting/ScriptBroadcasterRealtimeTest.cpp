// A broadcaster in realtime mode sending from the audio thread to inline functions: once the
// thread has sent, a synchronous send makes no heap call (and, in the build with
// RealtimeSanitizer, neither allocates, locks nor waits).

#include "ScriptTestProcessor.h"

#include "frontend/controller/MainController.h"
#include "update/RealtimeContext.h"
#include "scripting/api/ScriptBroadcaster.h"
#include "scripting/api/broadcaster/ScriptTarget.h"
#include "support/AllocationCounter.h"
#include "support/HostAudioThread.h"

namespace kobu::test
{

using ScriptBroadcaster = ScriptingObjects::ScriptBroadcaster;

TEST (ScriptBroadcasterRealtime, AWarmedUpSendToInlineFunctionsTouchesNoHeap)
{
    MainController mc;
    ScriptTestProcessor processor (&mc);
    processor.compile ("reg sum = 0; reg count = 0; reg last = 0;"
                       "inline function add(a, b) { sum = sum + a + b; }"
                       "inline function tally(a, b) { count = count + 1; }"
                       "inline function keep(a, b) { last = a * b; }");

    ScriptBroadcaster::Ptr broadcaster (new ScriptBroadcaster (&processor, juce::Array<juce::var> { "a", "b" }));
    broadcaster->setRealtimeMode (true);

    for (auto* name : { "add", "tally", "keep" })
        ASSERT_TRUE (ScriptBroadcaster::ScriptTarget::add (*broadcaster, 0, name, processor.evaluate (name))) << name;

    ASSERT_EQ (broadcaster->getNumTargets(), 3);

    // The messages are made before: a script hands its arrays over the same way.
    const juce::var first (juce::Array<juce::var> { 1, 2 });
    const juce::var second (juce::Array<juce::var> { 3, 4 });

    HostAudioThread audioThread;
    int numHeapCalls = -1;

    ASSERT_TRUE (audioThread.call ([&]
    {
        mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId());
        broadcaster->sendMessageInternal (first, true); // the thread's first run may allocate

        ScopedAllocationCounter heapCalls;

        {
            ScopedRealtimeContext realtime;

            for (int i = 0; i < 50; ++i)
                broadcaster->sendMessageInternal (i % 2 == 0 ? second : first, true);
        }

        numHeapCalls = heapCalls.getCount();
        mc.getEngineLocks().removeAudioThread (juce::Thread::getCurrentThreadId());
    }));

    EXPECT_EQ (numHeapCalls, 0);
    EXPECT_TRUE (broadcaster->getLastResult().wasOk()) << broadcaster->getLastResult().getErrorMessage();
    EXPECT_EQ ((int) processor.evaluate ("count"), 51) << "realtime sends are never merged";
    EXPECT_EQ ((int) processor.evaluate ("sum"), 3 + 25 * 7 + 25 * 3);
    EXPECT_EQ ((int) processor.evaluate ("last"), 2);
}

} // namespace kobu::test
