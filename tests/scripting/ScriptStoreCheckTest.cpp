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
        { "var a = {}; var l = [a]; a.l = l;", "a", true },
        { "var a = {}; var l = [1]; var o = { l: l }; l[0] = a; a.o = o;", "a", true },
        { "var a = {}; var l = [a]; var m = [l]; a.x = [m[0][0]];", "a", true },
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

TEST_F (ScriptTest, DepthsFollowEveryParentAndChildOfAStoredContainer)
{
    // Each script builds something below or above a container after it was stored, then
    // counts stores until one is refused (-1: none is). The counter shows where the limit
    // held: a depth or height that was not brought up to date refuses too late or too early.
    struct Case { const char* script; const char* counter; int refusedAt; };

    const Case cases[] = {
        // Shared by a deep parent and then a shallow one: the deeper place counts (200 levels
        // down, so the chain below it stops at 255 - 200).
        { "var r = {}; var c = r; for (i = 0; i < 200; i++) { var n = {}; c.x = n; c = n; }"
          " var s = {}; s.y = c; var m = c; for (j = 0; j < 1000; j++) { var k = {}; m.x = k; m = k; }", "j", 55 },
        // Shared by a shallow parent first and a deep one later.
        { "var s = {}; var c = {}; s.y = c; var r = {}; var m = r; for (i = 0; i < 200; i++) { var n = {}; m.x = n; m = n; }"
          " m.c = c; var q = c; for (j = 0; j < 1000; j++) { var k = {}; q.x = k; q = k; }", "j", 54 },
        // A child made 200 levels deeper after it was stored: its parent is now 202 high, so
        // it fits only down to a container 53 levels deep.
        { "var a = {}; var b = {}; a.b = b; var m = b; for (i = 0; i < 200; i++) { var k = {}; m.x = k; m = k; }"
          " var r = {}; var c = r; for (j = 0; j < 1000; j++) { c.x = a; var n = {}; c.y = n; c = n; }", "j", 54 },
        // The same through an array that holds the child.
        { "var a = []; var b = [0]; a[0] = b; var m = b; for (i = 0; i < 200; i++) { var k = [i]; m[0] = k; m = k; }"
          " var r = {}; var c = r; for (j = 0; j < 1000; j++) { c.x = a; var n = {}; c.y = n; c = n; }", "j", 54 },
        // The deep child taken out again: its parent is one level high once more.
        { "var a = {}; var b = {}; a.b = b; var m = b; for (i = 0; i < 200; i++) { var k = {}; m.x = k; m = k; }"
          " a.b = 0; var r = {}; var c = r; for (j = 0; j < 1000; j++) { c.x = a; var n = {}; c.y = n; c = n; }", "j", 255 },
        // A child replaced by a shallow one in an array.
        { "var a = [0]; var b = {}; a[0] = b; var m = b; for (i = 0; i < 200; i++) { var k = {}; m.x = k; m = k; }"
          " a[0] = {}; var r = {}; var c = r; for (j = 0; j < 1000; j++) { c.x = a; var n = {}; c.y = n; c = n; }", "j", 254 },
        // Values of every kind inside the stored container: only containers (a function is
        // one: it holds what it captured) add to its height.
        { "var a = { i: 1, d: 0.5, s: 'x', b: true, u: undefined, big: 1099511627776 };"
          " var r = {}; var c = r; for (j = 0; j < 1000; j++) { c.x = a; var n = {}; c.y = n; c = n; }", "j", 255 },
        { "var a = { i: 1, d: 0.5, s: 'x', b: true, u: undefined, f: function() { return 1; } };"
          " var r = {}; var c = r; for (j = 0; j < 1000; j++) { c.x = a; var n = {}; c.y = n; c = n; }", "j", 254 },
        { "var a = [1, 0.5, 'x', true, undefined, 1099511627776, []];"
          " var r = {}; var c = r; for (j = 0; j < 1000; j++) { c.x = a; var n = {}; c.y = n; c = n; }", "j", 254 },
        // A wide value stored deep while records of containers the script let go of are
        // being dropped: every container in it sits deeper now (203 for each `x`).
        { "var j = {}; for (i = 0; i < 3000; i++) { var h = {}; h.x = [i]; j.h = h; }"
          " var t = []; for (i = 0; i < 500; i++) { t[i] = { x: {} }; }"
          " var r = {}; var c = r; for (i = 0; i < 200; i++) { var n = {}; c.y = n; c = n; } c.t = t;"
          " var m = t[377].x; for (k = 0; k < 1000; k++) { var q = {}; m.y = q; m = q; }", "k", 52 },
        // Linked both ways through an array and an object, again and again: no depth grows.
        { "var a = {}; var l = []; for (j = 0; j < 1000; j++) { l[0] = a; a.l = l; a.n = [j]; }", "j", -1 },
        // A deep chain written over and let go of: the containers made afterwards (which may
        // take the memory of the freed ones) start from their own depth.
        { "var r = {}; var c = r; for (i = 0; i < 250; i++) { var n = {}; c.x = n; c = n; }"
          " c = 0; n = 0; r.x = 0; var q = {}; var m = q; for (j = 0; j < 1000; j++) { var k = {}; m.x = k; m = k; }", "j", 255 },
        { "var r = [0]; var c = r; for (i = 0; i < 250; i++) { var n = [i]; c[0] = n; c = n; }"
          " c = 0; n = 0; r[0] = 0; var q = [0]; var m = q; for (j = 0; j < 1000; j++) { var k = [j]; m[0] = k; m = k; }", "j", 255 },
        // A container that once sat deep and whose parents are gone keeps its depth.
        { "var r = {}; var c = r; for (i = 0; i < 250; i++) { var n = {}; c.x = n; c = n; }"
          " r = 0; var m = c; for (j = 0; j < 1000; j++) { var k = {}; m.x = k; m = k; }", "j", 5 },
    };

    for (const auto& c : cases)
    {
        if (c.refusedAt < 0)
        {
            run (c.script);
            continue;
        }

        const auto e = errorOf (c.script);
        EXPECT_EQ (e.message, "Cannot store a value nested deeper than 256 levels") << c.script;
        EXPECT_EQ ((int) get (c.counter), c.refusedAt) << c.script;
    }
}

