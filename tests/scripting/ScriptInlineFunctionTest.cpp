// Inline functions at run time: calls of a function from inside its own body keep the outer
// call's parameters and locals, locals are void at the start of every call and belong to the
// calling thread.

#include "ScriptTestHelpers.h"

#include "scripting/engine/Callback.h"
#include "scripting/engine/InlineFunctionObject.h"
#include "scripting/engine/KobuSpecialData.h"

#include <thread>

namespace kobu::test
{

namespace inlineTable
{
    // Runs small scripts that declare inline functions and compares the value they leave in r, or
    // the error they end in. Named cases in tables feed three parameterised suites: nested calls
    // by name, calls through a value such as a variable or an object member, and calls that are
    // refused. The single tests after them look at the function object itself, found by its name
    // in the root, to check what a call leaves behind. One of them makes a second call on another
    // thread to show that locals and return values are kept apart.
    struct Case
    {
        const char* name;
        const char* code;
        juce::int64 expected;
    };

    // GoogleTest finds this by the namespace of its argument, so it has to stay beside Case.
    // Without it a failure would print the bytes of the struct instead of a name.
    void PrintTo (const Case& c, std::ostream* os)    { *os << c.name; }

    // Each case reads a parameter or local after an inner call of the same function has set its
    // own. In "ParameterOnBothSides" g(0) is 1, g(1) is 1 + 2 + 1 = 4, g(2) is 2 + 8 + 2 = 12 and
    // g(3) is 3 + 24 + 3 = 30; an n overwritten by the inner call would change the last addend. In
    // "CallThroughAnotherFunction" the inner calls of f have a = 100 and a = 0, and the outer one
    // must still return 7.
    const Case nestedCases[] = {
        { "ParameterReadAfterInnerCall",  "inline function f(a, d) { if (d > 0) f(a + 1, d - 1); return a; } var r = f(5, 3);", 5 },
        { "RecursiveSum",                 "inline function sum(n) { if (n <= 0) return 0; return sum(n - 1) + n; } var r = sum(10);", 55 },
        { "ParameterOnBothSides",         "inline function g(n) { if (n == 0) return 1; return n + g(n - 1) * 2 + n; } var r = g(3);", 30 },
        { "LocalReadAfterInnerCall",      "inline function f(d) { local keep = d * 10; if (d > 0) f(d - 1); return keep; } var r = f(2);", 20 },
        { "InnerCallAsArgument",          "inline function f(a) { return a + 1; } var r = f(f(f(1)));", 4 },
        { "CallThroughAnotherFunction",   "inline function f(a, d) { if (d > 0) g(d - 1); return a; } inline function g(d) { return f(d * 100, d); } var r = f(7, 2);", 7 },
    };
}

class ScriptInlineCallTest : public ScriptTest,
                             public ::testing::WithParamInterface<inlineTable::Case> {};

TEST_P (ScriptInlineCallTest, GivesTheExpectedResult)
{
    const auto& c = GetParam();
    run (c.code);
    // describe() writes the type in front of the value, so an int or a double of the same size
    // would not pass.
    EXPECT_EQ (describe (get ("r")), describe (c.expected)) << "integers stay 64-bit";
}

// The names from the table become part of the test names, so they must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P (Nested, ScriptInlineCallTest, ::testing::ValuesIn (inlineTable::nestedCases),
                          [] (const auto& info) { return std::string (info.param.name); });

namespace inlineValueTable
{
    struct ErrorCase
    {
        const char* name;
        const char* code;
        const char* messageStart;
    };

    void PrintTo (const ErrorCase& c, std::ostream* os)    { *os << c.name; }

