// Script callbacks: definitions read by the parser, runs through the engine, parameters and
// locals that are void after every run, callbacks the script leaves out or leaves empty.

#include "ScriptTestHelpers.h"

#include "scripting/engine/Callback.h"
#include "scripting/engine/KobuSpecialData.h"

namespace kobu::test
{

/** An engine whose processor has the callbacks "onNoteOn" (two values) and "onTimer" (none). */
class ScriptCallbackTest : public ScriptTest
{
protected:
    // The order of adding sets the index that runRootCallback takes: 0 is onNoteOn, 1 is onTimer.
    // Both are added before a script is run, so that the parser can take a function of that name
    // as the definition of the callback.
    ScriptCallbackTest()
    {
        auto& data = root()->getSpecialData();
        data.callbacks.add (noteOnCallback);
        data.callbacks.add (timerCallback);
    }

    RootObject::Callback& noteOn()     { return *noteOnCallback; }

    // The fixture keeps its own handles to the callbacks, so that a test can look at the values
    // and names a run leaves behind in them.
    const RootObject::Callback::Ptr noteOnCallback { new RootObject::Callback ("onNoteOn", 2, 512.0 / 44100.0 * 1000.0) };
    const RootObject::Callback::Ptr timerCallback { new RootObject::Callback ("onTimer", 0, 512.0 / 44100.0 * 1000.0) };

    juce::Result runNoteOn (int a, int b)
    {
        const juce::var values[] = { a, b };
        return engine.runRootCallback (0, values, 2);
    }
};

TEST_F (ScriptCallbackTest, ARunSeesItsValuesAndLeavesParametersAndLocalsVoid)
{
    // A run with 2 and 3 gives sum 5 and r = 10; the later one with 10 and 1 gives sum 11 and r =
    // 22, so nothing of the first run may show in the second.
    run ("var r = 0;"
         "function onNoteOn(note, velocity) { local sum = note + velocity; local twice = sum * 2; r = twice; }");

    ASSERT_TRUE (noteOn().isDefined());
    const auto result = runNoteOn (2, 3);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ ((int) get ("r"), 10);

    // A value left here would keep an object or array it refers to alive until the next run.
    EXPECT_TRUE (noteOn().parameterValues[0].isVoid());
    EXPECT_TRUE (noteOn().parameterValues[1].isVoid());
    EXPECT_EQ (noteOn().parameters[1].toString(), "velocity");

    // Only the values are reset. The entries remain, and the second run must use them again
    // instead of adding to them, so the size is still 2 at the end.
    ASSERT_EQ (noteOn().localProperties.size(), 2) << "the names stay";
    EXPECT_TRUE (noteOn().localProperties["sum"].isVoid());
    EXPECT_TRUE (noteOn().localProperties["twice"].isVoid());

    ASSERT_TRUE (runNoteOn (10, 1).wasOk());
    EXPECT_EQ ((int) get ("r"), 22);
    EXPECT_EQ (noteOn().localProperties.size(), 2);
}

TEST_F (ScriptCallbackTest, AFailedRunReportsTheErrorAndStillLeavesTheValuesVoid)
{
    // The unknown function comes after the assignment, so l already holds 4 when the run fails.
    // This shows that the clean-up also happens on the way out of an error.
    run ("function onNoteOn(a, b) { local l = a; noSuchFunction(l); }");

    const auto result = runNoteOn (4, 5);
    ASSERT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().startsWith ("onNoteOn() - ")) << result.getErrorMessage();
    EXPECT_TRUE (result.getErrorMessage().contains ("Line 1")) << result.getErrorMessage();
    EXPECT_TRUE (noteOn().localProperties["l"].isVoid());
    EXPECT_TRUE (noteOn().parameterValues[0].isVoid());
}