namespace
{
    /** A native object that notes when it is freed. */
    struct FreedFlagObject : public juce::DynamicObject
    {
        explicit FreedFlagObject (bool& f) : freed (f) {}
        ~FreedFlagObject() override   { freed = true; }

        bool& freed;
    };

    /** Runs a script in an engine of its own, with `probe` set to an object that notes when it
        is freed; then runs `after` on the engine while it still lives.
    */
    template <typename After>
    void runWithProbe (const char* script, bool& freed, After&& after)
    {
        KobuJavascriptEngine local;
        local.getRootObject()->setProperty ("probe", juce::var (new FreedFlagObject (freed)));

        try
        {
            local.getRootObject()->runScriptText (script);
        }
        catch (const KobuJavascriptEngine::RootObject::Error& e)
        {
            ADD_FAILURE() << e.toString() << "\nin: " << script;
        }

        after (local);
    }
}

TEST_F (ScriptTest, StoredContainersAreFreedOnceNothingHoldsThem)
{
    // `probe` is stored into script containers and then let go by everything the script
    // can reach. Held only by the store checks, it must still be freed: while the script
    // keeps storing (no cycle), or once the cycles are broken (it sits in one).
    struct Case { const char* script; bool freedWhileRunning; };

    const Case cases[] = {
        { "var o = {}; o.p = probe; probe = 0; o = 0;"
          " for (i = 0; i < 5000; i++) { var n = { v: i }; var h = {}; h.n = n; }", true },
        { "var o = []; o[0] = [probe]; probe = 0; o = 0;"
          " for (i = 0; i < 5000; i++) { var n = [i]; var h = []; h[0] = n; }", true },
        { "var a = {}; var b = [a]; a.b = b; a.p = probe; probe = 0; a = 0; b = 0;"
          " for (i = 0; i < 5000; i++) { var n = { v: i }; var h = {}; h.n = n; }", false },
        { "var a = {}; var b = {}; b.a = a; a.b = b; b.p = probe; probe = 0; a = 0; b = 0;", false },
    };

    for (const auto& c : cases)
    {
        bool freed = false;
        runWithProbe (c.script, freed, [&] (KobuJavascriptEngine& local)
        {
            EXPECT_EQ (freed, c.freedWhileRunning) << c.script;
            local.getRootObject()->breakReferenceCycles();
            EXPECT_TRUE (freed) << c.script;
        });
    }
}

