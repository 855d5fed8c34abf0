// Script functions called from native code: results, the texts of every kind of failure
// (script errors, native texts that a call node raised, breakpoints; formatted under the name
// "function"),
// the last error of a callable, and the this-value of inline functions on the calling thread.

#include "ScriptTestHelpers.h"

#include "scripting/api/WeakCallbackHolder.h"
#include "scripting/engine/FunctionObject.h"
#include "scripting/engine/InlineFunctionObject.h"

#include <chrono>
#include <vector>

namespace kobu::test
{

class ScriptNativeCallTest : public ScriptTest
{
protected:
    ScriptNativeCallTest()
    {
        root()->setProperty ("throwText", juce::var::NativeFunction ([] (const juce::var::NativeFunctionArgs&) -> juce::var
        {
            throw juce::String ("a native failure");
        }));

        root()->setProperty ("stopHere", juce::var::NativeFunction ([] (const juce::var::NativeFunctionArgs&) -> juce::var
        {
            KobuJavascriptEngine::Breakpoint b;
            b.index = 0;
            b.line = 2;
            b.column = 7;
            b.localScope = new juce::DynamicObject();
            b.localScope->setProperty ("inspected", 99);
            throw b;
        }));
    }

    /** invokeScriptFunction with one argument: the result and the error text. */
    std::pair<juce::var, juce::String> invoke (const juce::var& f, const juce::var& argument, const juce::var& thisValue = {})
    {
        juce::String error = "not cleared";
        const juce::var::NativeFunctionArgs args (thisValue, &argument, 1);
        auto result = engine.invokeScriptFunction (f, args, &error);
        return { result, error };
    }

