// Tokens, operators, literals and names: the value of each expression (kind and value, since
// the operators pick their result kind from their operands), and the exact error with its
// location for texts that must fail.

#include "ScriptTestHelpers.h"

#include "scripting/engine/TypeEqualsOp.h"

#include <limits>

namespace kobu::test
{

namespace valueTable
{
    // One row of the value table. The comparison takes in the kind of the value, so a row fails
    // when the number is right but its type is not.
    struct ValueCase
    {
        const char* expression;
        // The C++ type picks the expected kind. A plain int is the 32-bit kind, which shifts,
        // lengths and % on doubles give; the juce::int64 cast is for integer literals and for
        // sums, products and & of them. juce::var() is the undefined value, which "(1, 2)" yields.
        juce::var expected;
    };

    // Division and modulo by zero give this value, "0 / 0" included, where IEEE arithmetic would
    // give NaN. A literal whose exponent is too large gives it as well.
    const double infinity = std::numeric_limits<double>::infinity();

    // Some rows worked out: "1 + 2 << 1 + 1" is 3 << 2 = 12. "2 || 0 && 0" groups from the left,
    // (2 || 0) && 0, hence false. % on doubles rounds both sides first, ties to even: 7.6 % 2.5 is
    // 8 % 2 = 0, and 5.5 % 2 is 6 % 2 = 0. A shift count is taken modulo 32, so 1 << 33 is 1 << 1
    // = 2. The smallest integer % -1 has its own rows because that division overflows in C++. The
    // 40-digit literal keeps its low 64 bits, read as signed.
    const ValueCase valueCases[] = {
        // precedence: the right side of a shift is a whole expression
        { "1 + 2 << 1 + 1",                  12 },
        { "1 + 2 * 3",                       (juce::int64) 7 },
        { "2 || 0 && 0",                     false },
        { "1 ? 2 : 3",                       (juce::int64) 2 },
        // arithmetic and its result kinds
        { "7 / 2",                           3.5 },
        { "7 % 2",                           (juce::int64) 1 },
        { "-7 % 2",                          (juce::int64) -1 },
        { "7.6 % 2.5",                       0 },
        { "5.5 % 2",                         0 },
        { "7 % 0",                           infinity },
        { "1 / 0",                           infinity },
        { "0 / 0",                           infinity },
        { "(-9223372036854775807 - 1) % -1", (juce::int64) 0 },
        { "-2147483648.0 % -1.0",            0 },
        // 64-bit integers stay exact beyond the integers that a double holds, and wrap
        { "9007199254740993 - 9007199254740992", (juce::int64) 1 },
        { "9007199254740993 > 9007199254740992", true },
        { "9007199254740993 == 9007199254740992", false },
        { "9223372036854775807 + 1",         std::numeric_limits<juce::int64>::min() },
        { "(-9223372036854775807 - 1) - 1",  std::numeric_limits<juce::int64>::max() },
        { "true + 1",                        (juce::int64) 2 },
        { "true + true",                     (juce::int64) 2 },
        { "undefined + undefined",           (juce::int64) 0 },
        { "\"1\" + 2",                       "12" },
        { "1 + \"2\"",                       "12" },
        // shifts work on 32-bit integers
        { "1 << 33",                         2 },
        { "-1 >>> 28",                       15 },
        { "-8 >> 1",                         -4 },
        { "6 & 3",                           (juce::int64) 2 },
        // comparisons
        { "\"10\" < 9",                      true },
        { "1 === 1.0",                       false },
        { "(1 << 0) == 1",                   true },
        { "(1 << 0) === 1",                  false },
        { "undefined == 0",                  true },
        { "\"1\" == 1",                      true },
        { "undefined === undefined",         true },
        { "2 && 3",                          true },
        { "!\"\"",                           false },
        { "!\"0\"",                          true },
        // number literals
        { "08.5",                            8.5 },
        { "017",                             (juce::int64) 15 },
        { "0x1F",                            (juce::int64) 31 },
        { "1e3",                             1000.0 },
        { "2e-3",                            0.002 },
        { "1e99999999999999999999",          infinity },
        { "1e-99999999999999999999",         0.0 },
        { "0e99999999999999999999",          0.0 },
        { "1.e3",                            1000.0 },
        { "1e-20",                           1e-20 },
        { "0.00000000000000000001",          1e-20 },
        { "0.1",                             0.1 },
        { "1.7976931348623157e308",          1.7976931348623157e308 },
        { "4.9e-324",                        4.9e-324 },
        { "12.",                             12.0 },
        { ".5",                              0.5 },
        { "1234567890123456789012345678901234567890", (juce::int64) -5999815502254372142LL },
        // strings, escapes and lengths
        { "'a\\tb'",                         "a\tb" },
        { "\"\\u0041\"",                     "A" },
        { "\"a\\u00e9\".length",             2 },
        { "[1, 2, 3].length",                3 },
        // typeof
        { "typeof 1",                        "number" },
        { "typeof \"a\"",                    "string" },
        { "typeof [1]",                      "object" },
        { "typeof undefined",                "undefined" },
        { "typeof function (a) { return a; }", "function" },
        { "isDefined (undefined)",           false },
        { "isDefined (0)",                   true },
        { "(1, 2)",                          juce::var() },
        // JSON text keeps a double a double, in JUCE's form, also when it is read back
        { "trace(3.0)",                      "3.0" },
        { "trace(-10.0)",                    "-10.0" },
        { "trace(3)",                        "3" },
        { "trace(1e40)",                     "1.0e40" },
        { "trace(1.5e-20)",                  "1.5e-20" },
        { "JSON.stringify(2.5)",             "2.5" },
        { "JSON.stringify('q\"\\\\\\n\\u0001x')", "\"q\\\"\\\\\\n\\u0001x\"" },
        { "JSON.stringify([3.0]).parseAsJSON()[0]", 3.0 },
        { "JSON.stringify([1e300]).parseAsJSON()[0]", 1e300 },
    };
}

// Each row becomes a test of its own with a newly built fixture, so a failing row does not stop
// the rows after it.
class ScriptValueTest : public ScriptTest, public ::testing::WithParamInterface<valueTable::ValueCase> {};

TEST_P (ScriptValueTest, EvaluatesToValueOfExpectedKind)
{
    const auto& c = GetParam();
    const auto value = evaluate (c.expression);

    // The message carries the expression, because the test's name only holds the row's number.
    EXPECT_TRUE (isSameValue (value, c.expected))
        << c.expression << " gave " << describe (value) << ", expected " << describe (c.expected);
}

// Rows are numbered by their place in the table, so inserting one renames the tests after it. A
// filter that picks a row by number has to follow.
INSTANTIATE_TEST_SUITE_P (Table, ScriptValueTest, ::testing::ValuesIn (valueTable::valueCases));

//==============================================================================
namespace errorTable
{
    // One row of the error table: a script and the exact message and position that it must fail
    // with.
    struct ErrorCase
    {
        // Raw bytes, so that a row can hold ill-formed UTF-8. A \x escape takes as many hex digits
        // as follow it, so the character after such a byte must not be a hex digit.
        const char* script;
        const char* message;
        // Both count from 1, and the column counts characters: in '\xc3\xa9'@ the two-byte letter
        // is one column, which puts the @ at column 4 although it is the fifth byte.
        int line, column;
    };

