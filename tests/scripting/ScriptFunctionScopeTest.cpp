// The scope object of a script function call: every call starts with "this" and its
// parameters only, whatever earlier calls on the thread declared or were passed, a scope that
// something kept stays as the call left it, and the values of a call are let go when it ends.

#include "ScriptTestHelpers.h"

namespace kobu::test
{

TEST_F (ScriptTest, EachCallOfAScriptFunctionStartsWithOnlyItsOwnParameters)
{
    run ("function declares(x) { if (x == 1) { var t = 5; } return typeof t; }\n"
         "function echo(a) { return a; }\n"
         "function other(b) { return b; }\n"
         "function twice(a, a) { return a; }\n"
         "function count(n) { return n <= 0 ? 0 : 1 + count(n - 1); }\n"
         "function sum(a, b) { return typeof b == 'undefined' ? a : a + b; }");

    // Each line runs after the ones above it on the same thread: a value of an earlier call
    // showing up in a later one is the fault.
    const struct { const char* expression; const char* expected; } cases[] = {
        { "declares(1)",             "number" },
        { "declares(2)",             "undefined" },
        { "echo(3)",                 "3" },
        { "echo()",                  "undefined" },
        { "other(4) + echo(5)",      "9" },
        { "echo(other(6))",          "6" },
        { "twice(1, 2)",             "2" },
        { "twice(1, 2)",             "2" },
        { "twice(7)",                "undefined" },
        { "count(40)",               "40" },
        { "count(3)",                "3" },
        { "sum(1, 2)",               "3" },
        { "sum(10)",                 "10" },
        { "sum('a', 'b') + sum('c')", "abc" },
    };

    for (const auto& c : cases)
    {
        const auto value = evaluate (c.expression);
        EXPECT_EQ (value.isUndefined() ? juce::String ("undefined") : value.toString(), juce::String (c.expected)) << c.expression;
    }
}

TEST_F (ScriptTest, AScopeThatACallKeptStaysAsThatCallLeftIt)
{
    // A plain call's this-value is the scope of its caller: g hands out f's scope.
    run ("function g() { return this; }\n"
         "function f(a) { var doubled = a * 2; return g(); }\n"
         "var first = f(7);\n"
         "var second = f(8);\n"
         "for (i = 0; i < 40; i++) f(i);\n"
         "var r = first.a + ',' + first.doubled + ',' + second.a + ',' + second.doubled + ',' + typeof first.this;");

    // The scope keeps no "this": a member it lacks reads as undefined.
    EXPECT_EQ (get ("r").toString(), "7,14,8,16,undefined");
}

TEST_F (ScriptTest, TheValuesOfAScriptFunctionCallAreLetGoWhenItEnds)
{
    juce::DynamicObject::Ptr probe (new juce::DynamicObject());
    root()->setProperty ("probe", juce::var (probe.get()));
    const auto held = probe->getReferenceCount();

    run ("function take(o) { var copy = o; return 1; }\n"
         "function pass(o) { return take(o) + take(o); }\n"
         "function nested(n, o) { return n <= 0 ? take(o) : nested(n - 1, o); }");

    const char* calls[] = { "take(probe)", "pass(probe)", "nested(10, probe)" };

    for (auto* call : calls)
    {
        evaluate (call);
        EXPECT_EQ (probe->getReferenceCount(), held) << call;
    }
}

} // namespace kobu::test
