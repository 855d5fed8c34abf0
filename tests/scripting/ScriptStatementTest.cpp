// Statements: each script runs and leaves the variable r with the expected value.

#include "ScriptTestHelpers.h"

#include "scripting/engine/BlockStatement.h"
#include "scripting/engine/Parser.h"
#include "scripting/engine/TypeEqualsOp.h"

namespace kobu::test
{

namespace statementTable
{
    // One row of the table: the script is run, then its variable r is compared with the expected
    // value. A script that never defines r has nothing to compare, so each row declares it.
    struct StatementCase
    {
        // Becomes the last part of the test's name, so it must be unique in the table and stay
        // within letters and digits, without spaces or dashes.
        const char* name;
        const char* script;
        // Whole numbers are cast to juce::int64, which makes the var hold a 64-bit integer instead
        // of an int.
        juce::var expected;
    };

    // In the first row, label 2 matches and adds "b", label 3 does not match, so its body is
    // skipped even though no break came before it, and default adds "d": "bd". In
    // ForInRecursionKeepsEachRunApart the outer run adds 1 + 2 + 3 and, for each of the three
    // elements, an inner sum of 6: 6 + 18 = 24. An inner loop that disturbed the outer position
    // would change that sum. In DoLoopContinueSkipsTheConditionTest the first two passes continue
    // past the false condition and the third reaches it, so r is 3.
    const StatementCase statementCases[] = {
        { "SwitchFallsThroughToMatchingCasesAndDefault",
          "var r = \"\"; switch (2) { case 1: r += \"a\"; case 2: r += \"b\"; case 3: r += \"c\"; default: r += \"d\"; }", "bd" },
        { "SwitchBreakEndsIt",
          "var r = \"\"; switch (1) { case 1: r += \"a\"; break; default: r += \"d\"; }", "a" },
        { "SwitchLabelsWithoutBodyShareTheNextBody",
          "var r = 0; switch (1) { case 1: case 2: r = 12; break; default: r = 99; }", (juce::int64) 12 },
        { "SwitchDefaultWithoutBodyIsDropped",
          "var r = 0; switch (5) { default: case 1: r = 1; }", (juce::int64) 0 },
        { "SwitchLabelIsEvaluatedOnce",
          "var r = 0; function label() { r++; return 9; } for (i = 0; i < 3; i++) { switch (1) { case label(): break; } }", (juce::int64) 1 },
        { "ForInArraySumsElements",
          "var r = 0; for (x in [4, 5, 6]) r += x;", (juce::int64) 15 },
        { "ForInObjectGivesPropertyNames",
          "var r = \"\"; var o = { a: 1, b: 2 }; for (p in o) r += p;", "ab" },
        { "ForInIteratorAssignmentWritesIntoArray",
          "var a = [1, 2]; for (x in a) x = x * 10; var r = a[0] + a[1];", (juce::int64) 30 },
        { "ForInRecursionKeepsEachRunApart",
          "function f(arr, depth) { var s = 0; for (x in arr) { s += x; if (depth > 0) s += f(arr, depth - 1); } return s; }"
          "var r = f([1, 2, 3], 1);", (juce::int64) 24 },
        { "ForInBreakAndContinue",
          "var r = 0; for (x in [1, 2, 3, 4]) { if (x == 2) continue; if (x == 4) break; r += x; }", (juce::int64) 4 },
        { "CountingLoopAtRootDefinesItsVariable",
          "var r = 0; for (i = 0; i < 5; i++) r += i;", (juce::int64) 10 },
        { "CountingLoopWithVar",
          "var r = 0; for (var j = 0; j < 3; ++j) { r += j; }", (juce::int64) 3 },
        { "CountingLoopWithEmptyClauses",
          "var r = 0; for (k = 0; ; ) { if (++r == 3) break; }", (juce::int64) 3 },
        { "WhileWithBreak",
          "var r = 0; while (true) { if (++r == 5) break; }", (juce::int64) 5 },
        { "DoLoopContinueSkipsTheConditionTest",
          "var r = 0; var i = 0; do { r++; i++; if (i < 3) continue; } while (false);", (juce::int64) 3 },
        { "IfElseChain",
          "var n = 2; var r = \"\"; if (n == 1) r = \"one\"; else if (n == 2) r = \"two\"; else r = \"many\";", "two" },
        { "ReturnFromInsideLoop",
          "function f() { for (k = 0; ; ) { return 7; } } var r = f();", (juce::int64) 7 },
        { "ReturnFromSwitchDefault",
          "function f(x) { switch (x) { case 1: return 1; default: return 2; } } var r = f(5);", (juce::int64) 2 },
        { "RecursiveFunction",
          "function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); } var r = fib(15);", (juce::int64) 610 },
        { "LoopVariableInsideFunctionIsLocal",
          "function f() { var s = 0; for (j = 0; j < 3; j++) s += j; return s; } var r = f() + (isDefined(j) ? 100 : 0);", (juce::int64) 3 },
        { "MissingArgumentsAreUndefined",
          "function f(a, b) { return typeof b; } var r = f(1);", "undefined" },
        { "ExtraArgumentsAreIgnored",
          "function f(a) { return a; } var r = f(1, 2, 3);", (juce::int64) 1 },
        { "ArrowFunctionWithParameterList",
          "var f = (a, b) => a + b; var r = f(2, 3);", (juce::int64) 5 },
        { "ArrowFunctionWithBlockBody",
          "var f = x => { return x * 2; }; var r = f(4);", (juce::int64) 8 },
        { "FunctionsAreValuesInObjects",
          "var o = { f: function (x) { return x + 1; } }; var r = o.f(1);", (juce::int64) 2 },
        { "PrototypeChainProvidesMethods",
          "var base = { hello: function () { return \"hi\"; } }; var o = { prototype: base }; var r = o.hello();", "hi" },
        { "CaptureListTakesValuesAtEachEvaluation",
          "var a = 1; function make() { return function [a] (x) { return a + x; }; } var f = make(); a = 10; var g = make(); var r = f(1) * 100 + g(1);",
          (juce::int64) 1111 },
        { "EmptyStatementsAndBlocks",
          "var r = 1;;; { } { r = 2; }", (juce::int64) 2 },
        { "VarListDeclaresEach",
          "var a = 1, b = 2, c; var r = a + b + (isDefined(c) ? 10 : 0);", (juce::int64) 3 },
    };
}

// ScriptTest is already a GoogleTest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second ::testing::Test base.
class ScriptStatementTest : public ScriptTest, public ::testing::WithParamInterface<statementTable::StatementCase> {};

TEST_P (ScriptStatementTest, LeavesExpectedResult)
{
    const auto& c = GetParam();
    run (c.script);
    const auto r = get ("r");

    EXPECT_TRUE (isSameValue (r, c.expected))
        << c.script << "\ngave " << describe (r) << ", expected " << describe (c.expected);
}

// The generator names tests after their rows, as in
// Table/ScriptStatementTest.LeavesExpectedResult/SwitchBreakEndsIt, so a failure or a filter
// points to a row and not to an index.
INSTANTIATE_TEST_SUITE_P (Table, ScriptStatementTest, ::testing::ValuesIn (statementTable::statementCases),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST_F (ScriptTest, SubscriptsReadAndWriteArraysAndObjects)
{
    // Covers stores past the end and at negative indexes, reads past the end, and indexes far
    // outside the range of an int, such as 1e300.
    run ("var a = [1, 2, 3]; a[5] = 9; var past = a[7]; a[-1] = 4; a[-1e300] = 4; var huge = a[1e300];"
         "var o = {}; o[\"k\"] = 1; o.j = 2; var missing = o[\"none\"]; var n = 5; var ofNumber = n[0];");

    // The store at index 5 grows the three elements to six. The stores at negative indexes and the
    // reads at 7 and 1e300 must add none.
    const auto a = get ("a");
    ASSERT_EQ (a.size(), 6);
    // The slots skipped by the growth hold undefined, while a read past the end gives void;
    // juce::var keeps these two states apart.
    EXPECT_TRUE (a[3].isUndefined());
    EXPECT_TRUE (a[4].isUndefined());
    EXPECT_EQ ((int) a[5], 9);
    EXPECT_TRUE (get ("past").isVoid());
    EXPECT_TRUE (get ("huge").isVoid());
    EXPECT_EQ ((int) get ("o").getProperty ("k", {}), 1);
    EXPECT_EQ ((int) get ("o").getProperty ("j", {}), 2);
    EXPECT_TRUE (get ("missing").isVoid());
    // A subscript on a number is no error, and it gives undefined where a missing element or
    // property gives void.
    EXPECT_TRUE (get ("ofNumber").isUndefined());
}

TEST_F (ScriptTest, ArrayGrowthBeyondTheLimitIsRefusedWithoutWriting)
{
    const auto e = errorOf ("var a = [1, 2, 3];\na[1e8] = 1;");
    EXPECT_TRUE (e.message.startsWith ("Array index 100000000 is beyond the limit")) << e.message;
    EXPECT_EQ (e.line, 2);
    // The limit has to be tested before the array is resized, or the refused store would leave it
    // longer than 3.
    EXPECT_EQ (get ("a").size(), 3);
}

TEST_F (ScriptTest, LiteralsMakeNewValuesOnEveryEvaluation)
{
    // Both arrays come from the same literal in make(). If it handed out one shared array, the
    // store through a would give b a size of 1. In the object literal the repeated key keeps its
    // last value, 2.
    run ("function make() { return []; } var a = make(); var b = make(); a[0] = 1;"
         "var o = { a: 1, a: 2 };");
    EXPECT_EQ (get ("b").size(), 0);
    EXPECT_EQ ((int) get ("o").getProperty ("a", {}), 2);
}

TEST_F (ScriptTest, StatementsDescribeThemselvesWithTheirLine)
{
    struct Case
    {
        const char* code;
        const char* description;
    };

    // The first statement of each program.
    const Case cases[] = {
        { "var x = 1;",                              "var x = [...] (line 1)" },
        { "\n\nvar y = 2;",                          "var y = [...] (line 3)" },
        { "\nif (true) {}",                          "if(...) (line 2)" },
        { "while (false) {}",                        "loop {}" },
        { "while (false) z;",                        "loop: z" },
        { "obj.member;",                             "obj.member" },
        { "const var k = Math.sin (1);",             "ksin()" },
        { "const var c = obj.member.sub;",           "cmember.sub" },
        { "const var n = 4;",                        "n" },
    };

    // The programs are only parsed, never run, so names such as obj and z need not exist.
    for (const auto& c : cases)
    {
        // A parse error is caught per row, so it is reported with its code and the remaining rows
        // are still checked.
        try
        {
            RootObject::Parser parser (c.code, {});
            parser.setRoot (root());
            parser.preparse (c.code, {});
            const auto program = parser.readProgram();

            // This must stop the test, since front() on an empty list is undefined behaviour; the
            // rows after it are then not checked.
            ASSERT_FALSE (program->statements.empty()) << c.code;
            EXPECT_EQ (program->statements.front()->getDescription(), juce::String (c.description)) << c.code;
        }
        catch (const RootObject::Error& e)
        {
            ADD_FAILURE() << "script error: " << e.toString() << "\nin: " << c.code;
        }
    }
}

} // namespace kobu::test
