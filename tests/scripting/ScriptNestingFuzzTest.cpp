// Chains of containers that scripts build downwards (each pass storing into the innermost
// container), cycles linked again and again, and many short-lived stored containers: stores past
// the nesting limit end in a script error, and no value's release overflows the stack.

#include "ScriptTestHelpers.h"

namespace kobu::test
{

using ScriptNestingFuzzTest = ScriptTest;

TEST_F (ScriptNestingFuzzTest, ChainsBuiltThroughTheirInnermostContainerAreRefused)
{
    // Each pass stores a small new container into the innermost one, so the stored value is
    // never deep: the depth of the container refuses the store. Unrefused, the engine's end
    // would release a million levels and overflow the stack. (The new arrays hold the counter:
    // a `var` whose old value is an equal array keeps that array.)
    struct Case { const char* script; int counterWhenRefused; };

    const Case cases[] = {
        { "var a = []; var l = a; for (i = 0; i < 1000000; i++) { var n = [i]; l[0] = n; l = n; }", 255 },
        { "var a = {}; var l = a; for (i = 0; i < 1000000; i++) { var n = {}; l.x = n; l = n; }", 255 },
        { "var a = {}; var l = a; for (i = 0; i < 1000000; i++) { var n = {}; l[\"x\"] = n; l = n; }", 255 },
        { "var a = []; var l = a; for (i = 0; i < 1000000; i++) { var n = [[i]]; l[0] = n; l = n[0]; }", 127 },
        { "var a = []; var l = a; for (i = 0; i < 1000000; i++) { var n = [[], [i]]; l[0] = n; l = n[1]; }", 127 },
        // A container taken out keeps its depth, so chains cut and grown again stay bounded.
        { "var a = {}; var l = a; for (i = 0; i < 1000000; i++) { var n = {}; l.x = n; l = n; a = {}; }", 255 },
        // Both ways at once: values built upwards stored at the bottom of a chain built downwards.
        { "var a = []; var l = a; for (i = 0; i < 1000000; i++) { var n = [[[[i]]]]; l[0] = n; l = n[0][0][0]; }", 63 },
    };

    for (const auto& c : cases)
    {
        const auto e = errorOf (c.script);
        EXPECT_EQ (e.message, "Cannot store a value nested deeper than 256 levels") << c.script;
        EXPECT_EQ ((int) get ("i"), c.counterWhenRefused) << c.script;
    }
}

TEST_F (ScriptNestingFuzzTest, RelinkedCyclesAndChainsThroughCyclesEndSafely)
{
    // Linking two objects to each other again and again closes the same cycle: it must not
    // count as growing depth. A chain whose links were each made as a cycle and then cut is
    // held by the cycle breaking and emptied link by link when the engine ends.
    run ("var p = {}; var c = {}; for (i = 0; i < 1000; i++) { c.parent = p; p.child = c; p.list = [c, {}]; }");
    EXPECT_EQ (evaluate ("p.child.parent === p"), juce::var (true));

    run ("var a = {}; var l = a; for (j = 0; j < 100000; j++) { var n = {}; n.p = l; l.c = n; n.p = 0; l = n; }");
    EXPECT_EQ ((int) get ("j"), 100000);
}

TEST_F (ScriptNestingFuzzTest, ManyShortLivedContainersAreStoredAndTheLimitStillHolds)
{
    // Thousands of stored objects and arrays that soon go again: their depth records are
    // dropped on the way, and neither the live values nor the limit suffer from it.
    run ("var o = {}; var l = []; for (i = 0; i < 20000; i++) { var n = { v: i }; o.child = n; l[i % 64] = [n, [i]]; }");
    EXPECT_EQ ((int) evaluate ("o.child.v"), 19999);
    EXPECT_EQ ((int) evaluate ("l[19999 % 64][0].v + l[19998 % 64][1][0]"), 19999 + 19998);

    const auto e = errorOf ("var a = []; var m = a; for (k = 0; k < 1000000; k++) { var n = [k]; m[0] = n; m = n; }");
    EXPECT_EQ (e.message, "Cannot store a value nested deeper than 256 levels");
    EXPECT_EQ ((int) get ("k"), 255);
}

} // namespace kobu::test
