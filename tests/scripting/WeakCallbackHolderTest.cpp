// Script functions that native objects keep as callbacks: kept alive only when nothing else
// holds them, emptied by the first call after a recompilation, queued calls that carry their
// own values, captured values restored at every call, broadcasters that are never kept, the
// name and call-site markers of registered holders and their copies, and their debug entries.

#include "ScriptTestHelpers.h"
#include "ScriptTestProcessor.h"

#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "scripting/api/ScriptBroadcaster.h"
#include "scripting/api/ScriptingApiColours.h"
#include "scripting/api/WeakCallbackHolder.h"
#include "support/MessageLoop.h"

#include "scripting/api/DebugInformation.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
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

TEST (WeakCallbackHolder, ACallAfterARecompilationNeverTakesHoldOfAThisObjectThatIsBeingFreed)
{
    // An owner that calls its callback while it is freed, with its count at 0 already: a
    // background task whose last reference goes while a queued finish call of it comes up.
    // Taking hold of the owner as the this-value would free it a second time.
    struct Owner : public juce::ReferenceCountedObject,
                   public DebugableObjectBase
    {
        Owner (ProcessorWithScriptingContent* p, const juce::var& f, int& destructions, juce::Result& r)
            : callback (p, nullptr, f, 0), numDestructions (destructions), result (r)
        {
            callback.bindThisObject (this);
        }

        ~Owner() override
        {
            if (++numDestructions == 1)
                result = callback.callSync (nullptr, 0);
        }

        // A freed owner's memory stays put, so that a second free shows as a count.
        static void* operator new (size_t size)
        {
            alignas (std::max_align_t) static char storage[4096];
            EXPECT_LE (size, sizeof (storage));
            return storage;
        }

        static void operator delete (void*) noexcept {}

        juce::Identifier getObjectName() const override { return "Owner"; }

        WeakCallbackHolder callback;
        int& numDestructions;
        juce::Result& result;
    };

    // The last reference goes after the recompilation, or with the old script's own values
    // while its engine ends (the engine is still there, its script no longer runs).
    for (const bool heldByTheScript : { false, true })
    {
        SCOPED_TRACE (heldByTheScript ? "held by the script" : "held from outside");

        ScriptTestProcessor p;
        p.compile ("var ran = false;");

        int numDestructions = 0;
        auto result = juce::Result::fail ("not called");
        juce::ReferenceCountedObjectPtr<Owner> owner (new Owner (&p, p.evaluate ("function() { ran = this; }"), numDestructions, result));
        ASSERT_TRUE (owner->callback.isValid());

        if (heldByTheScript)
        {
            p.getScriptEngine()->getRootObject()->setProperty ("keeper", juce::var (owner.get()));
            owner = nullptr;
            p.compile ("var ran = false;");
        }
        else
        {
            p.compile ("var ran = false;");
            owner = nullptr;
        }

        EXPECT_EQ (numDestructions, 1) << "the owner was freed again by the call";
        EXPECT_FALSE ((bool) p.evaluate ("ran"));

        // After the recompilation the call is no work; while the engine ends, the function
        // says that its script has ended.
        if (heldByTheScript)
            EXPECT_TRUE (result.getErrorMessage().contains ("has ended")) << result.getErrorMessage();
        else
            EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
    }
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
    h.holdFunctionStrongly();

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

//==============================================================================
namespace
{
    /** The number of callback tasks that the function's calls made the pool run, counted once
        the pool has run everything queued from this thread.
    */
    int countTasksRunBy (MainController& mc, const std::function<void()>& f)
    {
        auto& pool = mc.getJavascriptThreadPool();
        const auto type = JavascriptThreadPool::TaskType::LowPriorityCallbackExecution;
        const auto before = pool.getNumTasksRun (type);
        auto done = std::make_shared<std::atomic<bool>> (false);

        f();
        pool.addTask (type, nullptr, [done] (Processor*) { done->store (true); return juce::Result::ok(); });

        EXPECT_TRUE (runMessageLoopUntil ("the queued tasks to run", [done] { return done->load(); }));
        return pool.getNumTasksRun (type) - before - 1;
    }
} // namespace

TEST (WeakCallbackHolder, AHolderOfNoFunctionOrWithoutItsProcessorQueuesNothing)
{
    MainController mc;
    auto p = std::make_unique<ScriptTestProcessor> (&mc);
    auto& e = p->compile ("var f = function(x) { return x; };");
    const auto numSources = e.getCallbackSources().size();

    for (const auto& value : { juce::var (5), juce::var ("f"), juce::var() })
    {
        WeakCallbackHolder h (p.get(), nullptr, value, 1);
        h.registerAsCallbackSource (nullptr, "timerCallback");

        EXPECT_FALSE (h.isValid());
        EXPECT_EQ (countTasksRunBy (mc, [&] { h.callWithOneArgument (1); }), 0) << describe (value);
        EXPECT_TRUE (h.getCallbackId().isNull());
        EXPECT_EQ (e.getCallbackSources().size(), numSources);
    }

    WeakCallbackHolder orphan (p.get(), nullptr, p->evaluate ("function(x) { return x; }"), 1);
    ASSERT_TRUE (orphan.isValid());
    EXPECT_EQ (countTasksRunBy (mc, [&] { orphan.callWithOneArgument (1); }), 1);

    p.reset();
    EXPECT_EQ (countTasksRunBy (mc, [&] { orphan.callWithOneArgument (1); }), 0) << "the processor has gone";

    mc.getJavascriptThreadPool().cancelAndStop();
}

TEST (WeakCallbackHolder, AQueuedCallKeepsTheArgumentsOfTheMomentItWasMade)
{
    MainController mc;
    ScriptTestProcessor p (&mc);
    auto& e = p.compile ("");

    NoteRecorder recorder;
    e.getRootObject()->setProperty ("note", juce::var::NativeFunction ([&recorder] (const juce::var::NativeFunctionArgs& a) -> juce::var
    {
        juce::StringArray texts;

        for (int i = 0; i < a.numArguments; ++i)
            texts.add (a.arguments[i].toString());

        recorder.add (texts.joinIntoString (","));
        return {};
    }));

    ASSERT_TRUE (e.execute ("var f = function(a, b) { note(a, b); };").wasOk());
    WeakCallbackHolder h (&p, nullptr, p.evaluate ("f"), 2);

    juce::var args[] = { 1, "a" };

    {
        // The task needs the script lock: it cannot run before the caller's values change.
        const LockHelpers::ScopedLock sl (mc.getEngineLocks(), LockHelpers::Type::ScriptLock);

        std::thread caller ([&] { h.call (args, 2); h.call (args, 1); });
        caller.join();

        args[0] = 99;
        args[1] = "changed";
    }

    ASSERT_TRUE (waitUntil ("both calls to run", [&] { return recorder.get().size() == 2; }));
    EXPECT_EQ (recorder.get(), (std::vector<juce::String> { "1,a", "1,undefined" })) << "one argument where two are expected still runs";

    mc.getJavascriptThreadPool().cancelAndStop();
}

TEST (WeakCallbackHolder, ACopyHasNoNameButSharesTheMarkersThatTheDebugRebuildSets)
{
    ScriptTestProcessor p;
    auto& e = p.compile ("");

    auto* owner = new ScriptingApi::Colours();
    e.registerApiObject (owner);
    ASSERT_TRUE (e.execute ("inline function f() {}").wasOk());

    WeakCallbackHolder h (&p, owner, p.evaluate ("f"), 0);
    EXPECT_EQ (owner->getNumCallbackObjects(), 1);
    EXPECT_EQ (h.getTriggerMarker(), -1);

    h.registerAsCallbackSource (owner, "timerCallback");
    EXPECT_EQ (h.getCallbackId().toString(), "timerCallback");

    const WeakCallbackHolder copy (h);
    EXPECT_TRUE (copy.getCallbackId().isNull());
    EXPECT_EQ (copy.getTriggerMarker(), -1);
    EXPECT_EQ (copy.getCallMarker(), -1);

    e.refreshDebugInformation();
    EXPECT_EQ (h.getTriggerMarker(), 0);
    EXPECT_EQ (h.getCallMarker(), 0);
    EXPECT_EQ (copy.getTriggerMarker(), 0) << "the copy carries the source's markers";

    // A second holder of the same function is listed once by the parent.
    WeakCallbackHolder again (&p, owner, p.evaluate ("f"), 0);
    EXPECT_EQ (owner->getNumCallbackObjects(), 1);

    // The engine keeps its entry after the holder has gone: a rebuild then touches nothing.
    {
        WeakCallbackHolder shortLived (&p, owner, p.evaluate ("f"), 0);
        shortLived.registerAsCallbackSource (owner, "other");
    }

    e.refreshDebugInformation();
}

TEST (WeakCallbackHolder, TheDebugEntryHoldsTheFunctionWeakly)
{
    ScriptTestProcessor p;
    p.compile ("inline function f() {}");

    WeakCallbackHolder h (&p, nullptr, p.evaluate ("f"), 0);
    auto entry = h.createDebugObject ("timerCallback");

    // A "Callback" row: the kind's type text and no place in the code of its own, with the
    // function's help text and its instance name as the insert text.
    auto* function = dynamic_cast<DebugableObjectBase*> (h.getCallable());
    ASSERT_NE (function, nullptr);
    ASSERT_GT (function->getLocation().charNumber, 0);
    EXPECT_EQ (entry->getType(), DebugInformation::Callback);
    EXPECT_EQ (entry->getTextForTypeName(), "Callback");
    EXPECT_EQ (entry->getTextForName(), "%PARENT%.timerCallback");
    EXPECT_EQ (entry->getObject(), function);
    EXPECT_TRUE (entry->getLocation().fileName.isEmpty());
    EXPECT_EQ (entry->getLocation().charNumber, 0);
    EXPECT_EQ (entry->getExpression(), "InlineFunction");
    EXPECT_EQ (entry->getDescription().getText(), function->getDescription().getText());

    // The recompile drops the function: the old entry lets go of it, a new one is a constant.
    p.compile ("");
    EXPECT_EQ (entry->getObject(), nullptr);
    EXPECT_EQ (entry->getReadOnlyObject(), nullptr);

    auto dropped = h.createDebugObject ("timerCallback");
    EXPECT_EQ (dropped->getType(), DebugInformation::Constant);
    EXPECT_EQ (dropped->getTextForName(), "");
    EXPECT_EQ (dropped->getObject(), nullptr);
    EXPECT_EQ (dropped->getTextForTypeName(), "Constant");
    EXPECT_EQ (dropped->getNumChildElements(), 0);

    for (auto [kind, text] : { std::pair { 6, "" }, { 9, "" }, { -2, "" }, { 5, "Callback" }, { 8, "Namespace" } })
        EXPECT_EQ (DebugInformation::getTextForType (kind), text) << kind;
}

} // namespace kobu::test
