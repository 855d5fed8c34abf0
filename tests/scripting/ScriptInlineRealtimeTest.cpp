// The script paths that callbacks take on the audio thread, under the real-time checks: once a
// callback has run, later runs of it that call inline functions with locals and read and write
// registers make no heap call (and, in the build with RealtimeSanitizer, neither allocate, lock
// nor wait).

#include "ScriptTestHelpers.h"

#include "update/RealtimeContext.h"
#include "scripting/engine/Callback.h"
#include "scripting/engine/KobuSpecialData.h"
#include "support/AllocationCounter.h"
#include "support/HostAudioThread.h"

namespace kobu::test
{

/** Engines with the callback "onNoteOn" (two values), run on a thread of their own as the
    audio thread runs them.
*/
class ScriptInlineRealtime : public ::testing::Test
{
protected:
    /** A new engine that has run the script. */
    static std::unique_ptr<KobuJavascriptEngine> compile (const char* code)
    {
        auto e = std::make_unique<KobuJavascriptEngine>();
        e->getRootObject()->getSpecialData().callbacks.add (new KobuJavascriptEngine::RootObject::Callback ("onNoteOn", 2, 10.0));
        const auto result = e->execute (code);
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        return e;
    }

    /** Runs the callback on the audio thread; the heap calls of the run. The first run of a
        thread may allocate (its per-thread values are made then), so it runs outside the
        real-time context.
    */
    int runOnAudioThread (KobuJavascriptEngine& e, int a, int b, bool asRealtime = true)
    {
        int numHeapCalls = -1;
        juce::Result result = juce::Result::ok();

        const auto ran = audioThread.call ([&]
        {
            const juce::var values[] = { a, b };

            ScopedAllocationCounter heapCalls;

            if (asRealtime)
            {
                ScopedRealtimeContext realtime;
                result = e.runRootCallback (0, values, 2);
            }
            else
            {
                result = e.runRootCallback (0, values, 2);
            }

            numHeapCalls = heapCalls.getCount();
        });

        EXPECT_TRUE (ran) << "the callback never ended";
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        return numHeapCalls;
    }

    HostAudioThread audioThread;
};

TEST_F (ScriptInlineRealtime, InlineCallsAndRegistersTouchNoHeapAfterTheFirstRun)
{
    struct Case { const char* name; const char* code; const char* result; int expected; };

    const Case cases[] = {
        { "register read and write",  "reg out = 0; function onNoteOn(a, b) { out = out + a * b; }", "out", 12 },
        { "inline call with locals",  "reg out = 0; inline function mix(x, y) { local s = x + y; local d = x - y; return s * d; }"
                                      "function onNoteOn(a, b) { out = mix(a, b); }", "out", 5 },
        { "nested inline calls",      "reg out = 0; inline function sq(x) { local t = x * x; return t; }"
                                      "inline function sum(n) { if (n <= 0) return 0; local v = sq(n); return v + sum(n - 1); }"
                                      "function onNoteOn(a, b) { out = sum(a) + b; }", "out", 16 },
        { "callback locals",          "reg out = 0; function onNoteOn(a, b) { local l = a + 1; local m = l * b; out = m; }", "out", 8 },
        { "namespace registers",      "namespace Ns { reg level = 1; const var gain = 2; }"
                                      "function onNoteOn(a, b) { Ns.level = Ns.level * Ns.gain + a; }", "Ns.level", 13 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        auto e = compile (c.code);
        runOnAudioThread (*e, 3, 2, false);
        const auto numHeapCalls = runOnAudioThread (*e, 3, 2);

        if (ScopedAllocationCounter::canCount())
        {
            EXPECT_EQ (numHeapCalls, 0);
        }

        EXPECT_EQ ((int) e->evaluate (c.result), c.expected);
    }
}

TEST_F (ScriptInlineRealtime, AThreadsFirstCallOfAnInlineFunctionTouchesNoHeap)
{
    // The thread's first script run asks for its stack bounds (allocating, once per thread):
    // a script without inline functions does that first. Each case's callback then runs once
    // elsewhere, and its first run on the audio thread is the thread's first call of the
    // inline functions, whose records were made with them.
    auto warm = compile ("reg seen = 0; function onNoteOn(a, b) { seen = a; }");
    runOnAudioThread (*warm, 0, 0, false);

    struct Case { const char* name; const char* code; int expected; };

    const Case cases[] = {
        { "inline call with locals",  "reg out = 0; inline function mix(x, y) { local s = x + y; local d = x - y; return s * d; }"
                                      "function onNoteOn(a, b) { out = mix(a, b); }", 5 },
        { "nested and recursive",     "reg out = 0; inline function sq(x) { local t = x * x; return t; }"
                                      "inline function sum(n) { if (n <= 0) return 0; local v = sq(n); return v + sum(n - 1); }"
                                      "function onNoteOn(a, b) { out = sum(a) + b; }", 16 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        auto e = compile (c.code);
        const juce::var values[] = { 3, 2 };
        ASSERT_TRUE (e->runRootCallback (0, values, 2).wasOk());

        const auto numHeapCalls = runOnAudioThread (*e, 3, 2);

        if (ScopedAllocationCounter::canCount())
        {
            EXPECT_EQ (numHeapCalls, 0);
        }

        EXPECT_EQ ((int) e->evaluate ("out"), c.expected);
    }
}

} // namespace kobu::test
