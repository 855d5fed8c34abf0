// Hostile texts: nesting, runaway loops and recursion end in script errors, never in a stack
// overflow or a hang; very long literals are read.

#include "ScriptTestHelpers.h"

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
