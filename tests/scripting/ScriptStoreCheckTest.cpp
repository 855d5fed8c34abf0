// Stores of containers into containers and appends to texts take shortcuts for their common
// cases (a container with only plain values inside, a text appended where a variable holds it).
// The shortcuts must leave what the full path leaves: the same nesting errors at the same
// depth, the same cycles kept for breaking, the same texts, and shared texts untouched.

#include "ScriptTestHelpers.h"

namespace kobu::test
{

TEST_F (ScriptTest, ChainsBuiltDownwardsAreRefusedAtTheLimit)
{
    // Each pass stores a new container into the innermost one and moves down to it: only the
    // depth recorded for each new container can stop the chain. `i` shows the refused pass;
    // a chain of one level per pass stops at 255 (the root and 255 levels below it), of two
    // levels per pass at 127.
    struct Case { const char* script; int refusedAt; };

    const Case cases[] = {
        { "var r = {}; var c = r; for (i = 0; i < 1000; i++) { var n = { v: i }; c.next = n; c = n; }", 255 },
        { "var r = []; var c = r; for (i = 0; i < 1000; i++) { var n = [i]; c[0] = n; c = n; }", 255 },
        { "var r = []; var c = r; for (i = 0; i < 1000; i++) { var n = [i]; c.push(n); c = n; }", 255 },
        { "var r = {}; var c = r; for (i = 0; i < 1000; i++) { var n = {}; c[\"k\" + i] = n; c = n; }", 255 },
        { "var r = {}; var c = r; var t = []; for (i = 0; i < 1000; i++) { var n = { v: i }; t[i % 4] = n; c.next = n; c = n; }", 255 },
        { "var r = {}; var c = r; for (i = 0; i < 1000; i++) { var n = { v: i }; c.next = [n]; c = n; }", 127 },
        { "var r = {}; var c = r; for (i = 0; i < 1000; i++) { var n = { v: i }; var m = { w: i }; m.x = n; c.next = m; c = n; }", 127 },
    };

    for (const auto& c : cases)
    {
        const auto e = errorOf (c.script);
        EXPECT_EQ (e.message, "Cannot store a value nested deeper than 256 levels") << c.script;
        EXPECT_EQ ((int) get ("i"), c.refusedAt) << c.script;
    }

    // The refused store changed nothing: the innermost container is the last one stored.
    errorOf ("var r = {}; var c = r; for (i = 0; i < 1000; i++) { var n = { v: i }; c.next = n; c = n; }");
    EXPECT_EQ ((int) evaluate ("c.v"), 254);
    EXPECT_TRUE (evaluate ("c.next").isVoid() || evaluate ("c.next").isUndefined());
}

TEST_F (ScriptTest, StoresThatCloseACycleAreKeptForBreaking)
{
    // After the cycles are broken, a container that took part in one is empty; one that
    // never did keeps its properties.
    struct Case { const char* script; const char* name; bool emptied; };

    const Case cases[] = {
        { "var a = {}; a.self = a;", "a", true },
        { "var a = {}; var b = {}; b.a = a; a.b = b;", "a", true },
        { "var a = []; var b = [1]; b[1] = a; a[0] = b;", "a", true },
        { "var a = {}; var b = { x: 1 }; var c = { b: b }; b.a = a; a.c = c;", "a", true },
        { "var a = {}; var b = {}; b.a = a; a.b = {};", "a", false },
        { "var a = {}; var b = { x: 1 }; a.b = b; a.c = b;", "a", false },
    };

    for (const auto& c : cases)
    {
        run (c.script);
        const auto container = get (c.name);
        root()->breakReferenceCycles();

        const auto size = container.isArray() ? container.getArray()->size()
                                              : container.getDynamicObject()->getProperties().size();
        EXPECT_EQ (size == 0, c.emptied) << c.script;
    }
}

TEST_F (ScriptTest, AppendedTextsAreTheJoinedTexts)
{
    // Read back after each script: the appended variable and the one that shared its text.
    struct Case { const char* script; const char* result; const char* other; };

    const Case cases[] = {
        { "var s = 'ab'; s += 'cd'; var t = '';", "abcd", "" },
        { "var s = 'ab'; var t = s; s += 'cd';", "abcd", "ab" },
        { "var s = 'ab'; s += s; var t = s;", "abab", "abab" },
        { "var s = ''; s += 'x'; var t = '';", "x", "" },
        { "var s = 'x'; s += ''; var t = '';", "x", "" },
        { "var s = 'a'; var t = (s += 'b') + '!';", "ab", "ab!" },
        { "var s = 1; s += 'a'; var t = '';", "1a", "" },
        { "var s = 'a'; s += 1; var t = '';", "a1", "" },
        { "var s = 'a'; var k = 'b'; s += k; var t = k;", "ab", "b" },
        { "var l = ['a']; l[0] += 'b'; var s = l[0]; var t = '';", "ab", "" },
        { "function f(p) { p += 'z'; return p; } var t = 'y'; var s = f(t);", "yz", "y" },
        { "var s = ''; var t = ''; for (var i = 0; i < 300; i++) { s += 'ab'; if (i == 100) t = s; }", nullptr, nullptr },
    };

    for (const auto& c : cases)
    {
        run (c.script);

        if (c.result != nullptr)
        {
            EXPECT_EQ (get ("s").toString(), juce::String (c.result)) << c.script;
            EXPECT_EQ (get ("t").toString(), juce::String (c.other)) << c.script;
        }
        else
        {
            // A text taken while the variable still grows keeps what it had then.
            EXPECT_EQ (get ("s").toString(), juce::String::repeatedString ("ab", 300)) << c.script;
            EXPECT_EQ (get ("t").toString(), juce::String::repeatedString ("ab", 101)) << c.script;
        }
    }
}

} // namespace kobu::test