TEST_F (ScriptTest, ContainersWrittenOverAreFreedAtOnce)
{
    // `probe` is stored, let go of by its variable, and then written over with no store
    // after it: where nothing else holds it, the store that wrote over it (or over the one
    // container that held it) frees it, as it would without the store checks.
    struct Case { const char* script; bool freedAtOnce; };

    const Case cases[] = {
        { "var o = {}; o.p = probe; probe = 0; o.p = 1;", true },
        { "var l = [0]; l[0] = probe; probe = 0; l[0] = 1;", true },
        { "var l = [0]; l[0] = [probe]; probe = 0; l[0] = 1;", true },
        { "var o = {}; o.p = { q: probe }; probe = 0; o.p = 1;", true },
        { "var o = {}; o.p = probe; o.p = probe; probe = 0; o.p = [];", true },
        // Still held: by a variable, by another property, by another array.
        { "var o = {}; o.p = probe; var keep = probe; probe = 0; o.p = 1;", false },
        { "var o = {}; o.p = probe; o.q = probe; probe = 0; o.p = 1;", false },
        { "var l = [0]; var m = [probe]; l[0] = m; probe = 0; var k = [m]; m = 0; l[0] = 1;", false },
        { "var l = [0]; l[0] = [probe, probe]; probe = 0; l[0] = 1;", false },
        // Inside an object that a literal made (which keeps its depth record itself): one
        // level down and held by nothing else, or further down or still held.
        { "var l = [0]; l[0] = { q: probe, r: 2 }; probe = 0; l[0] = 1;", true },
        { "var o = {}; o.p = { a: 1, q: [probe] }; probe = 0; o.p = 1;", false },
        { "var o = {}; o.p = { q: probe }; var keep = o.p; probe = 0; o.p = 1;", false },
        { "var o = {}; o.p = { q: probe, s: probe }; probe = 0; o.p = 1;", false },
        { "var o = {}; var inner = { q: probe }; o.p = { i: inner }; probe = 0; inner = 0; o.p = 1;", false },
    };

    for (const auto& c : cases)
    {
        bool freed = false;
        runWithProbe (c.script, freed, [&] (KobuJavascriptEngine&) { EXPECT_EQ (freed, c.freedAtOnce) << c.script; });

        // Whatever held it, the engine lets go of it when it ends.
        EXPECT_TRUE (freed) << c.script;
    }
}