TEST_F (ScriptCallbackTest, ARunGivesWhatTheCallbackReturned)
{
    struct Case { const char* name; const char* body; juce::var expected; };

    // The arguments are 2 and 3: the first body gives 2 * 3 + 0.5 = 6.5, and the second takes its
    // branch as 2 > 1. A failed run gives undefined just as a run without return does, so only the
    // result object tells them apart.
    const Case cases[] = {
        { "a number",            "return a * b + 0.5;",              juce::var (6.5) },
        { "from a nested block", "if (a > 1) { return \"big\"; }", juce::var ("big") },
        { "no return",           "local x = a;",                     juce::var::undefined() },
        { "a failure",           "noSuchFunction(); return 1;",      juce::var::undefined() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Every case defines onNoteOn again in the same engine, so a new definition has to replace
        // the one before it.
        run (juce::String ("function onNoteOn(a, b) { ") + c.body + " }");

        const juce::var values[] = { 2, 3 };
        auto result = juce::Result::ok();
        const auto value = engine.runRootCallback (0, values, 2, &result);

        // The type must match as well: a plain comparison would take void for undefined.
        EXPECT_TRUE (value.equalsWithSameType (c.expected)) << value.toString();
        EXPECT_EQ (result.failed(), juce::String (c.name) == "a failure");
    }
}

TEST_F (ScriptCallbackTest, CallbacksLeftOutOrLeftEmptyAreNotRun)
{
    // An empty body counts as no definition, although the script names the callback.
    run ("var r = 1; function onNoteOn(a, b) {}");

    EXPECT_FALSE (noteOn().isDefined());
    EXPECT_FALSE (timerCallback->isDefined());

    EXPECT_TRUE (runNoteOn (1, 2).wasOk());
    EXPECT_TRUE (engine.runRootCallback (1, nullptr, 0).wasOk());
    // Only indexes 0 and 1 exist. An index past the end is treated like a callback without a
    // definition: nothing runs and the result is ok.
    EXPECT_TRUE (engine.runRootCallback (7, nullptr, 0).wasOk());
    EXPECT_EQ ((int) get ("r"), 1);
}

TEST_F (ScriptCallbackTest, ParameterNamesResolveInsideFunctionLiteralsOfTheBody)
{
    // The inner function has no a, b or l of its own and must find them in the running callback: 3
    // * 10 + 4 + 100 = 134.
    run ("var r = 0;"
         "function onNoteOn(a, b) { local l = 100; var f = function() { return a * 10 + b + l; }; r = f(); }");

    ASSERT_TRUE (runNoteOn (3, 4).wasOk());
    EXPECT_EQ ((int) get ("r"), 134);
}

TEST_F (ScriptCallbackTest, ADefinitionWithTheWrongNumberOfParametersIsRefused)
{
    struct Case { const char* code; const char* message; };

    // The callback is registered with two parameters, and the parser goes by that count: it wants
    // a comma after the first name and the closing parenthesis after the second.
    const Case cases[] = {
        { "function onNoteOn(a) { }",       "Found ')' when expecting ','" },
        { "function onNoteOn(a, b, c) { }", "Found ',' when expecting ')'" },
    };

    for (const auto& c : cases)
    {
        // Each case has an engine and a callback of its own, so a refused definition leaves
        // nothing behind for the next case.
        KobuJavascriptEngine other;
        other.getRootObject()->getSpecialData().callbacks.add (new RootObject::Callback ("onNoteOn", 2, 10.0));
        const auto result = other.execute (c.code);
        EXPECT_TRUE (result.getErrorMessage().contains (c.message)) << c.code << ": " << result.getErrorMessage();
    }
}

TEST_F (ScriptCallbackTest, ABreakpointKeepsTheArgumentsAndLocalsApartFromTheGlobals)
{
    // Stops the run by throwing a breakpoint from native code. The index counts from 0 and the
    // message from 1, so index 0 is reported as "Breakpoint 1".
    root()->setProperty ("stopHere", juce::var::NativeFunction ([] (const juce::var::NativeFunctionArgs&) -> juce::var
    {
        KobuJavascriptEngine::Breakpoint b;
        b.index = 0;
        throw b;
    }));

    // The globals share their names with a parameter and a local, so writing the stopped run's
    // values to the root under their plain names would show up as a changed global.
    run ("var a = 'global a'; var x = 'global x';"
         "function onNoteOn(a, b) { local x = a + b; stopHere(); }");

    const auto result = runNoteOn (3, 4);
    EXPECT_TRUE (result.getErrorMessage().contains ("Breakpoint 1 was hit")) << result.getErrorMessage();

    EXPECT_EQ (get ("a").toString(), "global a") << "a parameter name must not overwrite a global";
    EXPECT_EQ (get ("x").toString(), "global x") << "a local name must not overwrite a global";

    // The stop leaves two objects in the root, "args" and "locals", with copies of the values: 3
    // and 4, and x = 3 + 4 = 7. The sizes below make sure neither list holds names of the other.
    const auto args = get ("args"), locals = get ("locals");
    ASSERT_TRUE (args.isObject() && locals.isObject()) << describe (args) << ", " << describe (locals);
    EXPECT_EQ ((int) args["a"], 3);
    EXPECT_EQ ((int) args["b"], 4);
    EXPECT_EQ ((int) locals["x"], 7);
    EXPECT_EQ (args.getDynamicObject()->getProperties().size(), 2);
    EXPECT_EQ (locals.getDynamicObject()->getProperties().size(), 1);

    EXPECT_TRUE (noteOn().parameterValues[0].isVoid()) << "the run's values are let go after the stop";
}

TEST_F (ScriptCallbackTest, ABreakpointInsideAScopedBlockStillRunsTheBlocksExits)
{
    // A native function that stops the run as a breakpoint of the debugger does.
    root()->setProperty ("stopHere", juce::var::NativeFunction ([] (const juce::var::NativeFunctionArgs&) -> juce::var
    {
        KobuJavascriptEngine::Breakpoint b;
        b.index = 1;
        throw b;
    }));

    struct Case
    {
        const char* name;
        const char* callback;
        const char* reported;
    };

    // In each case .set(x, 5) comes before the stop, so x would still be 5 afterwards if its exit
    // were skipped.
    const Case cases[] = {
        { "a stop in the body restores what .set changed",
          "function onNoteOn(a, b) { { .set(x, 5); .set(y, 6); stopHere(); } }", "Breakpoint 2 was hit" },
        { "a stop in a nested block restores both levels",
          "function onNoteOn(a, b) { { .set(x, 5); { .set(y, 6); stopHere(); } } }", "Breakpoint 2 was hit" },
        { "a stop at an entry runs the earlier exits, and one in an exit does not end the pass",
          "var stopCall = function() { stopHere(); };"
          "function onNoteOn(a, b) { { .set(x, 5); .call(stopCall); .set(y, 6); y = 7; } }", "Breakpoint 2 was hit" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Setting x and y anew keeps one case's leftovers from deciding the next.
        run (juce::String ("var x = 1; var y = 2;") + c.callback);

        const auto result = runNoteOn (3, 4);

        EXPECT_TRUE (result.getErrorMessage().contains (c.reported)) << result.getErrorMessage();

        EXPECT_EQ ((int) get ("x"), 1) << "the first scoped statement's exit must run";
        EXPECT_EQ ((int) get ("y"), 2) << "the second scoped statement's exit must run";
    }
}

TEST_F (ScriptCallbackTest, TheScopeOfACallbackListsParametersThenLocals)
{
    run ("function onNoteOn(a, b) { local x = 1; }");

    // The callback has not run yet, so the local's name must come from parsing alone. The scope
    // stays in a variable because props refers into it.
    const auto scope = noteOn().createScope();
    const auto& props = scope->getProperties();
    ASSERT_EQ (props.size(), 3);
    EXPECT_EQ (props.getName (0).toString(), "a");
    EXPECT_EQ (props.getName (1).toString(), "b");
    EXPECT_EQ (props.getName (2).toString(), "x");
}

} // namespace kobu::test
