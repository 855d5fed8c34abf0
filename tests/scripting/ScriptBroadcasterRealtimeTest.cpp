// A broadcaster in realtime mode sending from the audio thread: once the thread has sent, a
// synchronous send to inline functions makes no heap call (and, in the build with
// RealtimeSanitizer, neither allocates, locks nor waits), and neither does one that finds
// another thread delivering, whose values the script thread delivers after that thread, nor
// an asynchronous send whose delivery the sleeping script thread pool drops, which arrives
// once the pool wakes. A target's failure in realtime mode is published to the error
// listeners on the message thread without a post from the audio thread.

#include "ScriptTestProcessor.h"
#include "ScriptThreadTestHelpers.h"

#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "update/RealtimeContext.h"
#include "scripting/api/ScriptBroadcaster.h"
#include "scripting/api/broadcaster/ScriptTarget.h"
#include "support/AllocationCounter.h"
#include "support/HostAudioThread.h"
#include "support/MessageLoop.h"

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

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

    // Inline functions only: a realtime send calls an ordinary function too, and that one
    // allocates (see ScriptBroadcasterScriptTest for it).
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

TEST (ScriptBroadcasterRealtime, ASendThatFindsAnotherThreadInsideLeavesItsValuesForTheScriptThreadWithoutTouchingTheHeap)
{
    /** Holds the delivery of the value 2 until released; keeps the newest value. */
    struct HoldingTarget : public ScriptBroadcaster::TargetBase
    {
        juce::Result callSync (const juce::Array<juce::var>& arguments) override
        {
            newest.store ((int) arguments[0]);

            if ((int) arguments[0] == 2)
            {
                inside.signal();
                release.wait (30000);
            }

            return juce::Result::ok();
        }

        std::atomic<int> newest { 0 };
        juce::WaitableEvent inside, release;
    };

    const auto waitFor = [] (const std::atomic<int>& value, int expected)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 30000;

        while (value.load() != expected && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (1);

        return value.load() == expected;
    };

    MainController mc;
    ScriptTestProcessor processor (&mc);
    ScriptBroadcaster::Ptr broadcaster (new ScriptBroadcaster (&processor, juce::Array<juce::var> { "value" }));
    auto* target = new HoldingTarget();
    broadcaster->addTarget (target);
    broadcaster->setRealtimeMode (true);

    const juce::var first (1), held (2), fromAudio (3);
    HostAudioThread audioThread;

    // An asynchronous send first: the thread's first send through the script thread's lane
    // may allocate.
    ASSERT_TRUE (audioThread.call ([&]
    {
        mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId());
        broadcaster->sendMessageInternal (first, false);
    }));

    ASSERT_TRUE (waitFor (target->newest, 1)) << "the asynchronous send never arrived";

    // Another thread delivers in realtime mode, holding the values' write side meanwhile.
    std::thread other ([&] { broadcaster->sendMessageInternal (held, true); });
    ASSERT_TRUE (target->inside.wait (30000)) << "the other delivery never started";

    int numHeapCalls = -1;

    ASSERT_TRUE (audioThread.call ([&]
    {
        ScopedAllocationCounter heapCalls;

        {
            ScopedRealtimeContext realtime;
            broadcaster->sendMessageInternal (fromAudio, true);
        }

        numHeapCalls = heapCalls.getCount();
    }));

    EXPECT_EQ (target->newest.load(), 2) << "delivered beside the other thread";
    target->release.signal();
    other.join();

    if (ScopedAllocationCounter::canCount())
    {
        EXPECT_EQ (numHeapCalls, 0);
    }

    EXPECT_TRUE (waitFor (target->newest, 3)) << "the audio thread's message never arrived; the newest value is " << target->newest.load();
    EXPECT_EQ ((int) broadcaster->getLastValues()[0], 3);

    ASSERT_TRUE (audioThread.call ([&] { mc.getEngineLocks().removeAudioThread (juce::Thread::getCurrentThreadId()); }));
    ASSERT_TRUE (waitForTheScriptThread (mc));
}

