// The methods of arrays: the native ones that change the array in place or read it, and those
// that call a script function for every element (with the calling scope) or to compare two.
// Each case runs a script and compares what it leaves in r, as one-line JSON text or as a value
// of an exact kind.

#include "ScriptTestHelpers.h"

#include "support/AllocationCounter.h"

#include "update/json/JSONWriter.h"
#include "scripting/engine/ArrayClass.h"
#include "scripting/engine/Parser.h"
#include "scripting/engine/Scope.h"

namespace kobu::test
{

namespace
{
    struct JSONCase
    {
        const char* script;
        const char* expected;
    };

    struct ValueCase
    {
        const char* script;
        juce::var expected;
    };
}

class ScriptArrayMethodTest : public ScriptTest
{
protected:
    void expectJSON (const JSONCase* cases, size_t numCases)
    {
        for (size_t i = 0; i < numCases; ++i)
        {
            run (cases[i].script);
            EXPECT_EQ (JSONWriter::toString (get ("r"), true), cases[i].expected) << cases[i].script;
        }
    }

    void expectValues (const ValueCase* cases, size_t numCases)
    {
        for (size_t i = 0; i < numCases; ++i)
        {
            run (cases[i].script);
            EXPECT_TRUE (isSameValue (get ("r"), cases[i].expected))
                << cases[i].script << " gave " << describe (get ("r")) << ", expected " << describe (cases[i].expected);
        }
    }
};

TEST_F (ScriptArrayMethodTest, MethodsChangeTheArrayInPlace)
{
    const JSONCase cases[] = {
        { "var r = [1, 2, 3]; r.pop();",                               "[1, 2]" },
        { "var r = [1, 2, 3]; r.shift();",                             "[2, 3]" },
        { "var r = [1]; r.pushIfNotAlreadyThere(1, 2, 2);",            "[1, 2]" },
        { "var r = [1, 2, 1]; r.remove(1);",                           "[2]" },
        { "var r = [10, 20]; r.removeElement(-1); r.removeElement(2);", "[10, 20]" },
        { "var r = [10, 20]; r.removeElement(0);",                     "[20]" },
        { "var r = [1, 2]; r.insert(1, 'a', 'b');",                    "[1, \"a\", \"b\", 2]" },
        { "var r = [1, 2]; r.insert(99, 'x');",                        "[1, 2, \"x\"]" },
        { "var r = [1, 2]; r.insert(-1, 'x', 'y');",                   "[1, 2, \"x\", \"y\"]" },
        { "var r = [1, 2]; r.insert(2, 'x', 'y');",                    "[1, 2, \"x\", \"y\"]" },
        { "var r = [1, 2]; r.insert(0);",                              "[1, 2]" },
        { "var r = [1, 2]; r.concat([3], 4, [5, 6]);",                 "[1, 2, 3, 5, 6]" },
        { "var r = [1, 2]; r.concat(r);",                              "[1, 2, 1, 2]" },
        { "var r = [1, 2]; r.concat(r, r);",                           "[1, 2, 1, 2, 1, 2, 1, 2]" },
        { "var r = [1, 2, 3]; r.reverse();",                           "[3, 2, 1]" },
        { "var r = [1, 2, 3]; r.clear(); r.push(4);",                  "[4]" },
        { "var r = ['b10', 'b2', 'A1']; r.sortNatural();",             "[\"A1\", \"b2\", \"b10\"]" },
        { "var a = [1]; var r = a; a.push(2);",                        "[1, 2]" },
        { "var r = [1, 2]; r.reserve(100);",                           "[1, 2]" },
    };

    expectJSON (cases, std::size (cases));
}

TEST_F (ScriptArrayMethodTest, ResultsOfTheNativeMethods)
{
    const ValueCase cases[] = {
        { "var r = [].push(1, 2);",                     2 },
        { "var r = [1, 2, 3].pop();",                   (juce::int64) 3 },
        { "var r = [].pop();",                          juce::var() },
        { "var r = [].shift();",                        juce::var() },
        { "var r = [5, 6].shift();",                    (juce::int64) 5 },
        { "var r = [1].pushIfNotAlreadyThere(1, 2, 2);", 2 },
        { "var r = [1, 2].contains(2);",                true },
        { "var r = [1, 2].contains(3);",                false },
        { "var r = [1, 2].join(', ');",                 "1, 2" },
        { "var r = [1, 2].join();",                     "12" },
        { "var r = [].join('-');",                      "" },
        { "var r = [1, 2, 1].indexOf(1, 1);",           2 },
        { "var r = [1, 2, 1].indexOf(3);",              -1 },
        { "var r = [1, 2].indexOf(1, 2);",              -1 },
        { "var r = [1, 2].indexOf(1, -5);",             0 },
        { "var r = [1.0].indexOf(1, 0, 1);",            -1 },
        { "var r = [1.0].indexOf(1);",                  0 },
        { "var r = [].isArray([]);",                    true },
        { "var r = [].isArray({});",                    false },
        { "var r = [].isArray('abc');",                 false },
        { "var r = [1, 2].concat([3]);",                juce::var() },
        { "var r = [1, 2].remove(1);",                  juce::var() },
        { "var r = [1, 2].insert(0, 1);",               juce::var() },
    };

    expectValues (cases, std::size (cases));

    // sortNatural gives the array itself.
    run ("var a = ['b', 'a']; var r = a.sortNatural() == a;");
    EXPECT_TRUE (get ("r") == juce::var (true));
}

TEST_F (ScriptArrayMethodTest, ValuesThatAreNoArraysGetNeutralResults)
{
    const juce::var text ("abc");

    struct Case { const char* method; juce::var expected; };

    const Case cases[] = {
        { "contains", false },   { "remove", {} },  { "removeElement", {} }, { "join", "" },
        { "push", {} },          { "pushIfNotAlreadyThere", {} },           { "pop", {} },
        { "shift", {} },         { "sortNatural", text }, { "insert", {} },  { "concat", {} },
        { "indexOf", -1 },       { "reverse", {} }, { "reserve", {} },       { "clear", {} },
    };

    RootObject::ArrayClass arrayClass;
    const juce::var args[] = { 1, 2 };

    for (const auto& c : cases)
    {
        const auto result = arrayClass.invokeMethod (c.method, juce::var::NativeFunctionArgs (text, args, 2));
        EXPECT_TRUE (isSameValue (result, c.expected)) << c.method << " gave " << describe (result);
    }

    EXPECT_EQ (text.toString(), "abc");
}

TEST_F (ScriptArrayMethodTest, ReservedAndClearedStorageTakesPushesWithoutGrowing)
{
    if (! ScopedAllocationCounter::canCount())
        GTEST_SKIP() << "this build cannot count heap calls";

    run ("var r = [1, 2, 3]; r.reserve(100);");
    auto* array = get ("r").getArray();
    ASSERT_NE (array, nullptr);

    const auto pushAll = [array]
    {
        ScopedAllocationCounter allocations;

        while (array->size() < 100)
            array->add (array->size());

        return allocations.getCount();
    };

    EXPECT_EQ (pushAll(), 0);

    run ("r.clear();");
    EXPECT_EQ (array->size(), 0);
    EXPECT_EQ (pushAll(), 0);
}

TEST_F (ScriptArrayMethodTest, ReservingMoreThanAnArrayCanHoldIsAnError)
{
    const char* scripts[] = {
        "var r = [1]; r.reserve(2000000000);",
        "var r = [1]; r.reserve(1e300);",
        "var r = [1]; r.reserve(1048577);",
    };

    for (auto* script : scripts)
    {
        const auto e = errorOf (script);
        EXPECT_EQ (e.message, "Cannot reserve more than 1048576 elements") << script;
        EXPECT_EQ (get ("r").size(), 1) << script;
    }

    run ("var r = [1]; r.reserve(-5); r.reserve(0); r.push(2);");
    EXPECT_EQ (get ("r").size(), 2);
}

TEST_F (ScriptArrayMethodTest, StoringAContainerFollowsTheNestingRules)
{
    // Built by push, a chain deeper than the engine allows would recurse once per level when it
    // is released: the push that makes it too deep is refused at the call.
    const auto e = errorOf ("var a = []; for (var i = 0; i < 1000; i++) { var b = []; b.push(a); a = b; }");
    EXPECT_TRUE (e.message.startsWith ("Cannot store a value nested deeper")) << e.message;
    EXPECT_EQ (e.line, 1);

    const char* refused[] = {
        "var a = []; for (var i = 0; i < 1000; i++) { var b = []; b.insert(0, a); a = b; }",
        "var a = []; for (var i = 0; i < 1000; i++) { var b = []; b.pushIfNotAlreadyThere(a); a = b; }",
        "var a = []; for (var i = 0; i < 1000; i++) { var b = []; b.concat([a]); a = b; }",
        "var a = []; for (var i = 0; i < 1000; i++) { a = [a].map(function(x) { return x; }); }",
    };

    for (auto* script : refused)
        EXPECT_TRUE (errorOf (script).message.startsWith ("Cannot store a value nested deeper")) << script;

    // An array that holds itself is emptied when the engine ends instead of leaking.
    juce::var kept;

    {
        KobuJavascriptEngine other;
        other.getRootObject()->runScriptText ("var a = [1]; a.push(a);");
        kept = other.getRootObject()->getProperty ("a");
        EXPECT_EQ (kept.size(), 2);
    }

    EXPECT_EQ (kept.size(), 0);
}

TEST_F (ScriptArrayMethodTest, CallbackMethodsVisitTheElements)
{
    const JSONCase cases[] = {
        { "var r = [1, undefined, 2].map(function(x) { return x * 2; });",           "[2, 4]" },
        { "var r = [1, 2, 3, 4].filter(function(x) { return x % 2 == 0; });",         "[2, 4]" },
        { "var r = [1, 2, 3].find(function(x) { return x > 1; });",                  "2" },
        { "var r = [1, 2, 3].findIndex(function(x) { return x > 1; });",             "1" },
        { "var r = [1, 2, 3].some(function(x) { return x > 2; });",                  "true" },
        { "var r = [1, 2, 3].some(function(x) { return x > 5; });",                  "false" },
        { "var r = [1, 2, 3].every(function(x) { return x > 0; });",                 "true" },
        { "var r = [1, 2, 3].every(function(x) { return x > 1; });",                 "false" },
        { "var r = []; [5, 6].forEach(function(x, i, a) { r.push([x, i, a.length]); });", "[[5, 0, 2], [6, 1, 2]]" },
        // Parameters beyond the three are undefined; fewer get only the first values.
        { "var r = []; [5].forEach(function(a, b, c, d, e) { r.push(typeof d); });", "[\"undefined\"]" },
        // The second argument is the callback's this.
        { "var r = [1, 2].map(function(x) { return this.k + x; }, { k: 10 });",       "[11, 12]" },
        // Native functions are called with the element only.
        { "var r = [' a', 'b '].map(parseInt);",                                     "[0, 0]" },
        { "var r = ['7', ' 8'].map(parseInt);",                                      "[7, 8]" },
        // A callback that shortens the array makes the rest read as void, which is skipped.
        { "var a = [1, 2, 3]; var r = []; a.forEach(function(x) { r.push(x); a.clear(); });", "[1]" },
    };

    expectJSON (cases, std::size (cases));
}

TEST_F (ScriptArrayMethodTest, EmptyOrUnmatchedIterationsGiveVoid)
{
    const char* scripts[] = {
        "var r = [].map(function(x) { return x; });",
        "var r = [].filter(function(x) { return true; });",
        "var r = [].some(function(x) { return true; });",
        "var r = [].every(function(x) { return true; });",
        "var r = [].findIndex(function(x) { return true; });",
        "var r = [1, 2].findIndex(function(x) { return x > 5; });",
        "var r = [1, 2].find(function(x) { return x > 5; });",
        "var r = [undefined].map(function(x) { return 1; });",
        "var r = [1].forEach(function(x) { return 1; });",
    };

    for (auto* script : scripts)
    {
        run (script);
        EXPECT_TRUE (get ("r").isVoid()) << script << " gave " << describe (get ("r"));
    }
}

TEST_F (ScriptArrayMethodTest, CallbacksMustBeFunctions)
{
    const char* scripts[] = {
        "[1].map(5);",
        "[].forEach();",
        "[1].filter({});",
        "[1].some('f');",
    };

    for (auto* script : scripts)
    {
        const auto e = errorOf (script);
        EXPECT_EQ (e.message, "not a function") << script;
        EXPECT_EQ (e.line, 1) << script;
    }

    // An error inside the callback comes out unchanged, at its own location.
    const auto e = errorOf ("[1, 2].forEach(function(x) {\n  undefinedFunction();\n});");
    EXPECT_EQ (e.line, 2);
}

TEST_F (ScriptArrayMethodTest, InlineFunctionsAreCallbacksToo)
{
    run ("inline function twice(x) { return x * 2; }\n"
         "inline function less(a, b) { return b - a; }\n"
         "var f = twice; var g = less;\n"
         "var r = [1, 2].map(f);\n"
         "var s = [1, 3, 2]; s.sort(g);");

    EXPECT_EQ (JSONWriter::toString (get ("r"), true), "[2, 4]");
    EXPECT_EQ (JSONWriter::toString (get ("s"), true), "[3, 2, 1]");
}

TEST_F (ScriptArrayMethodTest, CallbacksThatRecurseEndInTheCallDepthError)
{
    const auto e = errorOf ("function f(x) { [x].forEach(f); }\nf(1);");
    EXPECT_EQ (e.message, RootObject::getCallDepthMessage());
}

TEST_F (ScriptArrayMethodTest, SortingOrdersInPlace)
{
    const JSONCase cases[] = {
        { "var r = [10, 9, 1]; r.sort();",                                        "[1, 9, 10]" },
        { "var r = [2.5, 2, 1.5]; r.sort();",                                     "[1.5, 2, 2.5]" },
        { "var r = [3, 1, 2]; r.sort(function(a, b) { return a - b; });",        "[1, 2, 3]" },
        { "var r = [3, 1, 2]; r.sort(function(a, b) { return b - a; });",        "[3, 2, 1]" },
        // Stable with a function: equal elements keep their order of entry.
        { "var r = [[1, 'a'], [0, 'b'], [1, 'c'], [0, 'd']]; r.sort(function(a, b) { return a[0] - b[0]; });",
          "[[0, \"b\"], [0, \"d\"], [1, \"a\"], [1, \"c\"]]" },
        { "var r = [3, 1, 2]; r.sort(function(a, b) { });",                       "[3, 1, 2]" },
        { "var r = [3, 1, 2]; r.sort({});",                                       "[3, 1, 2]" },
        { "var r = [3, 1, 2]; r.sort([1]);",                                      "[3, 1, 2]" },
        { "var r = [1]; r.sort();",                                               "[1]" },
        { "var r = [{ a: 1 }]; r.sort();",                                        "[{\"a\": 1}]" },
        // Texts compare as equal to everything: mixing them with numbers must still sort safely.
        { "var r = ['x', 3, 'y', 1, 2, 'z']; r.sort(); r = r.length;",            "6" },
    };

    expectJSON (cases, std::size (cases));

    run ("var a = [2, 1]; var r = a.sort() == a;");
    EXPECT_TRUE (get ("r") == juce::var (true));
}

TEST_F (ScriptArrayMethodTest, AComparisonThatAnswersAtRandomShufflesAndKeepsEveryElementOnce)
{
    // The usual way to shuffle: the answers disagree with each other, and an unbounded
    // insertion step would run off the start of the array (it crashed the host).
    run ("var ok = true;\n"
         "for (var round = 0; round < 200; round++)\n"
         "{\n"
         "    var a = [];\n"
         "    for (var i = 0; i < 64; i++) a.push(i);\n"
         "    a.sort(function(x, y) { return Math.random() - 0.5; });\n"
         "    var seen = [];\n"
         "    for (var i = 0; i < 64; i++) seen.push(0);\n"
         "    for (var i = 0; i < a.length; i++) seen[a[i]] += 1;\n"
         "    for (var i = 0; i < 64; i++) ok = ok && seen[i] == 1;\n"
         "    ok = ok && a.length == 64;\n"
         "}\n");
    EXPECT_TRUE (get ("ok") == juce::var (true));
}

TEST_F (ScriptArrayMethodTest, FailedSortsLoseNoElement)
{
    struct Case { const char* script; const char* message; int size; };

    const Case cases[] = {
        { "var r = [{}, {}]; r.sort();",                      "Can't compare arrays or objects", 2 },
        { "var r = [[1], [2], 3]; r.sort();",                 "Can't compare arrays or objects", 3 },
        { "var r = [3, 1, 2]; r.sort(function(a, b) { if (a == 1) throwAnError(); return a - b; });", nullptr, 3 },
    };

    for (const auto& c : cases)
    {
        const auto e = errorOf (c.script);

        if (c.message != nullptr)
            EXPECT_EQ (e.message, c.message) << c.script;
        else
            EXPECT_TRUE (e.message.isNotEmpty()) << c.script;

        EXPECT_EQ (get ("r").size(), c.size) << c.script;
    }

    // A comparison that changes the array while it is sorted cannot damage it.
    run ("var r = [5, 3, 4, 1, 2]; r.sort(function(a, b) { r.push(9); r.pop(); r.reverse(); return a - b; });");
    EXPECT_EQ (JSONWriter::toString (get ("r"), true), "[1, 2, 3, 4, 5]");
}

TEST (ScriptArrayCompareValues, NumbersCompareByValueEverythingElseAsEqual)
{
    using ArrayClass = KobuJavascriptEngine::RootObject::ArrayClass;

    struct Case { juce::var a, b; int expected; };

    const Case cases[] = {
        { 1, 2, -1 },
        { 2.5, 2, 1 },
        { 2, (juce::int64) 2, 0 },
        { 2, 2.0, 0 },
        { true, 0, 1 },
        { juce::var::undefined(), 0, 0 },
        { std::numeric_limits<double>::quiet_NaN(), 1.0, -1 },
        { "b", "a", 0 },
        { "b", 1, 0 },
        { juce::var(), juce::var::undefined(), 0 },
        { 1, juce::Array<juce::var> { 1 }, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ArrayClass::compareValues (c.a, c.b), c.expected) << describe (c.a) << " vs " << describe (c.b);

    EXPECT_THROW (ArrayClass::compareValues (juce::Array<juce::var> { 1 }, 1), juce::String);
    EXPECT_THROW (ArrayClass::compareValues (juce::var (new juce::DynamicObject()), "a"), juce::String);
}

} // namespace kobu::test

namespace kobu::test
{

// A method that runs on every call allocates nothing beyond what its values need: the call
// reaches it where it is stored, and a push into reserved room stays inside it.
TEST_F (ScriptArrayMethodTest, BuiltInMethodCallsAllocateNothing)
{
    if (! ScopedAllocationCounter::canCount())
        GTEST_SKIP() << "this build cannot count heap calls";

    run ("var a = [1, 2, 3]; a.reserve(1000); var s = 'hello'; var x = 0.5;");

    const char* expressions[] = {
        "a.push(4)",
        "a.indexOf(3)",
        "a.contains(2)",
        "s.indexOf('l')",
        "s.charCodeAt(1)",
        "s.contains('ell')",
        "Math.sin(x)",
        "Math.range(x, 0, 1)",
    };

    for (auto* expression : expressions)
    {
        RootObject::Parser parser (expression, {});
        parser.setRoot (root());
        auto call = parser.readExpression();
        const RootObject::Scope scope (nullptr, root(), root());

        call->evaluate (scope);
        int heapCalls = 0;

        {
            ScopedAllocationCounter allocations;

            for (int i = 0; i < 100; ++i)
                call->evaluate (scope);

            heapCalls = allocations.getCount();
        }

        EXPECT_EQ (heapCalls, 0) << expression;
    }
}

} // namespace kobu::test
