// Script functions that native objects keep as callbacks: kept alive only when nothing else
// holds them, emptied by the first call after a recompilation, queued calls that carry their
// own values, captured values restored at every call, and broadcasters that are never kept.

#include "ScriptTestHelpers.h"
#include "ScriptTestProcessor.h"

#include "frontend/controller/MainController.h"
#include "scripting/api/ScriptBroadcaster.h"
#include "scripting/api/WeakCallbackHolder.h"
#include "support/MessageLoop.h"

#include <mutex>
#include <vector>

namespace kobu::test
{

namespace
{
    juce::var callOnce (WeakCallbackHolder& h, const juce::var& argument, juce::Result* result = nullptr)
    {
        juce::var value;
        const auto r = h.callSync (&argument, 1, &value);

        if (result != nullptr)
            *result = r;
        else
            EXPECT_TRUE (r.wasOk()) << r.getErrorMessage();

        return value;
    }
}

TEST (WeakCallbackHolder, CallsEveryKindOfScriptFunction)
{
    ScriptTestProcessor p;
    p.compile ("var named = function(x) { return x * 2; };"
               "inline function twice(x) { return x * 2; }");

    const struct { const char* name; const char* expression; } cases[] = {
        { "function value",  "named" },
        { "inline function", "twice" },
    };

    for (const auto& c : cases)
    {
        WeakCallbackHolder h (&p, nullptr, p.evaluate (c.expression), 1);
        ASSERT_TRUE (h.isValid()) << c.name;
        EXPECT_EQ ((int) callOnce (h, 21), 42) << c.name;
    }

    // A value that cannot be called leaves the holder empty: calls do nothing.
    WeakCallbackHolder empty (&p, nullptr, 5, 1);
    EXPECT_FALSE (empty.isValid());
    EXPECT_TRUE (empty.callSync (nullptr, 0).wasOk());
}

TEST (WeakCallbackHolder, AnAnonymousFunctionIsKeptAliveANamedOneOnlyWhileTheScriptKeepsIt)
{
    ScriptTestProcessor p;
    p.compile ("var named = function(x) { return x + 1; };");

    WeakCallbackHolder anonymous (&p, nullptr, p.evaluate ("function(x) { return x + 2; }"), 1);
    EXPECT_TRUE (anonymous.holdsStrongReference());
    EXPECT_EQ ((int) callOnce (anonymous, 1), 3);

    WeakCallbackHolder named (&p, nullptr, p.evaluate ("named"), 1);
    EXPECT_FALSE (named.holdsStrongReference());
    EXPECT_EQ ((int) callOnce (named, 1), 2);

    ASSERT_TRUE (p.getScriptEngine()->execute ("named = 0;").wasOk());
    EXPECT_FALSE (named.isValid()) << "the script let go of the function";
    EXPECT_TRUE (callOnce (named, 1).isVoid());
    EXPECT_TRUE (anonymous.isValid());
}

TEST (WeakCallbackHolder, AfterARecompilationTheFirstCallSucceedsWithoutRunningAndEmptiesTheHolder)
{
    ScriptTestProcessor p;
    p.compile ("reg calls = 0; var f = function(x) { calls = calls + 1; return x; };");

    WeakCallbackHolder h (&p, nullptr, p.evaluate ("function(x) { return x; }"), 1);
    WeakCallbackHolder counting (&p, nullptr, p.evaluate ("f"), 1);
    callOnce (counting, 1);
    EXPECT_EQ ((int) p.evaluate ("calls"), 1);

    p.compile ("reg calls = 100;");

    for (auto* holder : { &h, &counting })
    {
        juce::var value = "untouched";
        EXPECT_TRUE (holder->callSync (nullptr, 0, &value).wasOk());
        EXPECT_EQ (value.toString(), "untouched") << "nothing ran";
        EXPECT_FALSE (holder->isValid());
        EXPECT_FALSE (holder->holdsStrongReference());
        EXPECT_EQ (holder->getEngine(), nullptr);
    }

    EXPECT_EQ ((int) p.evaluate ("calls"), 100);
}

TEST (WeakCallbackHolder, CapturedValuesAreRestoredAtEveryCall)
{
    ScriptTestProcessor p;
    p.compile ("var base = 10; var f = function [base] (x) { base = base + x; return base; };");

    WeakCallbackHolder h (&p, nullptr, p.evaluate ("f"), 1);

    ASSERT_TRUE (p.getScriptEngine()->execute ("base = 500;").wasOk());
    EXPECT_EQ ((int) callOnce (h, 1), 11);
    EXPECT_EQ ((int) callOnce (h, 1), 11) << "each call starts from the captured value";
}

TEST (WeakCallbackHolder, ABroadcasterIsNeverKeptAlive)
{
    ScriptTestProcessor p;
    p.compile ("");

    juce::var broadcaster (new ScriptingObjects::ScriptBroadcaster (&p, 0));
    WeakCallbackHolder h (&p, nullptr, broadcaster, 1);
    h.keepCallableAlive();

    EXPECT_TRUE (h.isValid());
    EXPECT_FALSE (h.holdsStrongReference());

    broadcaster = juce::var();
    EXPECT_FALSE (h.isValid());
}

TEST (WeakCallbackHolder, AssignmentTakesTheFunctionAndItsSettings)
{
    ScriptTestProcessor p;
    p.compile ("var f = function(x) { return x * 3; };");

    WeakCallbackHolder source (&p, nullptr, p.evaluate ("f"), 1);
    WeakCallbackHolder target (&p, nullptr, juce::var(), 0);
    target.setHighPriority (true);

    target = std::move (source);
    EXPECT_TRUE (target.isValid());
    EXPECT_FALSE (target.isHighPriority()) << "the flag comes from the source";
    EXPECT_EQ (target.getNumExpectedArguments(), 1);
    EXPECT_EQ ((int) callOnce (target, 2), 6);
}

//==============================================================================
namespace
{
    /** The values that a script's calls of note() saw, from any thread. */
    struct NoteRecorder
    {
        void add (const juce::var& v)
        {
            const std::lock_guard<std::mutex> sl (lock);
            values.push_back (v.toString());
        }

        std::vector<juce::String> get()
        {
            const std::lock_guard<std::mutex> sl (lock);
            return values;
        }

        std::mutex lock;
        std::vector<juce::String> values;
    };
}

TEST (WeakCallbackHolder, QueuedCallsRunWithTheirOwnArguments)
{
    MainController mc;
    ScriptTestProcessor p (&mc);
    auto& e = p.compile ("");

    NoteRecorder recorder;
    e.getRootObject()->setProperty ("note", juce::var::NativeFunction ([&recorder] (const juce::var::NativeFunctionArgs& a) -> juce::var
    {
        recorder.add (a.numArguments > 0 ? a.arguments[0] : juce::var());
        return {};
    }));

    ASSERT_TRUE (e.execute ("var f = function(x) { note(x); };").wasOk());

    WeakCallbackHolder h (&p, nullptr, p.evaluate ("f"), 1);
    h.callWithOneArgument ("first");
    h.callWithStringArgument ("second");

    ASSERT_TRUE (waitUntil ("both queued calls to run", [&] { return recorder.get().size() == 2; }));
    EXPECT_EQ (recorder.get(), (std::vector<juce::String> { "first", "second" }));
}

} // namespace kobu::test