TEST (ScriptBroadcasterRealtime, AnAsyncSendWhoseDeliveryThePoolDropsWaitsWithoutTouchingTheHeap)
{
    /** Keeps the newest value; any thread. */
    struct NewestTarget : public ScriptBroadcaster::TargetBase
    {
        juce::Result callSync (const juce::Array<juce::var>& arguments) override
        {
            newest.store ((int) arguments[0]);
            return juce::Result::ok();
        }

        std::atomic<int> newest { 0 };
    };

    for (auto queue : { false, true })
    {
        SCOPED_TRACE (queue ? "queued" : "merged");

        MainController mc;
        ScriptTestProcessor processor (&mc);
        ScriptBroadcaster::Ptr broadcaster (new ScriptBroadcaster (&processor, juce::Array<juce::var> { "value" }));
        auto* target = new NewestTarget();
        broadcaster->addTarget (target);
        broadcaster->setEnableQueue (queue);

        const juce::var first (1), dropped (2);
        HostAudioThread audioThread;

        // The thread's first send through the script thread's lane may allocate.
        ASSERT_TRUE (audioThread.call ([&]
        {
            mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId());
            broadcaster->sendMessageInternal (first, false);
        }));

        ASSERT_TRUE (waitForTheScriptThread (mc));
        ASSERT_EQ (target->newest.load(), 1);

        int numHeapCalls = -1;

        {
            // A script waits at a breakpoint: the pool drops the send's delivery.
            const JavascriptThreadPool::ScopedSleeper sleeping (mc.getJavascriptThreadPool());

            ASSERT_TRUE (audioThread.call ([&]
            {
                ScopedAllocationCounter heapCalls;

                {
                    ScopedRealtimeContext realtime;
                    broadcaster->sendMessageInternal (dropped, false);
                }

                numHeapCalls = heapCalls.getCount();
            }));
        }

        if (ScopedAllocationCounter::canCount())
        {
            EXPECT_EQ (numHeapCalls, 0);
        }

        const auto deadline = juce::Time::getMillisecondCounter() + 30000;

        while (target->newest.load() != 2 && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (1);

        EXPECT_EQ (target->newest.load(), 2) << "the dropped send never arrived";

        ASSERT_TRUE (audioThread.call ([&] { mc.getEngineLocks().removeAudioThread (juce::Thread::getCurrentThreadId()); }));
        ASSERT_TRUE (waitForTheScriptThread (mc));
    }
}

} // namespace kobu::test

namespace kobu::test
{

// A target that fails in realtime mode, sent from the audio thread: the failure reaches the
// error listeners later, on the message thread, with the bare failure text and the target,
// and publishing it posts no message from the audio thread (in the build with
// RealtimeSanitizer a post would stop the test with its stack; elsewhere the send counts its
// heap calls).
TEST (ScriptBroadcasterRealtime, ATargetFailureOnTheAudioThreadReachesTheErrorListenersOnTheMessageThread)
{
    struct FailingTarget : public ScriptBroadcaster::TargetBase
    {
        juce::Result callSync (const juce::Array<juce::var>&) override   { return failure; }

        const juce::Result failure = juce::Result::fail ("the gain is out of range");
    };

    struct ErrorRecorder
    {
        std::vector<std::pair<ScriptBroadcaster::ItemBase*, juce::String>> errors;
        bool offTheMessageThread = false;

        JUCE_DECLARE_WEAK_REFERENCEABLE (ErrorRecorder)
    };

    MainController mc;
    ScriptTestProcessor processor (&mc);
    ScriptBroadcaster::Ptr broadcaster (new ScriptBroadcaster (&processor, juce::Array<juce::var> { "value" }));
    auto* target = new FailingTarget();
    broadcaster->addTarget (target);
    broadcaster->setRealtimeMode (true);

    ErrorRecorder recorder;

    broadcaster->getErrorBroadcaster().addListener (recorder, [] (ErrorRecorder& r, ScriptBroadcaster::ItemBase* item, const juce::String& message)
    {
        r.offTheMessageThread |= ! juce::MessageManager::getInstance()->isThisTheMessageThread();
        r.errors.emplace_back (item, message);
    }, false);

    const juce::var first (1), second (2);
    HostAudioThread audioThread;
    int numHeapCalls = -1;

    // The thread's first send may allocate; its error is awaited, so that the next one is
    // not merged with it.
    ASSERT_TRUE (audioThread.call ([&]
    {
        mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId());
        broadcaster->sendMessageInternal (first, true);
    }));

    ASSERT_TRUE (runMessageLoopUntil ("the first error", [&] { return recorder.errors.size() == 1; }));

    ASSERT_TRUE (audioThread.call ([&]
    {
        ScopedAllocationCounter heapCalls;

        {
            ScopedRealtimeContext realtime;
            broadcaster->sendMessageInternal (second, true);
        }

        numHeapCalls = heapCalls.getCount();
        mc.getEngineLocks().removeAudioThread (juce::Thread::getCurrentThreadId());
    }));

    if (ScopedAllocationCounter::canCount())
    {
        EXPECT_EQ (numHeapCalls, 0);
    }

    EXPECT_EQ (broadcaster->getLastResult().getErrorMessage(), "the gain is out of range");

    ASSERT_TRUE (runMessageLoopUntil ("the audio thread's error on the message thread", [&] { return recorder.errors.size() == 2; }));
    EXPECT_FALSE (recorder.offTheMessageThread);
    EXPECT_EQ (recorder.errors.back().first, target);
    EXPECT_EQ (recorder.errors.back().second, "the gain is out of range") << "realtime mode publishes the bare failure text";

    broadcaster->getErrorBroadcaster().removeListener (recorder);
    ASSERT_TRUE (waitForTheScriptThread (mc));
}

} // namespace kobu::test
