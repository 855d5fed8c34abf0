// The audio thread's part of a script MIDI processor when it does not run the script itself:
// in deferred mode, and when the engine is busy on another thread, an event is copied into
// the ring without a heap call (in the build with RealtimeSanitizer: without allocating,
// locking or waiting).

#include "ScriptProcessorTestHelpers.h"

#include "update/RealtimeContext.h"
#include "support/AllocationCounter.h"
#include "support/HostAudioThread.h"

namespace kobu::test
{

TEST_F (ScriptProcessorTest, TheAudioThreadDefersEventsWithoutTouchingTheHeap)
{
    setCallback (Callback::onNoteOn, "function onNoteOn()\n{\n\tn++;\n}\n");

    HostAudioThread audioThread;
    ASSERT_TRUE (audioThread.call ([&] { mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId()); }));

    struct Case { const char* what; bool deferred; bool busy; };
    const Case cases[] = { { "deferred mode", true, false }, { "a busy engine", false, true } };

    for (const auto& c : cases)
    {
        // The mode stays what the script last chose, also across compiles.
        setCallback (Callback::onInit, juce::String ("var n = 0;\nSynth.deferCallbacks(") + (c.deferred ? "true" : "false") + ");");
        ASSERT_TRUE (compile().r.wasOk());
        ASSERT_EQ (script->isDeferred(), c.deferred);

        std::optional<ScriptEngineGuard::ScopedScriptRun> busy;

        if (c.busy)
            busy.emplace (script->getEngineGuard());

        int numHeapCalls = -1;

        ASSERT_TRUE (audioThread.call ([&]
        {
            KobuEvent events[] = { { KobuEvent::Type::NoteOn, 1, 60, 100 }, { KobuEvent::Type::NoteOff, 1, 60, 0 } };

            ScopedAllocationCounter heapCalls;

            {
                ScopedRealtimeContext realtime;

                for (int i = 0; i < 100; ++i)
                    script->processKobuEvent (events[i % 2]);
            }

            numHeapCalls = heapCalls.getCount();
        })) << c.what;

        busy.reset();

        EXPECT_EQ (numHeapCalls, 0) << c.what;
        EXPECT_EQ (script->getNumDeferredEvents(), 100) << c.what;
        ASSERT_TRUE (runMessageLoopUntil ("the deferred note-ons to run", [this] { return (int) get ("n") == 50; })) << c.what;
    }
}

} // namespace kobu::test
