// The functions every script can call by name (parseInt, parseFloat, charToInt, typeof, exec,
// eval, trace), the Integer, JSON and Object objects, the built-in objects of a new root, and
// the colour that a script value stands for.

#include "ScriptTestHelpers.h"

#include "scripting/engine/BuiltInFunctions.h"
#include "scripting/engine/ColourValueFromVar.h"
#include "scripting/engine/ObjectClass.h"
#include "scripting/graphics/ScriptRectangle.h"

namespace kobu::test
{

namespace
{
    // Runs short script expressions on the fixture's engine and compares what they give with
    // expected values written beside them. Tables of expression and value go through
    // expectValues(), while tests that need several statements run a script first and then read
    // the variables it left in the root. A few checks call the C++ functions behind the scripts
    // directly, for input that a script cannot write or for bit patterns that are easier to see
    // there. The colour test at the end needs no engine, so it uses no fixture.
    struct GlobalFunctionCase
    {
        const char* expression;
        juce::var expected;
    };
}

class ScriptGlobalFunctionTest : public ScriptTest
{
protected:
    // Evaluates the rows one after the other on the same engine. A mismatch is an EXPECT, so the
    // remaining rows still run, and the message names the expression because all rows fail at this
    // one line.
    void expectValues (const GlobalFunctionCase* cases, size_t numCases)
    {
        for (size_t i = 0; i < numCases; ++i)
        {
            // The tables hold raw UTF-8 bytes, such as the three of the euro sign, so the text has
            // to be decoded as UTF-8 here and not taken as plain ASCII.
            const auto result = evaluate (juce::String::fromUTF8 (cases[i].expression));
            EXPECT_TRUE (isSameValue (result, cases[i].expected))
                << cases[i].expression << " gave " << describe (result) << ", expected " << describe (cases[i].expected);
        }
    }
};

TEST_F (ScriptGlobalFunctionTest, ParseIntReadsDecimalHexadecimalAndOctalTexts)
{
    // A leading zero selects octal, so '012' is 1 * 8 + 2 = 10 and '08' stops at 0. The
    // hexadecimal prefix needs a small x: '0x1F' is 1 * 16 + 15 = 31, but '0X1F' gives 1. Numbers
    // are cut towards zero, so -3.9 gives -3 and not -4, and values out of range end at the
    // largest int or int64. The type in each row matters too: a double argument gives an int, a
    // text an int64.
    const GlobalFunctionCase cases[] = {
        { "parseInt(' 42 ')",             (juce::int64) 42 },
        { "parseInt('\\t42\\n')",         (juce::int64) 42 },
        { "parseInt('-7')",               (juce::int64) -7 },
        { "parseInt('12abc')",            (juce::int64) 12 },
        { "parseInt('abc')",              (juce::int64) 0 },
        { "parseInt()",                   (juce::int64) 0 },
        { "parseInt('0x1F')",             (juce::int64) 31 },
        { "parseInt('0X1F')",             (juce::int64) 1 },
        { "parseInt('012')",              (juce::int64) 10 },
        { "parseInt('08')",               (juce::int64) 0 },
        { "parseInt('0.5')",              (juce::int64) 5 },
        { "parseInt('0x1G')",             (juce::int64) -1 },
        { "parseInt('0x')",               (juce::int64) 0 },
        { "parseInt('0')",                (juce::int64) 0 },
        { "parseInt(3.9)",                3 },
        { "parseInt(-3.9)",               -3 },
        { "parseInt(5)",                  (juce::int64) 5 },
        { "parseInt(1e300)",              std::numeric_limits<int>::max() },
        { "parseInt('99999999999999999999')", (juce::int64) std::numeric_limits<juce::int64>::max() },
        // Only the low 63 bits of a long octal text count.
        { "parseInt('0777777777777777777777777')", (juce::int64) 0x7fffffffffffffffLL },
        { "Integer.parseInt('0x10')",     (juce::int64) 16 },
    };

    expectValues (cases, std::size (cases));
}

TEST_F (ScriptGlobalFunctionTest, ParseFloatCharToIntAndTypeof)
{
    // charToInt takes the first character as a whole code point: the four bytes f0 9f 98 80 are
    // one character, 0x1F600 = 128512, and the x after it is ignored. An empty text gives 0.
    // typeof has no name of its own for arrays or booleans, which count as "object" and "number".
    const GlobalFunctionCase cases[] = {
        { "parseFloat('  2.5e3xyz')",     2500.0 },
        { "parseFloat(3)",                3.0 },
        { "parseFloat('abc')",            0.0 },
        { "Integer.parseFloat('1.5')",    1.5 },
        { "charToInt('')",                0 },
        { "charToInt('A')",               65 },
        { "charToInt('\xe2\x82\xac')",    8364 },
        { "charToInt('\xf0\x9f\x98\x80x')", 128512 },
        { "typeof([])",                   "object" },
        { "typeof({})",                   "object" },
        { "typeof(parseInt)",             "function" },
        { "typeof(function() {})",        "function" },
        { "typeof(true)",                 "number" },
        { "typeof('a')",                  "string" },
        { "typeof(undefined)",            "undefined" },
    };

    expectValues (cases, std::size (cases));

    // Called without an argument, as no script can write it.
    EXPECT_EQ (RootObject::BuiltInFunctions::typeOf (juce::var::NativeFunctionArgs ({}, nullptr, 0)).toString(), "void");
}

TEST_F (ScriptGlobalFunctionTest, ExecAndEvalRunInTheRootOnly)
{
    // The variable that exec declares lands in the root, so the later eval can read it: x is 1 + 2
    // = 3 and r is 3 * 2 = 6.
    run ("exec('var x = 1 + 2;'); var r = eval('x * 2');");
    EXPECT_TRUE (get ("x") == juce::var ((juce::int64) 3));
    EXPECT_TRUE (get ("r") == juce::var ((juce::int64) 6));

    // Reached through anything but the root they run nothing.
    run ("var o = { e: exec, v: eval }; var a = o.e('var y = 1;'); var b = o.v('1');");
    // Here exec and eval are called as members of o, so o is the object they are called on. Had
    // the text run, y would now be a root property and b would be 1.
    EXPECT_FALSE (root()->hasProperty ("y"));
    EXPECT_TRUE (get ("a").isUndefined());
    EXPECT_TRUE (get ("b").isUndefined());

    // Errors in the text are errors of the call, reported where the call stands.
    EXPECT_FALSE (errorOf ("exec('var = ;');").message.isEmpty());

    for (const auto* script : { "var a = 1;\n  exec('noSuch();');", "var a = 1;\n  var b = eval('noSuch()');" })
    {
        const auto e = errorOf (script);
        EXPECT_EQ (e.message, "This expression is not a function!") << script;
        EXPECT_EQ (e.line, 2) << script << ": " << e.toString();
        EXPECT_GE (e.column, 3) << script << ": " << e.toString();
    }

    // An error inside a function of the script that the text calls stays where it is in
    // that function.
    for (const auto* script : { "function f()\n{\n    noSuch();\n}\nexec('f();');",
                                "function f()\n{\n    noSuch();\n}\nvar b = eval('f()');" })
    {
        const auto e = errorOf (script);
        EXPECT_EQ (e.message, "This expression is not a function!") << script;
        EXPECT_EQ (e.line, 3) << script << ": " << e.toString();
        EXPECT_GE (e.column, 5) << script << ": " << e.toString();
    }
}

// Each text runs the variable that holds it, so every level starts another one until the limit on
// call depth stops it. Without that limit the native stack would run out.
TEST_F (ScriptGlobalFunctionTest, TextsThatRunThemselvesEndInAnError)
{
    const char* scripts[] = {
        "var s = 'exec(s)'; exec(s);",
        "var s = 'eval(s)'; eval(s);",
    };

    for (auto* script : scripts)
        EXPECT_EQ (errorOf (script).message, RootObject::getCallDepthMessage()) << script;
}

TEST_F (ScriptGlobalFunctionTest, TraceAndStringifyWriteTheSameJSON)
{
    // The second argument of stringify has no effect on the text, which is why both results can be
    // compared for equality below.
    run ("var o = { a: [1, 2.5, 'x'], b: { c: true } };"
         "var t = trace(o); var s = JSON.stringify(o, 'ignored');");

    EXPECT_EQ (get ("t").toString(), get ("s").toString());
    EXPECT_TRUE (get ("t").toString().contains ("\n")) << get ("t").toString();
    // Parsing the text again shows that nested objects and booleans survive the round trip.
    EXPECT_TRUE (juce::JSON::parse (get ("t").toString())["b"]["c"] == juce::var (true));

    EXPECT_EQ (evaluate ("trace(0.1)").toString(), "0.1");
    EXPECT_EQ (evaluate ("JSON.stringify('a\"b')").toString(), "\"a\\\"b\"");

    // A cycle cannot be written: an error instead of endless text.
    EXPECT_FALSE (errorOf ("var c = {}; c.self = c; trace(c);").message.isEmpty());
}

TEST_F (ScriptGlobalFunctionTest, CloneCopiesDeeply)
{
    // The object sits in an array inside an object, so a copy that shared any of these levels
    // would show the changes made through k. In o the value stays 2 and the array keeps its two
    // elements, while k has 3. Cloning a plain number gives the number, a cloned function can
    // still be called (g(1) is 2), and dump returns undefined.
    run ("var o = { a: { b: [1, { c: 2 }] } }; var k = o.clone(); k.a.b[1].c = 3; k.a.b.push(4);"
         "var r1 = o.a.b[1].c; var r2 = o.a.b.length; var r3 = k.a.b[1].c; var n = (5).clone();"
         "var f = function(x) { return x + 1; }; var g = f.clone(); var r4 = g(1); var d = o.dump();");

    EXPECT_TRUE (get ("r1") == juce::var ((juce::int64) 2));
    EXPECT_TRUE (get ("r2") == juce::var (2));
    EXPECT_TRUE (get ("r3") == juce::var ((juce::int64) 3));
    EXPECT_TRUE (get ("n") == juce::var ((juce::int64) 5));
    EXPECT_TRUE (get ("r4") == juce::var ((juce::int64) 2));
    EXPECT_TRUE (get ("d").isUndefined());

    // A cycle cannot be copied: an error instead of endless recursion.
    EXPECT_FALSE (errorOf ("var c = { d: {} }; c.d.back = c; var x = c.clone();").message.isEmpty());
}

TEST_F (ScriptGlobalFunctionTest, ARectangleIsClonedAsARectangle)
{
    // Alone and inside a plain object: the copy keeps the rectangle's methods and its own
    // values.
    run ("var r = Rectangle(1, 2, 3, 4); var k = r.clone(); k.x = 10;"
         "var o = { area: r }.clone(); o.area.y = 20;"
         "var reduced = trace(k.reduced(1)); var nested = trace(o.area.reduced(1)); var original = trace(r);");

    // reduced(1) moves the corner in by 1 and takes 2 off each size: from (10, 2, 3, 4) it makes
    // (11, 3, 1, 2). The nested copy starts from (1, 20, 3, 4) and gives (2, 21, 1, 2), while r
    // itself is unchanged.
    EXPECT_EQ (get ("reduced").toString(), "[11.0, 3.0, 1.0, 2.0]");
    EXPECT_EQ (get ("nested").toString(), "[2.0, 21.0, 1.0, 2.0]");
    EXPECT_EQ (get ("original").toString(), "[1.0, 2.0, 3.0, 4.0]");
}

TEST_F (ScriptGlobalFunctionTest, ANewRootHoldsTheBuiltIns)
{
    const char* functions[] = { "exec", "eval", "trace", "charToInt", "parseInt", "parseFloat", "typeof", "Rectangle" };

    for (auto* name : functions)
        EXPECT_TRUE (get (name).isMethod()) << name;

    // Both the names and their order are compared below, so a method that is added, removed or
    // registered in another place needs the same change in this table.
    const std::pair<const char*, juce::StringArray> objects[] = {
        { "Object",  { "dump", "clone" } },
        { "Array",   { "contains", "remove", "removeElement", "join", "push", "pushIfNotAlreadyThere", "pop", "shift",
                       "sortNatural", "insert", "concat", "indexOf", "isArray", "reverse", "reserve", "clear" } },
        { "String",  { "substring", "indexOf", "charAt", "charCodeAt", "fromCharCode", "replace", "split", "splitCamelCase",
                       "lastIndexOf", "toLowerCase", "toUpperCase", "capitalize", "parseAsJSON", "trim", "concat", "encrypt",
                       "decrypt", "contains", "getTrailingIntValue", "getIntValue", "hash", "fromFirstOccurrenceOf",
                       "fromLastOccurrenceOf", "upToFirstOccurrenceOf", "upToLastOccurrenceOf" } },
        { "JSON",    { "stringify" } },
        { "Integer", { "parseInt", "parseFloat" } },
    };

    for (const auto& [name, methods] : objects)
    {
        auto* o = get (name).getDynamicObject();
        // An ASSERT and not an EXPECT, because the loop below reads through the pointer.
        ASSERT_NE (o, nullptr) << name;

        juce::StringArray found;

        // A DynamicObject keeps its properties in the order they were set, which makes the
        // comparison with an ordered list possible.
        for (auto& p : o->getProperties())
            found.add (p.name.toString());

        EXPECT_EQ (found, methods) << name;
    }

    // Math is an API class, not a root property.
    EXPECT_FALSE (root()->hasProperty ("Math"));
    EXPECT_NE (root()->getApiObject ("Math"), nullptr);
}

TEST_F (ScriptGlobalFunctionTest, RectanglesFromTheirArguments)
{
    struct Case { const char* expression; double x, y, width, height; };

    // Two arguments are a size at position 0, four are position and size. Three values, or another
    // rectangle, match no accepted form and give an empty rectangle, not an error. Values from an
    // array pass through float, so 0.1 comes back as (double) 0.1f, whereas separate arguments
    // keep their full double precision.
    const Case cases[] = {
        { "Rectangle()",                      0, 0, 0, 0 },
        { "Rectangle(10, 20)",                0, 0, 10, 20 },
        { "Rectangle(1, 2, 3, 4)",            1, 2, 3, 4 },
        { "Rectangle([1, 2, 3, 4])",          1, 2, 3, 4 },
        { "Rectangle([0.1, 2, 3, 4])",        (double) 0.1f, 2, 3, 4 },
        { "Rectangle(0.1, 2, 3, 4)",          0.1, 2, 3, 4 },
        { "Rectangle(1, 2, 3)",               0, 0, 0, 0 },
        { "Rectangle([1, 2, 3])",             0, 0, 0, 0 },
        { "Rectangle(Rectangle(1, 2, 3, 4))", 0, 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        const auto value = evaluate (c.expression);
        auto* r = dynamic_cast<ScriptingObjects::ScriptRectangle*> (value.getObject());
        ASSERT_NE (r, nullptr) << c.expression;
        EXPECT_EQ (r->x, c.x) << c.expression;
        EXPECT_EQ (r->y, c.y) << c.expression;
        EXPECT_EQ (r->width, c.width) << c.expression;
        EXPECT_EQ (r->height, c.height) << c.expression;
    }

    // Scripts read and write the fields as properties.
    run ("var r = Rectangle(1, 2, 3, 4); r.width = 7; var w = r.width + r.x;");
    // The new width 7 plus x = 1 gives 8, so the read sees the earlier write.
    EXPECT_EQ ((double) get ("w"), 8.0);
    // The write must also have reached the C++ member, which code outside the script reads.
    EXPECT_EQ (dynamic_cast<RectangleDynamicObject*> (get ("r").getObject())->width, 7.0);
}

TEST (ScriptColourValue, ColoursFromIntegersAndTexts)
{
    struct Case { juce::var value; juce::uint32 expected; };

    // A hexadecimal text with fewer than eight digits is filled up with f digits from the left:
    // "0xFF0000" becomes opaque red, and "0x80" becomes 0xffffff80 and not 0xff000080. Decimal
    // texts are not filled, so "255" stays 255. An int64 keeps its low 32 bits, but a double of
    // the same value gives 0, as do booleans, void and arrays.
    const Case cases[] = {
        { "0xFF00FF00",              0xff00ff00u },
        { "0xFF0000",                0xffff0000u },
        { "0x80",                    0xffffff80u },
        { "255",                     255u },
        { "-1",                      0xffffffffu },
        { (juce::int64) 4278190080LL, 0xff000000u },
        { 4278190080.0,              0u },
        { 0x12345678,                0x12345678u },
        { true,                      0u },
        { juce::var(),               0u },
        { juce::Array<juce::var> { 1 }, 0u },
    };

    for (const auto& c : cases)
        EXPECT_EQ (getColourValueFromVar (c.value), c.expected) << describe (c.value);

    // A character that is no hexadecimal digit sets all bits at its place and above. In "1G" it
    // comes last and covers everything, which as a signed number is the -1 expected of
    // parseInt('0x1G'). In "G1" the next digit shifts those bits up by four and fills in 1, giving
    // a value that ends in f1.
    EXPECT_EQ (readHexadecimalBits ("1G"), ~(juce::uint64) 0);
    EXPECT_EQ (readHexadecimalBits ("G1"), ~(juce::uint64) 0 << 4 | 1u);
    EXPECT_EQ (readHexadecimalBits (""), 0u);
}

} // namespace kobu::test
