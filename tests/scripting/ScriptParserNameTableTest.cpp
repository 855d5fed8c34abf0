// The names the reader hands to the nodes (each text looked up in the string pool once per
// compile and kept in a table by its bytes) and the character offsets that the declaration
// pre-pass records for inline functions and registers (counted on from the last one).

#include "ScriptTestHelpers.h"

#include "scripting/engine/InlineFunctionObject.h"
#include "scripting/engine/KobuSpecialData.h"

namespace kobu::test
{

namespace nameTable
{
    struct Case
    {
        const char* name;
        const char* code;
        const char* expression;
        juce::var expected;
    };

    void PrintTo (const Case& c, std::ostream* os)    { *os << c.name; }

    const Case cases[] = {
        // Names that begin like others are others: the table's keys are the whole texts.
        { "PrefixNamesAreDistinct",       "var a = 1; var ab = 2; var abc = 3; var b = 4;", "a * 1000 + ab * 100 + abc * 10 + b", 1234 },
        { "LongerNameFirst",              "var value2 = 7; var value = 5;", "value2 * 10 + value", 75 },
        { "UnderscoresAndDigits",         "var _ = 2; var _a = 3; var a_1 = 5; var a1 = 7;", "_ * 1000 + _a * 100 + a_1 * 10 + a1", 2357 },
        // The pre-pass and the parse read the same names from one table.
        { "InlineFunctionUsedBeforeIt",   "var r = twice(4); inline function twice(x) { return x * 2; }", "r", 8 },
        { "RegisterUsedBeforeIt",         "function f() { return k + 1; } reg k = 9; var r = f();", "r", 10 },
        { "DeclarationsAmongTextsAndNames", "var t = \"u\"; const var first = t + 'v'; reg r1 = 3; const var second = 4; namespace M { const var first = 5; }", "first + second + r1 + M.first", "uv435" },
        { "NamespaceMembers",             "namespace N { const var c = 3; inline function g(v) { return v + c; } } var r = N.g(N.c);", "r", 6 },
        // Object keys written as names and as quoted texts name the same properties.
        { "ObjectKeysAsNamesAndTexts",    "var o = { first: 1, \"second\": 2, third: 3 }; var r = o.first + o.second * 10 + o[\"third\"] * 100;", "r", 321 },
        { "ObjectKeyLikeAVariable",       "var first = 40; var o = { first: first + 2 }; var r = o.first;", "r", 42 },
        { "ParametersAndLocals",          "inline function f(alpha, beta) { local gamma = alpha - beta; return gamma; } var r = f(9, 4);", "r", 5 },
        { "CallbackStyleNamesInLoops",    "var s = 0; for (item in [1, 2, 3]) s += item; var r = s;", "r", 6 },
    };
}

class ScriptParserNameTableTest : public ScriptTest,
                                  public ::testing::WithParamInterface<nameTable::Case> {};

TEST_P (ScriptParserNameTableTest, GivesEachNameItsOwnValue)
{
    const auto& c = GetParam();
    run (c.code);
    const auto value = evaluate (c.expression);
    EXPECT_TRUE (isSameValue (value, c.expected) || value == c.expected)
        << describe (value) << " instead of " << describe (c.expected);
}

INSTANTIATE_TEST_SUITE_P (Table, ScriptParserNameTableTest, ::testing::ValuesIn (nameTable::cases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (ScriptTest, DeclarationsRecordTheirCharacterOffsetsPastMultiByteCharacters)
{
    // Two- three- and four-byte characters in comments, texts and names before, between and
    // after the declarations: every offset counts characters, not bytes.
    const auto code = juce::String::fromUTF8 (
        "// caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\n"
        "inline function first(a) { return a; }\n"
        "var t = \"\xc3\xa9\xc3\xa9\xc3\xa9\";\n"
        "reg one = 1;\n"
        "/* \xe2\x82\xac\xe2\x82\xac */ inline function second() { return 2; }\n"
        "var u = \"\xc3\xbc\"; reg two = 2;\n"
        "namespace N { // \xf0\x9f\x98\x80\n"
        "  reg three = 3; inline function third() { return 3; } }\n");

    run (code);

    auto& data = root()->getSpecialData();
    ASSERT_EQ (data.namespaces.size(), 1);
    auto& ns = *data.namespaces[0];

    ASSERT_EQ (data.inlineFunctions.size(), 2);
    EXPECT_EQ (data.inlineFunctions[0]->locationOffset, code.indexOf ("function first"));
    EXPECT_EQ (data.inlineFunctions[1]->locationOffset, code.indexOf ("function second"));
    ASSERT_EQ (ns.inlineFunctions.size(), 1);
    EXPECT_EQ (ns.inlineFunctions[0]->locationOffset, code.indexOf ("function third"));

    ASSERT_EQ (data.registerLocations.size(), 2);
    EXPECT_EQ (data.registerLocations[0].charNumber, code.indexOf ("one ="));
    EXPECT_EQ (data.registerLocations[1].charNumber, code.indexOf ("two ="));
    ASSERT_EQ (ns.registerLocations.size(), 1);
    EXPECT_EQ (ns.registerLocations[0].charNumber, code.indexOf ("three ="));
}

} // namespace kobu::test
