// The "Console" object: the parser drops console statements, a call by another name evaluates
// its arguments and shows nothing, assertions form their texts and let the script go on, and
// the breakpoint holds no thread in the product.

#include "ScriptApiTestHelpers.h"

#include "scripting/api/ScriptingApiConsole.h"
#include "scripting/engine/KobuSpecialData.h"

#include <cmath>
#include <limits>

namespace kobu::test
{

using Assertion = ScriptingApi::Console::Assertion;

TEST_F (ScriptApiObjectTest, ConsoleStatementsAreDroppedAndOtherCallsShowNothing)
{
    const auto messagesBefore = mc.getConsoleHandler().getNumWaitingMessages();

    // The parser drops a statement that begins with Console, with its arguments: x stays.
    run ("var x = 1; Console.print(x++); Console.assertTrue(x++); if (true) Console.print(x++);");
    EXPECT_EQ ((int) eval ("x"), 1);

    // Reached otherwise the arguments are evaluated, and still nothing is shown; failing
    // assertions and the breakpoint let the script go on.
    run ("var a = true && Console.print(x++); var b = true && Console.assertEqual(x++, 100);"
         "var c = true && Console.assertTrue(false); var d = true && Console.stop(true); var after = 5;");
    EXPECT_EQ ((int) eval ("x"), 3);
    EXPECT_EQ ((int) eval ("after"), 5);
    EXPECT_EQ (mc.getConsoleHandler().getNumWaitingMessages(), messagesBefore);

    // "clear" asks the console view to clear itself.
    EXPECT_FALSE (mc.getConsoleHandler().takeClearRequest());
    run ("var e = true && Console.clear();");
    EXPECT_TRUE (mc.getConsoleHandler().takeClearRequest());

    auto& data = script->getScriptEngine()->getRootObject()->getSpecialData();
    auto* console = dynamic_cast<ScriptingApi::Console*> (data.apiClasses[data.getApiIndex ("Console")].get());
    ASSERT_NE (console, nullptr);
    EXPECT_TRUE (console->isPermissive());

    // Every method of the table answers undefined, whatever it is given.
    juce::Array<juce::Identifier> names;
    console->addMethodNames (names);
    EXPECT_EQ (names.size(), 15);

    const juce::var args[] = { 1, "s" };

    for (const auto& name : names)
    {
        const auto slot = console->findMethod (name);
        EXPECT_TRUE (console->callFunction (slot.index, args, slot.numArguments).isUndefined()) << name.toString();
    }

    EXPECT_GT (console->getBenchmarkStart(), 0.0) << "startBenchmark stored the time";
}

TEST_F (ScriptApiObjectTest, TheBreakpointNeitherWaitsNorDropsTheQueuedCallbacks)
{
    run ("var stopped = false; var later = false;");

    RunningAudio audio (mc);
    auto& pool = mc.getJavascriptThreadPool();
    auto runScript = [this] (const char* code) { return [this, code] (Processor*) { return script->getScriptEngine()->execute (code); }; };

    // Both are queued for the script thread: the breakpoint first, then a later callback.
    pool.addTask (JavascriptThreadPool::TaskType::HiPriorityCallbackExecution, script, runScript ("var d = true && Console.stop(true); stopped = true;"));
    pool.addTask (JavascriptThreadPool::TaskType::LowPriorityCallbackExecution, script, runScript ("later = true;"));

    ASSERT_TRUE (runMessageLoopUntil ("the callback queued after the breakpoint", [this] { return (bool) eval ("later"); }));
    EXPECT_TRUE ((bool) eval ("stopped"));
    EXPECT_FALSE (pool.isSleeping());

    // The script thread may hold a breakpoint: nothing is reported there. On the message
    // thread a true condition is reported silently, a false one is not.
    auto* console = dynamic_cast<ConstScriptingObject*> (script->getScriptEngine()->getRootObject()->getApiObject ("Console"));
    ASSERT_NE (console, nullptr);
    EXPECT_EQ (console->getLastSilentReport(), "");

    run ("var notStopped = true && Console.stop(false);");
    EXPECT_EQ (console->getLastSilentReport(), "");

    run ("var stoppedHere = true && Console.stop(true);");
    EXPECT_EQ (console->getLastSilentReport(), "Breakpoint in UI Thread");
}

TEST (ConsoleAssertions, FormTheirFailureTexts)
{
    struct Case { Assertion assertion; juce::var value; juce::var other; const char* failure; };

    juce::var object (new juce::DynamicObject());
    juce::var method (juce::var::NativeFunction ([] (const juce::var::NativeFunctionArgs&) { return juce::var(); }));

    const Case cases[] = {
        { Assertion::isTrue,          true,  {},  "" },
        { Assertion::isTrue,          0,     {},  "Assertion failure: condition is false" },
        { Assertion::equal,           1,     1,   "" },
        { Assertion::equal,           1,     2,   "Assertion failure: values are unequal" },
        { Assertion::isDefined,       juce::var::undefined(), {}, "Assertion failure: value is undefined" },
        { Assertion::isDefined,       {},    {},  "Assertion failure: value is undefined" },
        { Assertion::isDefined,       0,     {},  "" },
        { Assertion::isObjectOrArray, object, {}, "" },
        { Assertion::isObjectOrArray, 5,     {},  "Assertion failure: value is not object or array. Type: number" },
        { Assertion::isObjectOrArray, method, {}, "Assertion failure: value is not object or array. Type: function" },
        { Assertion::isObjectOrArray, {},    {},  "Assertion failure: value is not object or array. Type: void" },
        { Assertion::legalNumber,     0,     {},  "" },
        { Assertion::legalNumber,     2.5,   {},  "" },
        { Assertion::legalNumber,     1.0e300, {}, "Assertion failure: value is not a legal number. Value: 1.0e300" },
        { Assertion::legalNumber,     1.0e-40, {}, "Assertion failure: value is not a legal number. Value: 9.999999999999999e-41" },
        { Assertion::legalNumber,     1.0e-50, {}, "" },
        { Assertion::legalNumber,     -0.0,  {},  "" },
        // The float's own boundary: the smallest normal float passes, and so does a double just
        // below it that a float rounds up to it; the largest denormal does not.
        // (Made as doubles: a thread that treats denormal floats as zero would read them as 0.)
        { Assertion::legalNumber,     std::ldexp (1.0, -126), {}, "" },
        { Assertion::legalNumber,     std::ldexp (1.0, -126) * (1.0 - 1.0e-9), {}, "" },
        { Assertion::legalNumber,     std::ldexp (1.0, -126) - std::ldexp (1.0, -149), {},
          "Assertion failure: value is not a legal number. Value: 1.175494210692441e-38" },
        { Assertion::legalNumber,     std::numeric_limits<double>::quiet_NaN(), {}, "Assertion failure: value is not a legal number. Value: nan" },
        { Assertion::legalNumber,     "7",   {},  "Assertion failure: value is not a number. Type: string Value: 7" },
        { Assertion::legalNumber,     "x",   {},  "Assertion failure: value is not a number. Type: string Value: x" },
        { Assertion::noString,        1,     {},  "" },
        { Assertion::noString,        "oops", {}, "Assertion failure: oops" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ScriptingApi::Console::getAssertionFailure (c.assertion, c.value, c.other), c.failure)
            << (int) c.assertion << " " << describe (c.value);
}

} // namespace kobu::test