TEST_F (ScriptTest, StoresKeepAnEqualPlainValueAndNameEveryNewContainer)
{
    // A store writes over the value in place: an equal value of the same type leaves the old
    // one there, but a new array is stored even over an array of equal elements (keeping the
    // old one would make later changes of either show in both).
    struct Case { const char* script; int result; };

    const Case cases[] = {
        { "var x = [1]; var o = { a: x }; o.a = [1]; x.push(2); var n = o.a.length;", 1 },
        { "var x = [1]; var o = { a: x }; o['a'] = [1]; x.push(2); var n = o.a.length;", 1 },
        { "var l = []; for (var i = 0; i < 2; i++) { var k = [0]; l.push(k); } l[0][0] = 5; var n = l[1][0];", 0 },
        { "var l = []; for (var i = 0; i < 2; i++) { Globals.k = [0]; l.push(Globals.k); } l[0][0] = 5; var n = l[1][0];", 0 },
        { "var x = [1]; var o = { a: x }; o.a = x; x.push(2); var n = o.a.length;", 2 },
        { "var x = [1]; var o = { a: x }; o.a = [3]; x.push(2); var n = o.a.length;", 1 },
        { "var x = { v: 1 }; var o = { a: x }; o.a = { v: 1 }; x.v = 5; var n = o.a.v;", 1 },
        { "var o = { a: 1 }; o.a = 2; var n = o.a;", 2 },
        { "var o = {}; o.a = 3; o.b = 4; var n = o.a * 10 + o.b;", 34 },
    };

    for (const auto& c : cases)
    {
        run (c.script);
        EXPECT_EQ ((int) get ("n"), c.result) << c.script;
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

namespace kobu::test
{

TEST_F (ScriptTest, MembersStoredThroughEveryKindOfNameAreCheckedAndKept)
{
    // A member store into a plain object named by a variable, a register, a parameter or a
    // local: the value is stored into the object the name holds, a store that closes a cycle
    // is kept for breaking, and the nesting limit holds.
    struct Case { const char* script; int result; bool emptiedByBreaking; };

    const Case cases[] = {
        { "var a = {}; a.v = 4; a.self = a; var n = a.v; var c = a;", 4, true },
        { "reg ra = {}; ra.v = 5; ra.self = ra; var n = ra.v; var c = ra;", 5, true },
        { "function f1(p) { p.v = 6; p.self = p; return p.v; } var c = {}; var n = f1(c);", 6, true },
        { "inline function f2(p) { p.v = 7; return p.v; } var c = {}; var n = f2(c);", 7, false },
        { "inline function f3() { local q = {}; q.v = 8; q.self = q; return q; } var c = f3(); var n = c.v;", 8, true },
        { "var a = {}; var b = { w: 1 }; b.a = a; a.b = b; var c = a; var n = c.b.w;", 1, true },
        { "var a = { v: 1 }; a.v = [2]; a.v = [3]; var c = a; var n = c.v[0];", 3, false },
    };

    for (const auto& c : cases)
    {
        run (c.script);
        EXPECT_EQ ((int) get ("n"), c.result) << c.script;

        const auto container = get ("c");
        root()->breakReferenceCycles();
        EXPECT_EQ (container.getDynamicObject()->getProperties().size() == 0, c.emptiedByBreaking) << c.script;
    }

    // The limit still holds for a chain built downwards through a register.
    const auto e = errorOf ("reg rc = {}; var r = rc; for (i = 0; i < 1000; i++) { var n = { v: i }; rc.next = n; rc = n; }");
    EXPECT_EQ (e.message, "Cannot store a value nested deeper than 256 levels");
    EXPECT_EQ ((int) get ("i"), 255);
}

} // namespace kobu::test

namespace kobu::test
{

TEST_F (ScriptTest, EachEngineAndEachRoundOfChecksKeepsItsOwnDepths)
{
    // A chain 200 levels deep is built in one engine; its innermost container `c` is then
    // grown downwards by a chain of new containers, in the same engine, in another engine, or
    // in the same engine after it forgot its records (breaking the cycles starts a new round).
    // Only the engine and round that put `c` 200 levels down may count that: the others see
    // a container stored nowhere. Objects made by literals keep their depth in themselves,
    // arrays in the table; both must give the same answers.
    enum class Where { sameEngine, otherEngine, sameEngineNextRound };

    struct Case { const char* build; const char* grow; Where where; int refusedAt; };

    const char* objects = "var r = {}; var c = r; for (i = 0; i < 200; i++) { var n = { v: i }; c.x = n; c = n; }";
    const char* arrays = "var r = [0]; var c = r; for (i = 0; i < 200; i++) { var n = [i]; c[0] = n; c = n; }";
    const char* growObjects = "var m = c; for (j = 0; j < 1000; j++) { var k = { w: j }; m[0] = k; m = k; }";
    const char* growArrays = "var m = c; for (j = 0; j < 1000; j++) { var k = [j]; m[0] = k; m = k; }";

    const Case cases[] = {
        { objects, growObjects, Where::sameEngine, 55 },
        { objects, growObjects, Where::otherEngine, 255 },
        { objects, growObjects, Where::sameEngineNextRound, 255 },
        { arrays, growArrays, Where::sameEngine, 55 },
        { arrays, growArrays, Where::otherEngine, 255 },
        { arrays, growArrays, Where::sameEngineNextRound, 255 },
        { objects, growArrays, Where::otherEngine, 255 },
        { arrays, growObjects, Where::sameEngine, 55 },
    };

    // Runs the growing script, which must end with the nesting error; the pass it stopped at.
    const auto refusedAt = [] (RootObject& root, const char* script)
    {
        try
        {
            root.runScriptText (script);
            ADD_FAILURE() << "no error from: " << script;
        }
        catch (const RootObject::Error& e)
        {
            EXPECT_EQ (e.message, "Cannot store a value nested deeper than 256 levels") << script;
        }

        return (int) root.getProperty ("j");
    };

    for (const auto& c : cases)
    {
        KobuJavascriptEngine built, other;
        built.getRootObject()->runScriptText (c.build);

        if (c.where == Where::sameEngineNextRound)
            built.getRootObject()->breakReferenceCycles();

        auto& target = *(c.where == Where::otherEngine ? other : built).getRootObject();
        target.setProperty ("c", built.getRootObject()->getProperty ("c"));
        EXPECT_EQ (refusedAt (target, c.grow), c.refusedAt) << c.build << " / " << c.grow;

        // The engine that built the chain still counts how deep `c` sits.
        if (c.where == Where::otherEngine)
        {
            EXPECT_EQ (refusedAt (*built.getRootObject(), c.grow), 55) << c.build << " / " << c.grow;
        }
    }
}

} // namespace kobu::test

namespace kobu::test
{

TEST_F (ScriptTest, StoresGoIntoTheContainerNamedBeforeTheIndexAndLeaveTheirSourceInPlace)
{
    // A store into an element or member takes the container first, then the index, then
    // stores: an index that names another container on the way does not move the store. A
    // statement that stores a value read from elsewhere leaves that value where it was, and
    // an assignment used as a value yields what it stored.
    struct Case { const char* script; const char* result; };

    const Case cases[] = {
        { "var a = [0]; var b = [0]; var l = a; function f() { l = b; return 0; } l[f()] = 5; var n = a[0] * 10 + b[0];", "50" },
        { "var a = {}; var b = {}; var l = a; function f() { l = b; return 'k'; } l[f()] = 5; var n = a.k + (b.k ? 100 : 0);", "5" },
        { "var l = [0, 0]; var i = 3; l[i % 2] = 7; var n = l[0] * 10 + l[1];", "7" },
        { "var l = [5, 6]; l[l[0] - 5] = 9; var n = l[0] * 10 + l[1];", "96" },
        { "var l = [1]; l[l.length] = 4; var n = l.length * 10 + l[1];", "24" },
        { "var o = { k: 'x' }; o[o.k] = 3; var n = o.x;", "3" },
        { "var o = { b: [1] }; o.a = o.b; o.b.push(2); var n = o.a.length + ' ' + o.b.length;", "2 2" },
        { "var l = [[1], 0]; l[1] = l[0]; l[0].push(2); var n = l[1].length;", "2" },
        { "var o = {}; var x = (o.a = [1]); x.push(2); var n = o.a.length;", "2" },
        { "var l = [0]; var k = [3]; l[0] = k; k = 0; var n = l[0][0];", "3" },
        { "var l = [[1]]; var keep = l[0]; l[0] = 2; var n = keep[0] + l[0];", "3" },
    };

    for (const auto& c : cases)
    {
        run (c.script);
        EXPECT_EQ (get ("n").toString(), juce::String (c.result)) << c.script;
    }
}

} // namespace kobu::test

namespace kobu::test
{

TEST_F (ScriptTest, ObjectsStoredInsideLiteralsAndArraysSitAsDeepAsTheirPlace)
{
    // An object of a literal with only plain values inside, stored on its own or inside an
    // array, whatever holds the place and however many objects the array holds: a chain is
    // then built downwards from `m` (one level per pass), which stops where `m`'s depth says.
    // At depth 0 the chain stops at 255, one level deeper at 254, and so on; `m` taken from a
    // store that was refused (none here) or recorded too shallow would go further.
    struct Case { const char* place; int refusedAt; };

    const Case cases[] = {
        { "var m = { v: 1 };", 255 },
        { "var m = { v: 1 }; var l = [m];", 254 },
        { "var m = { v: 1 }; var l = [1, 'x', m, true];", 254 },
        { "var m = { v: 1 }; var o = { a: 1, m: m };", 254 },
        { "var m = { v: 1 }; var l = [[m]];", 253 },
        { "var m = { v: 1 }; var r = {}; r.a = m;", 254 },
        { "var m = { v: 1 }; var r = []; r[0] = m;", 254 },
        { "var m = { v: 1 }; var r = {}; r.a = [m, { w: 2 }];", 253 },
        { "var m = { v: 1 }; var r = []; r[3] = [m, 2, m];", 253 },
        // More objects than the quick check keeps at hand: each of them, the last too.
        { "var m = { v: 1 }; var r = {}; r.a = [{}, {}, {}, {}, {}, {}, {}, {}, {}, m];", 253 },
        { "var m = { v: 1 }; var r = {}; r.a = [m, {}, {}, {}, {}, {}, {}, {}, {}, {}];", 253 },
        // An array inside, or an object that holds one: measured to its full height.
        { "var m = { v: 1 }; var r = {}; r.a = [m, [1]];", 253 },
        { "var m = { v: 1 }; var r = {}; r.a = [{ q: [m] }];", 251 },
        // Stored deep: below a chain of 100 objects, or of 100 arrays.
        { "var r = {}; var c = r; for (i = 0; i < 100; i++) { var n = { v: i }; c.x = n; c = n; }"
          " var m = { v: 1 }; c.a = [m];", 153 },
        { "var r = [0]; var c = r; for (i = 0; i < 100; i++) { var n = [i]; c[0] = n; c = n; }"
          " var m = { v: 1 }; c[0] = [m];", 153 },
        { "var r = [0]; var c = r; for (i = 0; i < 100; i++) { var n = [i]; c[0] = n; c = n; }"
          " var m = { v: 1 }; c[0] = m;", 154 },
        // An object that is raised again by a shallower place keeps the deeper one.
        { "var m = { v: 1 }; var r = {}; r.a = [[m]]; r.b = m; var l = [m];", 252 },
    };

    for (const auto& c : cases)
    {
        const auto script = juce::String (c.place)
                          + " var k = m; for (j = 0; j < 1000; j++) { var n = { w: j }; k.x = n; k = n; }";
        const auto e = errorOf (script);
        EXPECT_EQ (e.message, "Cannot store a value nested deeper than 256 levels") << c.place;
        EXPECT_EQ ((int) get ("j"), c.refusedAt) << c.place;
    }
}

TEST_F (ScriptTest, ArraysOfObjectsStoredIntoTheContainerTheyHoldCloseACycle)
{
    // An array whose objects include the container it is stored into leads back to it: the
    // store is kept for breaking, whichever way the array reaches the container.
    struct Case { const char* script; bool emptied; };

    const Case cases[] = {
        { "var a = {}; a.l = [a];", true },
        { "var a = {}; a.l = [1, {}, a];", true },
        { "var a = {}; a['l'] = [{ v: 1 }, a];", true },
        { "var a = {}; var l = [a]; a.l = l;", true },
        { "var a = {}; a.l = [{ v: 1 }, {}];", false },
        { "var a = {}; var b = {}; a.l = [b, b];", false },
    };

    for (const auto& c : cases)
    {
        run (c.script);
        const auto container = get ("a");
        root()->breakReferenceCycles();
        EXPECT_EQ (container.getDynamicObject()->getProperties().size() == 0, c.emptied) << c.script;
    }
}

} // namespace kobu::test
