// A control callback asked on the audio thread (a host automating a control, a custom
// automation slot, a script's changed() on a control of a content that is not the front
// interface): the audio thread only puts the component and the value into memory
// reserved beforehand and hands the script thread a task that holds no more than a plain
// pointer; it neither allocates nor locks (in the build with RealtimeSanitizer: no heap call,
// lock or blocking system call). Every run reaches the script thread, with its value.

#include "ComponentTestHelpers.h"

#include "update/RealtimeContext.h"
#include "support/AllocationCounter.h"
#include "support/HostAudioThread.h"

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

} // namespace kobu::test