    // In "OuterCallKeepsItsValues" the inner calls have a = 6 and a = 7, while the outer one still
    // gives 5 + 5 = 10. In "FewerArgumentsLeaveTheRestVoid" g(1, 20) gives 20 and g(3) gives 3,
    // together 23; a b left over from the first call would make it 40. In
    // "MoreArgumentsAreDropped" the assignment in the extra argument still happens, so the result
    // is 5 * 10 + 7 = 57.
    const inlineTable::Case valueCases[] = {
        { "ThroughAVariable",        "inline function f(a, b) { return a + b; } var g = f; var r = g(2, 3);", 5 },
        { "ThroughAnObjectMember",   "inline function f(a, b) { return a * b; } var o = {}; o.m = f; var r = o.m(4, 5);", 20 },
        { "FiveParameters",          "inline function f(a, b, c, d, e) { return a + b + c + d + e; } var g = f; var r = g(1, 2, 3, 4, 5);", 15 },
        { "NoParameters",            "inline function f() { return 7; } var g = f; var r = g();", 7 },
        { "OuterCallKeepsItsValues", "inline function f(a, d) { local k = a; if (d > 0) h(a + 1, d - 1); return a + k; } var h = f; var r = h(5, 2);", 10 },
        // Through a value the count is not checked: a missing argument is void (not the value
        // of the call before), an extra one is evaluated and dropped.
        { "FewerArgumentsLeaveTheRestVoid", "inline function f(a, b) { if (b) return b; return a; } var g = f; var r = g(1, 20) + g(3);", 23 },
        { "FewerArgumentsThroughAMember",   "inline function f(a, b) { if (b) return b; return a; } var o = {}; o.m = f; var r = o.m(6);", 6 },
        { "MoreArgumentsAreDropped",        "inline function f(a) { return a; } var n = 0; var g = f; var r = g(5, n = 7) * 10 + n;", 57 },
    };

    // Six arguments are refused even though the function declares six parameters, because the
    // limit belongs to the way of calling. In the second case h is assigned after f is declared,
    // so f reaches itself through a value and not by its name.
    const ErrorCase errorCases[] = {
        { "SixArguments",      "inline function f(a, b, c, d, e, x) { return x; } var g = f; g(1, 2, 3, 4, 5, 6);",
          "Too many arguments: 6 (at most 5 can be passed here)" },
        { "UnboundedRecursion", "var h; inline function f(n) { return h(n + 1); } h = f; f(0);",
          "Script function calls nested deeper than" },
    };
}

class ScriptInlineValueCallTest : public ScriptTest,
                                  public ::testing::WithParamInterface<inlineTable::Case> {};

TEST_P (ScriptInlineValueCallTest, GivesTheExpectedResult)
{
    const auto& c = GetParam();
    run (c.code);
    EXPECT_EQ (describe (get ("r")), describe (c.expected));
}

INSTANTIATE_TEST_SUITE_P (ThroughAValue, ScriptInlineValueCallTest, ::testing::ValuesIn (inlineValueTable::valueCases),
                          [] (const auto& info) { return std::string (info.param.name); });

class ScriptInlineValueCallErrorTest : public ScriptTest,
                                       public ::testing::WithParamInterface<inlineValueTable::ErrorCase> {};

TEST_P (ScriptInlineValueCallErrorTest, IsRefusedWithAScriptError)
{
    const auto& c = GetParam();
    const auto e = errorOf (c.code);
    // Just the start is compared, since the depth message goes on after the words given in the
    // table.
    EXPECT_TRUE (e.message.startsWith (c.messageStart)) << e.message;
    EXPECT_GT (e.line, 0);

    // Every error case names its function f, and this look-up relies on that. The function is
    // still found after the error because its declaration outlives the failed run.
    auto* f = root()->getSpecialData().findInlineFunction ("f");
    ASSERT_NE (f, nullptr);
    EXPECT_EQ (f->getCurrentCall(), nullptr) << "a refused call leaves no current call behind";
}

