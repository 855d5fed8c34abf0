// Regular expressions of a script callback on the audio thread: once the thread has run the
// callback, "Engine.matchesRegex" and a "Engine.getRegexMatches" that finds nothing search in
// the Engine's own searcher and make no heap call (and, in the build with RealtimeSanitizer,
// neither allocate, lock nor wait), also when a pattern passes the small budget there.

#include "../ScriptTestProcessor.h"

#include "frontend/controller/MainController.h"
#include "update/RealtimeContext.h"
#include "scripting/api/ScriptingApiEngine.h"
#include "scripting/engine/Callback.h"
#include "scripting/engine/KobuSpecialData.h"
#include "support/AllocationCounter.h"
#include "support/HostAudioThread.h"
#include "update/PatternSearch.h"

namespace kobu::test
{

TEST (ScriptRegexRealtime, SearchesOnTheAudioThreadTouchNoHeap)
{
    MainController mc;
    ScriptTestProcessor processor (&mc);

    auto& e = processor.createScriptEngine();
    e.registerApiObject (new ScriptingApi::Engine (&processor));
    e.getRootObject()->getSpecialData().callbacks.add (new KobuJavascriptEngine::RootObject::Callback ("onNoteOn", 2, 10.0));

    const auto compiled = e.execute ("reg name = 'Piano_C3_vel127_rr2.wav';\n"
                                     "reg found = 0; reg none = 0; reg velocity = 0;\n"
                                     "function onNoteOn(a, b) {\n"
                                     "    found = Engine.matchesRegex(name, '_vel([0-9]+)_') ? found + 1 : found;\n"
                                     "    velocity = Engine.matchesRegex(name, '_vel1[0-9]{2}_') ? velocity + 1 : velocity;\n"
                                     "    none = Engine.getRegexMatches(name, '^[0-9]+');\n"
                                     "}\n");
    ASSERT_TRUE (compiled.wasOk()) << compiled.getErrorMessage();

    HostAudioThread audioThread;
    auto result = juce::Result::ok();
    int numHeapCalls = -1;

    ASSERT_TRUE (audioThread.call ([&]
    {
        mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId());

        const juce::var values[] = { 60, 100 };
        result = e.runRootCallback (0, values, 2); // the thread's first run may allocate

        ScopedAllocationCounter heapCalls;

        {
            ScopedRealtimeContext realtime;

            for (int i = 0; i < 20 && result.wasOk(); ++i)
                result = e.runRootCallback (0, values, 2);
        }

        numHeapCalls = heapCalls.getCount();
        mc.getEngineLocks().removeAudioThread (juce::Thread::getCurrentThreadId());
    }));

    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    if (ScopedAllocationCounter::canCount())
    {
        EXPECT_EQ (numHeapCalls, 0);
    }

    EXPECT_EQ ((int) processor.evaluate ("found"), 21);
    EXPECT_EQ ((int) processor.evaluate ("velocity"), 21);
    EXPECT_TRUE (processor.evaluate ("none").isVoid());
}

TEST (ScriptRegexRealtime, ASearchThatPassesTheBudgetStopsWithoutTouchingTheHeap)
{
    // The limit is met inside the search; what the script error then makes is the script's.
    ScriptingApi::Engine engine (nullptr);
    auto* searcher = engine.takeAudioThreadSearch();
    ASSERT_NE (searcher, nullptr);
    EXPECT_EQ (engine.takeAudioThreadSearch(), nullptr) << "one thread at a time";

    juce::String text;

    for (int i = 0; i < 10000; ++i)
        text << "a";

    text << "b";
    const juce::String pattern ("(a+)+$");

    PatternSearch::Outcome outcome = PatternSearch::Outcome::found;
    int numHeapCalls = -1;
    HostAudioThread audioThread;

    ASSERT_TRUE (audioThread.call ([&]
    {
        ScopedAllocationCounter heapCalls;

        {
            ScopedRealtimeContext realtime;

            if (searcher->setPattern (pattern))
                outcome = searcher->search (text);
        }

        numHeapCalls = heapCalls.getCount();
    }));

    engine.releaseAudioThreadSearch();

    EXPECT_EQ (outcome, PatternSearch::Outcome::limitReached);

    if (ScopedAllocationCounter::canCount())
    {
        EXPECT_EQ (numHeapCalls, 0);
    }
}

} // namespace kobu::test