    const ErrorCase errorCases[] = {
        // operators: the location is that of the token after the right operand
        { "1.5 & 1;",                       "'&' is not allowed on the Double type", 1, 8 },
        { "\"a\" - 1;",                     "'-' is not allowed on the String type", 1, 8 },
        { "var s = -\"a\";",                "'-' is not allowed on the String type", 1, 13 },
        { "var x = [1] / 2;",               "'/' is not allowed on the Array type", 1, 16 },
        // tokens
        { "08",                             "Decimal digit in octal constant", 1, 1 },
        { "var a = 1;\nvar b = 2;\n@",      "Unexpected character '@' in source", 3, 1 },
        { "var s = 1;\n  /* open",          "Unterminated '/*' comment", 2, 3 },
        { "var s = \"abc",                  "Unexpected EOF in string constant", 1, 9 },
        { "var s = \"\\u12\";",             "Syntax error in unicode escape sequence", 1, 9 },
        { "'\xc3\xa9'@",                    "Unexpected character '@' in source", 1, 4 },
        // bytes that are not well-formed UTF-8, at the first such byte
        { "var f\xb2 = 1;",                 "Invalid UTF-8 byte 0xB2 in source", 1, 6 },
        { "var \xc1\x81 = 1;",              "Invalid UTF-8 byte 0xC1 in source", 1, 5 },
        { "var a\xed\xa0\x80 = 1;",          "Invalid UTF-8 byte 0xED in source", 1, 6 },
        { "var a\xf4\x90\x80\x80 = 1;",       "Invalid UTF-8 byte 0xF4 in source", 1, 6 },
        { "var a = 1;\n\xff",               "Invalid UTF-8 byte 0xFF in source", 2, 1 },
        { "var s = \"a\xe2\x82\";",           "Invalid UTF-8 byte 0xE2 in source", 1, 11 },
        { "var s = 'x\xc0\xaf';",            "Invalid UTF-8 byte 0xC0 in source", 1, 11 },
        { "for (;;) {}",                    "Found ';' when expecting an expression", 1, 6 },
        { "(1 + 2) = 3; var x = 1",         "Found '=' when expecting ';'", 1, 9 },
        // statements and expressions
        { "true;",                          "Found 'true' when expecting a statement", 1, 1 },
        { "(a) + b;",                       "Found '+' when expecting ';'", 1, 5 },
        { "var x = (1;",                    "Found ';' when expecting ','", 1, 11 },
        { "for (var x in [1]) {}",          "Found ')' when expecting ';'", 1, 18 },
        { "inline function f() {\n  for (var i = 0; i < 2; i++) {}\n}",
                                            "Can't use var initialiser inside inline function", 2, 12 },
        { "do x(); while (1);",             "Found identifier when expecting '{'", 1, 4 },
        { "var o = {1: 2};",                "Found literal when expecting identifier", 1, 10 },
        { "var a = 1; }",                   "Found '}' when expecting eof", 1, 12 },
        { "var x = new Foo();",             "new is not supported anymore", 1, 9 },
        { "function () {}",                 "Functions defined at statement-level must have a name", 1, 10 },
        { "var f = function [1 + 2] () {};", "Can't capture anonymous expressions", 1, 24 },
        { "global G = 1; var f = function [G] () {};", "Can't capture anonymous expressions", 1, 34 },
        { "var f = function g() {};",       "Inline functions definitions cannot have a name", 1, 9 },
        // evaluation
        { "x = 5;",                         "Unqualified assignments are not supported anymore. Use `var` or `const var` or `reg` for definitions", 1, 1 },
        { "var x = 5; x.y = 1;",            "Cannot assign to this expression!", 1, 16 },
        { "var x = 5; x[0] = 1;",           "Cannot assign to this expression!", 1, 15 },
        { "var n = 5;\nfor (x in n) {}",    "no iterable type", 2, 5 },
        { "var o = {};\no.f();",            "Unknown function 'f'", 2, 4 },
        { "var n = 1; n();",                "This expression is not a function!", 1, 13 },
    };
}

// Built like the value test: one test and one new fixture for each row.
class ScriptErrorTest : public ScriptTest, public ::testing::WithParamInterface<errorTable::ErrorCase> {};

TEST_P (ScriptErrorTest, RaisesMessageAtLocation)
{
    const auto& c = GetParam();
    // fromUTF8 is needed because the juce::String constructor for a plain char pointer is meant
    // for ASCII, and some rows hold bytes above 0x7F.
    const auto e = errorOf (juce::String::fromUTF8 (c.script));

    EXPECT_EQ (e.message, juce::String (c.message)) << c.script;
    EXPECT_EQ (e.line, c.line) << c.script;
    EXPECT_EQ (e.column, c.column) << c.script;
    // The scripts are passed as text and include nothing, so no file may be named.
    EXPECT_TRUE (e.file.isEmpty());
}

INSTANTIATE_TEST_SUITE_P (Table, ScriptErrorTest, ::testing::ValuesIn (errorTable::errorCases));

//==============================================================================
TEST_F (ScriptTest, BrokenUtf8NeverBecomesAPooledName)
{
    // JUCE reads "\xb2" as "2" and the overlong "\xc1\x81" as "A": a name made of those
    // bytes would be handed back by the string pool for the plain spelling from then on.
    const char* const scripts[] = { "var brokenTokenName\xb2 = 1;", "var brokenTokenName\xc1\x81 = 1;" };
    // Paired with the scripts by index: the plain name that JUCE's lenient reading would make of
    // the broken one.
    const char* const plainSpellings[] = { "brokenTokenName2", "brokenTokenNameA" };

    for (int i = 0; i < 2; ++i)
    {
        // The script has to run before the plain Identifier is made. The other way round, the pool
        // would already hold the right spelling and the check below would prove nothing.
        const auto e = errorOf (juce::String::fromUTF8 (scripts[i]));
        EXPECT_TRUE (e.message.startsWith ("Invalid UTF-8 byte")) << e.message;

        const juce::Identifier plain (plainSpellings[i]);
        // Compares the stored bytes. A comparison of juce::Strings goes by decoded characters, and
        // there the broken spelling could pass for the plain one.
        EXPECT_STREQ (plain.toString().toRawUTF8(), plainSpellings[i]);
    }
}

TEST_F (ScriptTest, WellFormedUtf8RunsAndCommentsMayHoldAnyBytes)
{
    // The string holds characters of one to four bytes: g, r, two of two bytes, one of three and
    // one of four, so 13 bytes but a length of 6. The lone bytes E9, FF and B2 stand inside
    // comments, where they are skipped.
    run (juce::String::fromUTF8 ("var s = \"gr\xc3\xb6\xc3\x9f\xe2\x82\xac\xf0\x9f\x8e\xb9\"; // caf\xe9 \xff\n/* \xb2 */ var n = s.length;"));

    EXPECT_EQ (get ("s").toString(), juce::String::fromUTF8 ("gr\xc3\xb6\xc3\x9f\xe2\x82\xac\xf0\x9f\x8e\xb9"));
    EXPECT_EQ ((int) get ("n"), 6);
}

TEST_F (ScriptTest, ErrorOffsetCountsBytesAndColumnCountsCharacters)
{
    // The two-byte character counts as one column.
    const auto e = errorOf (juce::String::fromUTF8 ("'\xc3\xa9'@"));
    // The two 4s are reached in different ways. The offset counts bytes from 0: quote 0, letter 1
    // and 2, quote 3, @ 4. The column counts characters from 1, and the @ is the fourth.
    EXPECT_EQ (e.offset, 4);
    EXPECT_EQ (e.column, 4);

    const auto atStart = errorOf ("@");
    EXPECT_EQ (atStart.offset, 0);
    EXPECT_EQ (atStart.line, 1);
    EXPECT_EQ (atStart.column, 1);
}

TEST_F (ScriptTest, NamesAreDefinedByVarAndLookedUpThroughScopes)
{
    // "x = 5" is allowed because x was declared before. y is first 5 * 2 = 10; then "z = y = 3"
    // assigns from the right, so both end as 3.
    run ("var x; x = 5; var y = x * 2; var z = y = 3;");
    EXPECT_EQ ((int) get ("x"), 5);
    EXPECT_EQ ((int) get ("y"), 3);
    EXPECT_EQ ((int) get ("z"), 3);

    // c is 0, so the branch with the assignment must not run and a stays 0.
    run ("var c = 0; var a = 0; var b = 0; c ? a = 1 : b; var r = c ? 10 : 20;");
    EXPECT_EQ ((int) get ("a"), 0);
    EXPECT_EQ ((int) get ("r"), 20);

    // A conditional can be assigned to: k is 1, so the 7 goes to a. The names a and b come from
    // the run before, as the root keeps its variables between runs.
    run ("var k = 1; var t = (k ? a : b) = 7;");
    EXPECT_EQ ((int) get ("a"), 7);
}

TEST_F (ScriptTest, CompoundAndPostfixAssignments)
{
    // y goes 10, 7, 14 and then 14 / 4 = 3.5, so /= may turn an integer into a double. old gets
    // the value from before the increment.
    run ("var x = 5; var old = x++; var y = 10; y -= 3; y *= 2; y /= 4; var m = 17; m %= 5; var s = 1; s <<= 3;"
         "var t = \"a\"; t += 1;");
    EXPECT_EQ ((int) get ("old"), 5);
    EXPECT_EQ ((int) get ("x"), 6);
    EXPECT_EQ ((double) get ("y"), 3.5);
    EXPECT_EQ ((int) get ("m"), 2);
    EXPECT_EQ ((int) get ("s"), 8);
    EXPECT_EQ (get ("t").toString(), "a1");

    // The subscript of a post-increment runs three times: read, new value, assignment.
    run ("var calls = 0; function i() { calls++; return 0; } var a = [5]; a[i()]++;");
    // i() returns 0 each time, so the three evaluations meet the same element and 5 becomes 6. A
    // subscript that gave a new index on each call would read one element and write another.
    EXPECT_EQ ((int) get ("calls"), 3);
    EXPECT_EQ ((int) get ("a")[0], 6);
}

TEST_F (ScriptTest, ConsoleStatementsAreDroppedWithTheirArguments)
{
    // x stays 1 because the x++ in the argument is not carried out, so a script must not rely on
    // side effects there.
    run ("var x = 1; Console.print(x++);");
    EXPECT_EQ ((int) get ("x"), 1);

    // Used as a value, the dropped call gives undefined, which replaces the 5. The made-up method
    // name raises no error.
    run ("var y = 5; y = Console.foo();");
    EXPECT_TRUE (get ("y").isUndefined());
}

TEST_F (ScriptTest, ThisReadsTheThreadsThisValueOutsideFunctions)
{
    // Set before the evaluation, since code outside a function reads "this" from here.
    root()->setCurrentThisObject ("outer");
    EXPECT_EQ (evaluate ("this").toString(), "outer");

    // Inside a method call "this" is the object in front of the dot, so the 4 comes from o
    // although "outer" is still set.
    run ("var o = { v: 4, get: function () { return this.v; } }; var r = o.get();");
    EXPECT_EQ ((int) get ("r"), 4);
}

} // namespace kobu::test