INSTANTIATE_TEST_SUITE_P (ThroughAValue, ScriptInlineValueCallErrorTest, ::testing::ValuesIn (inlineValueTable::errorCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (ScriptTest, ABodyWithoutReturnGivesVoidWhereItIsCalledByNameAndUndefinedThroughAValue)
{
    struct Case { const char* how; const char* code; const char* expected; };

    // describe() puts a space between type and text, and void has no text, hence the trailing
    // space in "void ". The map case takes element 1, the result of the second call.
    const Case cases[] = {
        { "a call written with the function's name", "var r = f(1);",                      "void " },
        { "a call through a variable",               "var g = f; var r = g(1);",           "undefined undefined" },
        { "a call through an object member",         "var o = {}; o.m = f; var r = o.m(1);", "undefined undefined" },
        { "an array method's callback",              "var r = [1, 2].map(f)[1];",          "undefined undefined" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.how);
        // The body sets a local but returns nothing, so a local that slipped out as the result
        // would show up here.
        run (juce::String ("inline function f(x) { local y = x; }\n") + c.code);
        EXPECT_EQ (describe (get ("r")), std::string (c.expected));
    }
}

TEST_F (ScriptTest, AParameterOutsideACallIsAnErrorAndACallThatFailsEndsCleanly)
{
    // f(2) takes the branch that fails in the middle of the body, f(1) the one that does not. The
    // same function can therefore be called again after its failure.
    run ("inline function f(a) { if (a > 1) return noSuchFunction(a); return a; }");

    const auto e = errorOf ("f(2);");
    EXPECT_TRUE (e.message.isNotEmpty());

    auto* f = root()->getSpecialData().findInlineFunction ("f");
    ASSERT_NE (f, nullptr);
    EXPECT_EQ (f->getCurrentCall(), nullptr) << "a failed call stays current";

    // The call after the failed one must get its own parameter: 1 is returned, not the 2 of the
    // call that broke off.
    run ("var r = f(1);");
    EXPECT_EQ ((int) get ("r"), 1);
}

TEST_F (ScriptTest, LocalsAreVoidAtTheStartOfTheNextCall)
{
    // f(1) sets x, while f(0) skips the block and returns x unset. If x kept its value between
    // calls, the second call would return 5 and b would be true.
    run ("inline function f(s) { if (s) { local x = 5; } return x; }"
         "var a = f(1); var b = isDefined(f(0));");

    EXPECT_EQ ((int) get ("a"), 5);
    EXPECT_FALSE ((bool) get ("b"));

    auto* f = root()->getSpecialData().findInlineFunction ("f");
    ASSERT_NE (f, nullptr);
    // The slots of the locals belong to the function and are not removed after a call; just their
    // values are cleared.
    EXPECT_TRUE (f->getLocalProperties().contains ("x")) << "the name stays";
    EXPECT_TRUE (f->getLocalProperties()["x"].isVoid());
}

TEST_F (ScriptTest, LocalsAndReturnValuesBelongToTheCallingThread)
{
    auto& data = root()->getSpecialData();
    // The callback is registered before the script runs, so that the script's onNoteOn can be
    // taken as its body. runRootCallback() below calls it by its index 0.
    data.callbacks.add (new RootObject::Callback ("onNoteOn", 1, 10.0));

    run ("inline function f(a) { local t = a; return t; }"
         "function onNoteOn(v) { f(v); }"
         "var r = f(3);");

    auto* f = data.findInlineFunction ("f");
    ASSERT_NE (f, nullptr);

    // The other thread writes its findings here, and they are checked after join(), so neither a
    // lock nor an assertion on that thread is needed.
    juce::var otherReturn;
    bool otherHadNoLocalsBefore = false;
    juce::Result result = juce::Result::ok();

    // Before its first call the other thread sees the names of the locals at most, never the
    // values of this thread's call.
    std::thread other ([&]
    {
        // Starts as true and is cleared by the first local that holds a value, so an empty list
        // passes as well.
        otherHadNoLocalsBefore = true;

        for (const auto& local : f->getLocalProperties())
            otherHadNoLocalsBefore = otherHadNoLocalsBefore && local.value.isVoid();

        const juce::var value (9);
        result = engine.runRootCallback (0, &value, 1);
        // Has to be read on this thread: the last return value is kept per thread, and the main
        // thread would see its own 3.
        otherReturn = f->getLastReturnValue();
    });

    other.join();

    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_TRUE (otherHadNoLocalsBefore);
    EXPECT_EQ ((int) otherReturn, 9);
    // The 9 returned on the other thread must not have replaced the 3 from this thread's call.
    EXPECT_EQ ((int) f->getLastReturnValue(), 3);
    EXPECT_EQ ((int) get ("r"), 3);
}

TEST_F (ScriptTest, TheScopeOfAnInlineFunctionShowsItsParametersAndLocals)
{
    run ("inline function f(a, b) { local l = a + b; return l; }");
    auto* f = root()->getSpecialData().findInlineFunction ("f");
    ASSERT_NE (f, nullptr);
    EXPECT_EQ (f->displayName, "f(a, b)");

    // Made while no call is running. The parameters are listed all the same, with void as their
    // value, so the names can be shown before the first call.
    const auto scope = f->createScope();
    EXPECT_TRUE (scope->hasProperty ("l"));
    EXPECT_TRUE (scope->hasProperty ("a"));
    EXPECT_TRUE (scope->hasProperty ("b"));
    EXPECT_TRUE (scope->getProperty ("a").isVoid());
}

TEST_F (ScriptTest, UnboundedInlineRecursionEndsInTheDepthError)
{
    // The call by name must be stopped by the depth limit just like the call through a variable in
    // the error table, and with a line in the script.
    const auto e = errorOf ("inline function f(n) { return f(n + 1); } f(0);");
    EXPECT_TRUE (e.message.startsWith ("Script function calls nested deeper than")) << e.message;
    EXPECT_GT (e.line, 0);
}

} // namespace kobu::test
