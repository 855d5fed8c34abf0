// Hostile texts: nesting, runaway loops, recursion and values that grow without end end in
// script errors, never in a stack overflow, a hang or a failed allocation; very long literals
// are read.

#include "ScriptTestHelpers.h"

#include "scripting/engine/GrowthLimits.h"

namespace kobu::test
{

namespace
{
    juce::String repeated (const char* text, int times)
    {
        return juce::String::repeatedString (text, times);
    }

    bool isNestingError (const juce::String& message)
    {
        return message.startsWith ("Script nested too deeply");
    }
}

TEST_F (ScriptTest, DeepNestingEndsInTheNestingError)
{
    const juce::String texts[] = {
        "var x = " + repeated ("(", 100000) + "1",
        repeated ("{", 100000),
        "var x = " + repeated ("[", 100000),
        "var x = " + repeated ("!", 100000) + "1;",
        "var x = " + repeated ("- ", 100000) + "1;",
        "var x = " + repeated ("typeof ", 100000) + "1;",
        "var x = 1" + repeated (" + 1", 100000) + ";",
        "var x = 1" + repeated (" << 1", 100000) + ";",
        "var x = 1" + repeated (" = 1", 100000) + ";",
        "var o = {}; var x = o" + repeated (".a", 100000) + ";",
        "var f = 1; f" + repeated ("()", 100000) + ";",
        repeated ("if (1) ", 100000) + ";",
        repeated ("function f() {", 100000),
    };

    for (const auto& text : texts)
    {
        const auto e = errorOf (text);
        EXPECT_TRUE (isNestingError (e.message)) << text.substring (0, 40) << ": " << e.message;
    }
}

TEST_F (ScriptTest, NestingBelowTheLimitIsAccepted)
{
    run ("var x = " + repeated ("(", 100) + "1" + repeated (")", 100) + ";");
    EXPECT_EQ ((int) get ("x"), 1);

    run ("var sum = 1" + repeated (" + 1", 200) + ";");
    EXPECT_EQ ((int) get ("sum"), 201);
}

TEST_F (ScriptTest, DeeplyNestedValuesAreRefusedWhereTheyAreStored)
{
    // Releasing a value recurses once per level, so a million levels would overflow the stack
    // when the value goes. Each way of putting a container into another one is bounded; the
    // counter shows where the store was refused (a container of height 256 holds 255 levels).
    struct Case { const char* script; int counterWhenRefused; };

    const Case cases[] = {
        { "var a = []; for (i = 0; i < 1000000; i++) a = [a];", 255 },
        { "var o = {}; for (i = 0; i < 1000000; i++) o = { next: o };", 255 },
        { "var o = {}; for (i = 0; i < 1000000; i++) { var n = {}; n.next = o; o = n; }", 255 },
        { "var o = []; for (i = 0; i < 1000000; i++) { var n = []; n[0] = o; o = n; }", 255 },
        { "var o = {}; for (i = 0; i < 1000000; i++) { var n = {}; n[\"k\"] = [o]; o = n; }", 127 },
    };

    for (const auto& c : cases)
    {
        const auto e = errorOf (c.script);
        EXPECT_EQ (e.message, "Cannot store a value nested deeper than 256 levels") << c.script;
        EXPECT_EQ ((int) get ("i"), c.counterWhenRefused) << c.script;
    }
}

TEST_F (ScriptTest, NestedValuesWithinTheLimitAreStored)
{
    // 255 levels fit; self references and values shared by many parents are no deeper than they
    // look (the shared value below would be 2^40 paths if each one were walked).
    run ("var a = []; for (i = 0; i < 254; i++) a = [a]; var b = []; b[0] = a;\n"
         "var o = {}; o.self = o; o.list = [o, o]; var p = { self: o };\n"
         "var s = [1]; for (j = 0; j < 40; j++) s = [s, s]; var t = { shared: s };");

    EXPECT_EQ (evaluate ("b[0] === a"), juce::var (true));
    EXPECT_EQ (evaluate ("o.self.list[1].self === o"), juce::var (true));
    EXPECT_EQ (evaluate ("t.shared[1][0][1] === s[1][0][1]"), juce::var (true));
}

TEST_F (ScriptTest, GrowthPastTheLimitsIsAnErrorOfTheStatementThatAsksForIt)
{
    // Each script makes one array or text longer and longer. The statement that would pass the
    // limit fails, with the length it asked for, before it takes the memory; the value keeps
    // what it had, up to the limit itself.
    using Limits = RootObject::GrowthLimits;

    const auto array = [] (juce::int64 n) { return Limits::getArrayLimitMessage (n); };
    const auto text = [] (juce::int64 n) { return Limits::getTextLimitMessage (n); };

    struct Case
    {
        const char* script;
        juce::String message;
        int line;
        const char* lengthAfterwards;
        int expectedLength;
    };

    const Case cases[] = {
        // arrays
        { "var a = [1];\nfor (i = 0; i < 32; i++) a.concat(a);",
          array (1 << 21), 2, "a.length", 1 << 20 },
        { "var a = [];\nfor (i = 0; i < 2000000; i++) a.push(i);",
          array ((1 << 20) + 1), 2, "a.length", 1 << 20 },
        { "var a = [];\nfor (i = 0; i < 2000000; i++) a.insert(-1, i);",
          array ((1 << 20) + 1), 2, "a.length", 1 << 20 },
        { "var a = [1];\nfor (i = 0; i < 20; i++) a.concat(a);\na.pop();\na.push(2, 3);",
          array ((1 << 20) + 1), 4, "a.length", (1 << 20) - 1 },
        { "var a = [1];\nfor (i = 0; i < 20; i++) a.concat(a);\na.pop();\na.insert(0, 2, 3);",
          array ((1 << 20) + 1), 4, "a.length", (1 << 20) - 1 },
        { "var a = [1];\nfor (i = 0; i < 20; i++) a.concat(a);\na.pushIfNotAlreadyThere(1, 2);",
          array ((1 << 20) + 1), 3, "a.length", 1 << 20 },
        { "var s = 'x';\nfor (i = 0; i < 21; i++) s += s;\nvar parts = s.split('');",
          array ((1 << 20) + 1), 3, "s.length", 1 << 21 },
        { "var s = 'Ab';\nfor (i = 0; i < 21; i++) s += s;\nvar words = s.splitCamelCase();",
          array ((1 << 20) + 1), 3, "s.length", 1 << 22 },
        { "var s = '0,';\nfor (i = 0; i < 21; i++) s += s;\nvar v = ('[' + s + '0]').parseAsJSON();",
          array ((1 << 21) + 1), 3, "s.length", 1 << 22 },
        // texts
        { "var s = 'a';\nfor (i = 0; i < 40; i++) s += s;",
          text (1 << 26), 2, "s.length", 1 << 25 },
        { "var s = 'a';\nfor (i = 0; i < 31; i++) s = s + s;\nvar n = s.length;",
          text (1 << 26), 2, "s.length", 1 << 25 },
        { "var s = 'a';\nfor (i = 0; i < 40; i++) s = s.concat(s);",
          text (1 << 26), 2, "s.length", 1 << 25 },
        { "var s = 'a';\nfor (i = 0; i < 40; i++) s = [s, s].join('');",
          text (1 << 26), 2, "s.length", 1 << 25 },
        { "var s = 'ab';\nfor (i = 0; i < 40; i++) s = s.replace('b', s);",
          text ((1 << 25) + 1), 2, "s.length", (1 << 24) + 1 },
        { "var s = [1];\nfor (j = 0; j < 40; j++) s = [s, s];\nvar t = trace(s);",
          "The JSON text of the value would be longer than " + juce::String (Limits::maxTextBytes) + " bytes", 3, nullptr, 0 },
    };

    for (const auto& c : cases)
    {
        const auto e = errorOf (c.script);
        EXPECT_EQ (e.message, c.message) << c.script;
        EXPECT_EQ (e.line, c.line) << c.script;

        if (c.lengthAfterwards != nullptr)
        {
            EXPECT_EQ (describe (evaluate (c.lengthAfterwards)), describe (c.expectedLength)) << c.script;
        }

        run ("var a = 0; var s = 0;");
    }

    // Encrypting makes a text a third longer each time: the text it would make is measured
    // before it is made.
    const auto e = errorOf ("var s = 'k';\nfor (i = 0; i < 100; i++) s = s.encrypt('key');");
    EXPECT_TRUE (e.message.startsWith ("A text of ")) << e.message;
    EXPECT_TRUE (e.message.endsWith (" bytes is beyond the limit of " + juce::String (Limits::maxTextBytes) + " bytes")) << e.message;
    EXPECT_LE ((int) evaluate ("s.length"), Limits::maxTextBytes);
    EXPECT_GT ((int) evaluate ("s.length"), Limits::maxTextBytes / 2);
}

TEST_F (ScriptTest, JoinedTextsKeepEveryByteOfBothSides)
{
    struct Case { juce::String script; juce::String expected; };

    const Case cases[] = {
        { "var r = 'ab' + 'cd';", "abcd" },
        { "var r = '' + 'cd';", "cd" },
        { "var r = 'ab' + '';", "ab" },
        { "var r = '' + '';", "" },
        { "var r = 'x' + 5;", "x5" },
        { "var r = 2.5 + 'y';", "2.5y" },
        { juce::String (juce::CharPointer_UTF8 ("var r = 'caf\xc3\xa9' + '\xc3\xbc" "ber';")), juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9\xc3\xbc" "ber")) },
        { juce::String (juce::CharPointer_UTF8 ("var r = ''; for (var i = 0; i < 1000; i++) r += '\xc3\xa9" "a';")), juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9" "a"), 1000) },
    };

    for (const auto& c : cases)
    {
        run (c.script);
        const auto r = get ("r").toString();
        EXPECT_EQ (r, c.expected) << c.script;
        EXPECT_EQ (r.length(), c.expected.length()) << c.script;
        EXPECT_EQ (r.getNumBytesAsUTF8(), c.expected.getNumBytesAsUTF8()) << c.script;
    }

    run ("var a = 'left'; var b = a + 'right';");
    EXPECT_EQ (get ("a").toString(), "left") << "the left text is never written";
}

TEST_F (ScriptTest, RunawayLoopsEndInTheTimeOutError)
{
    engine.setMaximumExecutionTime (juce::RelativeTime::milliseconds (100));

    const char* scripts[] = {
        "while (true) {}",
        "for (i = 0; ; ) {}",
        "do {} while (true);",
        "function f(n) { if (n > 0) { f(n - 1); f(n - 1); } } f(200);",
    };

    for (auto* script : scripts)
        EXPECT_EQ (errorOf (script).message, RootObject::getTimeOutMessage()) << script;
}

TEST_F (ScriptTest, AStepBudgetEndsARunAfterAsManyTimeChecks)
{
    // A loop checks on its first and every 32nd pass: a budget of 100 steps ends the loop on
    // pass 3200, on any machine; the next run starts with the whole budget again.
    root()->setStepBudget (100);

    EXPECT_EQ (errorOf ("var i = 0;\nwhile (true) { i++; }").message, RootObject::getTimeOutMessage());
    EXPECT_EQ (describe (get ("i")), describe ((juce::int64) 3200));

    run ("var n = 0; for (j = 0; j < 3000; j++) n++;");
    EXPECT_EQ (describe (get ("n")), describe ((juce::int64) 3000));

    root()->setStepBudget (0);
    run ("var m = 0; for (j = 0; j < 10000; j++) m++;");
    EXPECT_EQ (describe (get ("m")), describe ((juce::int64) 10000));
}

TEST_F (ScriptTest, RunawayRecursionEndsInTheCallDepthError)
{
    const auto e = errorOf ("function f() { return f(); }\nf();");
    EXPECT_TRUE (e.message.startsWith ("Script function calls nested deeper than")) << e.message;
    EXPECT_EQ (e.line, 1);
}

TEST_F (ScriptTest, RecursionThroughDeeplyNestedBodiesEndsInTheCallDepthError)
{
    // Each call level sits inside 100 brackets, so the stack bound ends it before the depth
    // bound could be reached.
    const auto e = errorOf ("function f(n) { return " + repeated ("(", 100) + "f(n + 1)" + repeated (")", 100) + "; }\nf(0);");
    EXPECT_TRUE (e.message.startsWith ("Script function calls nested deeper than")) << e.message;
}

TEST_F (ScriptTest, VeryLongLiteralsAreRead)
{
    const auto text = repeated ("a", 10 * 1024 * 1024);
    run ("var s = \"" + text + "\"; var n = s.length;");
    EXPECT_EQ ((int) get ("n"), 10 * 1024 * 1024);

    run ("var big = 1" + repeated ("0", 400) + ".0;");
    EXPECT_TRUE (get ("big").isDouble());
}

TEST_F (ScriptTest, ErrorsReportTheirLocationThroughTheEngine)
{
    const auto result = engine.execute ("var a = 1;\nvar b = \"open");
    EXPECT_EQ (result.getErrorMessage(), "Line 2, column 9: Unexpected EOF in string constant");
}

} // namespace kobu::test
