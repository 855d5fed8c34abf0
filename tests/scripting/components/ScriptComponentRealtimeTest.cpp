// A control callback asked on the audio thread (a host automating a control, a custom
// automation slot, a script's changed() on a control of a content that is not the front
// interface): the audio thread only puts the component and the value into memory
// reserved beforehand and hands the script thread a task that holds no more than a plain
// pointer; it neither allocates nor locks (in the build with RealtimeSanitizer: no heap call,
// lock or blocking system call). Every run reaches the script thread, with its value. The
// value the audio thread sets never waits for a reader on another thread, and no reader sees
// an older value after a newer one.

#include "ComponentTestHelpers.h"

#include "update/RealtimeContext.h"
#include "support/AllocationCounter.h"
#include "support/HostAudioThread.h"

#include <thread>

namespace kobu::test
{

class ContentRealtimeTest : public ContentTest
{
};

TEST_F (ContentRealtimeTest, AControlCallbackOnTheAudioThreadIsQueuedWithoutTouchingTheHeap)
{
    constexpr int numRuns = 100;

    enum class Route { controlCallback, attribute, changed };

    struct Case
    {
        const char* what;
        const char* onInit;
        const char* counter;
        Route route;
    };

    const Case cases[] = {
        { "the control's own callback",
          "var own = 0; var sum = 0.0;\nconst var Knob = Content.addKnob(\"Knob\", 0, 0);\n"
          "inline function onKnob(c, v) { own++; sum += v; }\nKnob.setControlCallback(onKnob);",
          "own", Route::controlCallback },
        { "onControl",
          "var general = 0; var sum = 0.0;\nconst var Knob = Content.addKnob(\"Knob\", 0, 0);",
          "general", Route::controlCallback },
        { "the host's attribute of the control",
          "var general = 0; var sum = 0.0;\nconst var Knob = Content.addKnob(\"Knob\", 0, 0);",
          "general", Route::attribute },
        { "changed() of a control that is not on the front interface",
          "var general = 0; var sum = 0.0;\nconst var Knob = Content.addKnob(\"Knob\", 0, 0);",
          "general", Route::changed },
    };

    setOnControl ("\tgeneral++;\n\tsum += value;");

    HostAudioThread audioThread;
    ASSERT_TRUE (audioThread.call ([&] { mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId()); }));

    for (const auto& c : cases)
    {
        runInit (c.onInit);
        waitForScriptThread();
        // The compile restores the control's value, which may run the callback once already.
        const auto before = (int) get (c.counter);
        const auto sumBefore = (double) get ("sum");
        auto* knob = component ("Knob");
        ASSERT_NE (knob, nullptr);

        int numHeapCalls = -1;

        ASSERT_TRUE (audioThread.call ([&]
        {
            ScopedAllocationCounter heapCalls;

            {
                ScopedRealtimeContext realtime;

                for (int i = 0; i < numRuns; ++i)
                {
                    switch (c.route)
                    {
                        case Route::attribute:          script->setInternalAttribute (0, 0.25f); break;
                        case Route::controlCallback:    script->controlCallback (knob, 0.25); break;
                        case Route::changed:            knob->setValue (0.25); knob->changed(); break;
                    }
                }
            }

            numHeapCalls = heapCalls.getCount();
        })) << c.what;

        EXPECT_EQ (numHeapCalls, 0) << c.what;
        ASSERT_TRUE (runMessageLoopUntil (c.what, [&] { return (int) get (c.counter) == before + numRuns; }))
            << c.what << ": " << (int) get (c.counter) - before << " runs";
        EXPECT_DOUBLE_EQ ((double) get ("sum") - sumBefore, 0.25 * numRuns) << c.what << ": every run has its value";
        EXPECT_EQ (script->getNumDroppedAudioThreadControlRuns(), 0) << c.what;
    }

    ASSERT_TRUE (audioThread.call ([&] { mc.getEngineLocks().removeAudioThread (juce::Thread::getCurrentThreadId()); }));
}

TEST_F (ContentRealtimeTest, AFullQueueDropsRunsAndTheScriptThreadReportsThem)
{
    setOnControl ("\tgeneral++;");
    runInit ("var general = 0;\nconst var Knob = Content.addKnob(\"Knob\", 0, 0);");
    waitForScriptThread();
    const auto before = (int) get ("general");
    auto* knob = component ("Knob");
    ASSERT_NE (knob, nullptr);

    constexpr int numAsked = ProcessorWithScriptingContent::pendingAudioThreadRunCapacity + 20;

    // The script thread is held, so that the queue fills up.
    HostAudioThread audioThread;
    int queued = 0, dropped = 0;

    {
        const LockHelpers::ScopedLock scriptLock (mc.getEngineLocks(), LockHelpers::Type::ScriptLock);

        ASSERT_TRUE (audioThread.call ([&]
        {
            mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId());
            ScopedRealtimeContext realtime;

            for (int i = 0; i < numAsked; ++i)
                script->controlCallback (knob, 1.0);

            dropped = script->getNumDroppedAudioThreadControlRuns();
        }));

        queued = numAsked - dropped;
    }

    EXPECT_GE (dropped, 20);
    ASSERT_TRUE (runMessageLoopUntil ("the queued runs", [&] { return (int) get ("general") == before + queued; }));
    EXPECT_EQ (script->getNumDroppedAudioThreadControlRuns(), 0) << "the drain reported them";
    EXPECT_TRUE (takeConsole().contains ("control callbacks from the audio thread were dropped"));

    ASSERT_TRUE (audioThread.call ([&] { mc.getEngineLocks().removeAudioThread (juce::Thread::getCurrentThreadId()); }));
}

TEST_F (ContentRealtimeTest, ValuesTheHostSetsOnTheAudioThreadPassReadersOfTheValue)
{
    constexpr int numValues = 100;

    runInit ("const var Knob = Content.addKnob(\"Knob\", 0, 0);\nKnob.set(\"max\", 1000.0);");
    waitForScriptThread();
    auto* knob = component ("Knob");
    ASSERT_NE (knob, nullptr);

    HostAudioThread audioThread;
    ASSERT_TRUE (audioThread.call ([&] { mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId()); }));

    // The interface reads the value all the while, holding the read side of its lock.
    std::atomic<bool> setting { true };
    std::atomic<int> numBackwards { 0 };

    std::thread reader ([&]
    {
        double last = -1.0;

        while (setting.load())
        {
            const auto v = (double) knob->getValue();

            if (v < last)
                numBackwards.fetch_add (1);

            last = juce::jmax (last, v);
        }
    });

    int numHeapCalls = -1;

    ASSERT_TRUE (audioThread.call ([&]
    {
        ScopedAllocationCounter heapCalls;

        {
            ScopedRealtimeContext realtime;

            for (int i = 1; i <= numValues; ++i)
                script->setInternalAttribute (0, (float) i);
        }

        numHeapCalls = heapCalls.getCount();
    }));

    setting.store (false);
    reader.join();

    if (ScopedAllocationCounter::canCount())
    {
        EXPECT_EQ (numHeapCalls, 0);
    }

    EXPECT_EQ (numBackwards.load(), 0);
    EXPECT_DOUBLE_EQ ((double) knob->getValue(), (double) numValues) << "the last value set is the value";

    ASSERT_TRUE (audioThread.call ([&] { mc.getEngineLocks().removeAudioThread (juce::Thread::getCurrentThreadId()); }));
}

} // namespace kobu::test