    struct Listener : public KobuJavascriptEngine::Breakpoint::Listener
    {
        void breakpointWasHit (int index) override  { hits.push_back (index); }
        std::vector<int> hits;
    };
};

TEST_F (ScriptNativeCallTest, EachKindOfFunctionValueGivesItsResultOrVoid)
{
    run ("var f = function(x) { return x + 1; }; inline function g(x) { return x + 2; }");

    const struct { const char* name; juce::var function; int expected; bool isVoid; } cases[] = {
        { "script function", get ("f"),         2, false },
        { "inline function", evaluate ("g"),    3, false },
        { "number",          juce::var (5),     0, true },
        { "text",            juce::var ("f"),   0, true },
    };

    for (const auto& c : cases)
    {
        const auto [value, error] = invoke (c.function, 1);
        EXPECT_TRUE (error.isEmpty()) << c.name << ": " << error;

        if (c.isVoid)
            EXPECT_TRUE (value.isVoid()) << c.name << ": " << describe (value);
        else
            EXPECT_EQ ((int) value, c.expected) << c.name;
    }
}

TEST_F (ScriptNativeCallTest, FailuresBecomeErrorTextsAndAVoidResult)
{
    run ("var bad = function(x)\n{\n  return x.noSuchMethod();\n};\n"
         "var passesText = function(x) { return throwText(); };\n"
         "var stops = function(x)\n{\n  stopHere();\n};");

    Listener listener;
    engine.addBreakpointListener (&listener);

    const struct { const char* name; const char* function; const char* expectedStart; } cases[] = {
        { "script error",  "bad",         "Line 3, column " },
        { "thrown text",   "passesText",  "Line 5, column " },
        { "breakpoint",    "stops",       "Line 2, column 7: Breakpoint 1 was hit " },
    };

    for (const auto& c : cases)
    {
        const auto [value, error] = invoke (get (c.function), 1);
        EXPECT_TRUE (value.isVoid()) << c.name;
        EXPECT_TRUE (error.startsWith (c.expectedStart)) << c.name << ": " << error;
    }

    // The call node made the text a native function threw a script error at the call.
    EXPECT_TRUE (invoke (get ("passesText"), 1).second.endsWith (": a native failure ")) << invoke (get ("passesText"), 1).second;

    // The breakpoint told its listener and left what it saw in the root.
    EXPECT_EQ (listener.hits, std::vector<int> { 0 });
    EXPECT_EQ ((int) get ("inspected"), 99);

    // Without an error text the failure is swallowed; only the void result shows it.
    const juce::var one (1);
    EXPECT_TRUE (engine.invokeScriptFunction (get ("bad"), juce::var::NativeFunctionArgs ({}, &one, 1)).isVoid());
}

TEST_F (ScriptNativeCallTest, TheCallStackGivesEveryFunctionTheNameFunction)
{
    // An inline function called from native code is named "function" in the call stack, as a
    // script function is.
    root()->setCallStackEnabled (true);
    run ("var bad = function(x)\n{\n  return x.noSuchMethod();\n};\n"
         "inline function badInline(x)\n{\n  return x.noSuchMethod();\n}");

    const struct { const char* how; juce::var function; const char* named; } cases[] = {
        { "script function", get ("bad"),            "\n:\t\t\tfunction() - Line 3, column " },
        { "inline function", evaluate ("badInline"), "\n:\t\t\tfunction() - Line 7, column " },
    };

    for (const auto& c : cases)
    {
        const auto error = invoke (c.function, 1).second;
        EXPECT_TRUE (error.contains (c.named)) << c.how << ": " << error;
        EXPECT_TRUE (error.endsWith ("\t\n")) << c.how << ": " << error;
    }
}

TEST_F (ScriptNativeCallTest, ABreakpointInAnInlineFunctionShowsWhatTheFunctionSaw)
{
    root()->setProperty ("stopBare", juce::var::NativeFunction ([] (const juce::var::NativeFunctionArgs&) -> juce::var
    {
        KobuJavascriptEngine::Breakpoint b;
        b.index = 1;
        b.line = 3;
        b.column = 3;
        throw b;
    }));

    run ("inline function stopsInline(note)\n{\n  local doubled = note * 2;\n  stopBare();\n}");

    Listener listener;
    engine.addBreakpointListener (&listener);

    const auto error = invoke (evaluate ("stopsInline"), 60).second;
    EXPECT_EQ (error, "Line 3, column 3: Breakpoint 2 was hit ");
    EXPECT_EQ (listener.hits, std::vector<int> { 1 });

    // The parameter and the local, as the function saw them where it stopped, are root
    // variables now.
    EXPECT_EQ ((int) get ("note"), 60);
    EXPECT_EQ ((int) get ("doubled"), 120);
}

TEST_F (ScriptNativeCallTest, CallSyncReportsTheLastErrorAndClearsItAfterASuccess)
{
    run ("var f = function(x) { if (x > 0) return x.noSuchMethod(); return 7; };");

    auto* callable = dynamic_cast<WeakCallbackHolder::CallableObject*> (get ("f").getObject());
    ASSERT_NE (callable, nullptr);

    const juce::var failing (1), passing (0);
    juce::var result = "untouched";

    const auto failed = callable->performCall (&engine, juce::var::NativeFunctionArgs ({}, &failing, 1), &result);
    ASSERT_TRUE (failed.failed());
    EXPECT_EQ (failed.getErrorMessage(), callable->getLastError());
    EXPECT_TRUE (failed.getErrorMessage().startsWith ("Line 1, column ")) << failed.getErrorMessage();
    EXPECT_TRUE (result.isVoid());

    const auto passed = callable->performCall (&engine, juce::var::NativeFunctionArgs ({}, &passing, 1), &result);
    EXPECT_TRUE (passed.wasOk());
    EXPECT_TRUE (callable->getLastError().isEmpty());
    EXPECT_EQ ((int) result, 7);
}

TEST_F (ScriptNativeCallTest, AnInlineFunctionsThisValueStaysOnlyWhenNoneWasCurrent)
{
    run ("inline function self(x) { return this; }");
    const auto f = evaluate ("self");

    // None current: the call's this-value stays current afterwards.
    EXPECT_EQ (invoke (f, 1, "first").first.toString(), "first");
    EXPECT_EQ (root()->getCurrentThisObject().toString(), "first");

    // Another one current: it comes back after the call.
    root()->setCurrentThisObject ("outer");
    EXPECT_EQ (invoke (f, 1, "inner").first.toString(), "inner");
    EXPECT_EQ (root()->getCurrentThisObject().toString(), "outer");

    // A call without a this-value leaves the current one alone.
    EXPECT_EQ (invoke (f, 1).first.toString(), "outer");
    EXPECT_EQ (root()->getCurrentThisObject().toString(), "outer");
}

TEST_F (ScriptNativeCallTest, ACallFromNativeCodeHasATimeLimitOfItsOwn)
{
    run ("var f = function(x) { return x; };");

    // A run that ended long ago leaves an old limit; a later call starts its own.
    root()->setTimeLimit (1);
    const auto [value, error] = invoke (get ("f"), 4);
    EXPECT_TRUE (error.isEmpty()) << error;
    EXPECT_EQ ((int) value, 4);
}

TEST_F (ScriptNativeCallTest, ARunawayRunEndsAtItsTimeLimitAndNoEarlierThanItsExtensions)
{
    // A native function that moves the running deadline on, as Engine.extendTimeOut and a
    // background task asking whether to abort do.
    root()->setProperty ("extend", juce::var::NativeFunction ([this] (const juce::var::NativeFunctionArgs& a) -> juce::var
    {
        root()->setTimeLimit (root()->getTimeLimit() + (juce::int64) a.arguments[0]);
        return {};
    }));

    run ("inline function spinInline(ms) { extend(ms); while (true) {} }\n"
         "var spinFunction = function(ms) { extend(ms); while (true) {} };");

    constexpr int limitMs = 100;
    engine.setMaximumExecutionTime (juce::RelativeTime::milliseconds (limitMs));

    // The clock of the limit moves in ticks of a few milliseconds; the upper bound only
    // catches a run that the limit does not end at all on a busy machine.
    constexpr double tickMs = 10.0, latestMs = 20000.0;

    const struct { const char* how; int extensionMs; } cases[] = {
        { "run",             0 },
        { "run",             250 },
        { "inline function", 0 },
        { "inline function", 250 },
        { "script function", 0 },
        { "script function", 250 },
    };

    for (const auto& c : cases)
    {
        const auto how = juce::String (c.how);
        const auto start = std::chrono::steady_clock::now();
        juce::String error;

        if (how == "run")
            error = errorOf ("extend(" + juce::String (c.extensionMs) + "); while (true) {}").message;
        else
            error = invoke (how == "inline function" ? evaluate ("spinInline") : get ("spinFunction"), c.extensionMs).second;

        const auto elapsedMs = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();

        EXPECT_TRUE (error.contains (RootObject::getTimeOutMessage())) << c.how << " " << c.extensionMs << ": " << error;
        EXPECT_GE (elapsedMs, limitMs + c.extensionMs - tickMs) << c.how << " " << c.extensionMs;
        EXPECT_LT (elapsedMs, latestMs) << c.how << " " << c.extensionMs;
    }
}

} // namespace kobu::test
