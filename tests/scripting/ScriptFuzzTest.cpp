// The script fuzz target run over a corpus of damaged scripts: random bytes, valid scripts with
// random mutations, deep nesting, unterminated strings and comments, huge numbers. Each must
// end in a value or a script error, without a crash or a hang (and, in the sanitizer builds,
// without a memory error).

#include "scripting/engine/KobuJavascriptEngine.h"

#include "fuzz/ScriptMutation.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>

namespace kobu::fuzz
{
// Declared by hand, so the namespace and parameter types must match the definition, or the test
// does not link. The tests expect 0 for a script that fails as well as for one that succeeds.
int runScriptInput (const std::uint8_t* data, std::size_t size);
}

namespace kobu::test
{

namespace
{
    // The pointer belongs to text, which outlives the call. The byte count leaves out the
    // terminating zero.
    int run (const juce::String& text)
    {
        return fuzz::runScriptInput (reinterpret_cast<const std::uint8_t*> (text.toRawUTF8()), text.getNumBytesAsUTF8());
    }

    // Passes the bytes on as they are, without a juce::String in between, so zero bytes and
    // ill-formed UTF-8 reach the target. An empty block gives size 0.
    int runBytes (const juce::MemoryBlock& bytes)
    {
        return fuzz::runScriptInput (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
    }

    // Starting points for the mutations, each using several parts of the language so that damage
    // lands in different parsing and evaluation paths. A new language feature needs a seed here to
    // be reached by the mutation test.
    const char* const seeds[] = {
        "var r = \"\"; switch (2) { case 1: r += \"a\"; case 2: r += \"b\"; default: r += \"d\"; }",
        "var s = 0; for (x in [4, 5, 6]) s += x; var a = [1,2,3]; a[5] = 9;",
        "function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); } var r = fib(10);",
        "var o = { a: 1, b: [1, 2, { c: 3 }] }; for (k in o) { o[k] = typeof o[k]; }",
        "var f = (a, b) => a + b; var g = x => { return x * 2; }; var r = f(1, g(2));",
        "var i = 0; do { i++; if (i < 3) continue; } while (false); while (i < 10) { i += 1; if (i == 8) break; }",
        "var x = 0x1F + 017 + 1e3 + .5 + 12. - 1 << 2 >> 1 >>> 1 & 3 | 4 ^ 5; x %= 3; x = !x; x = -x;",
        "/** doc */ var s = 'a\\tb\\u0041' + \"c\"; var t = s.length; // comment\n/* block */",
        "var a = []; for (var i = 0; i < 10; ++i) { a[i] = i * i; } var b = a[3] === 9 ? 1 : 0;",
        "var x = 1; function f(a) { x += a; } { .set(x, 5); .call(f, 2); .count(\"c\"); .dump(x, 1); .noop(1)); x = x * 2; }",
        "var y = 0; { .if (y == 0): set(y, 2); .defer(\"*.a\"); .trace(\"t\"); .lock(1); .profile(\"p\"); y++; } { .bypass(1, y); }",
    };
}

TEST (ScriptFuzzTest, HostileTextsEndInAValueOrAScriptError)
{
    // Groups of texts, each aimed at something that could run away. The repeated brackets nest
    // 50000 levels and more, which a recursive parser has to cut off before the C++ stack ends.
    // "while (true) {}" and the doubly recursive f() have to be stopped from outside the script.
    // The loops of a million steps build chains of arrays or objects, where freeing one link can
    // free the next from within. The short pieces stop in the middle of a construct, so the parser
    // meets the end of the text at many points.
    const juce::String texts[] = {
        juce::String::repeatedString ("(", 100000),
        juce::String::repeatedString ("{", 100000),
        juce::String::repeatedString ("[", 100000),
        juce::String::repeatedString ("function(){", 50000),
        "var s = \"unterminated",
        "var s = 'unterminated\\",
        "var s = \"\\u12",
        "/* unterminated",
        "var x = 123456789012345678901234567890123456789012345678901234567890;",
        "var x = 1e999999999; var y = 1e-999999999; var z = 0x" + juce::String::repeatedString ("F", 100) + ";",
        "var x = 0" + juce::String::repeatedString ("7", 1000) + ";",
        "while (true) {}",
        "function f() { f(); f(); } f();",
        "var a = []; a[1e8] = 1; a[-1] = 2; a[1048575] = 1;",
        "var o = {}; o.prototype = o; o.missing();",
        "var a = []; for (i = 0; i < 1000000; i++) a = [a];",
        "var a = []; var l = a; for (i = 0; i < 1000000; i++) { var n = []; l[0] = n; l = n; }",
        "var a = {}; var l = a; for (i = 0; i < 1000000; i++) { var n = {}; l.x = n; l = n; }",
        "var a = {}; var l = a; for (i = 0; i < 1000000; i++) { var n = {}; n.p = l; l.c = n; n.p = 0; l = n; }",
        "var o = {}; o.r = this; var a = [this, o]; o.a = a; function f() { return this; } o.f = f(); a[2] = f;",
        "var a = []; a[0] = a; var o = { a: a }; a[1] = o; o.f = function [o, a] () { return o; };",
        "var x = 1.5 & 1; x = \"a\" - 1; x = [1] / 2;",
        "", " ", ";", "}", "{", ")", "]", ".", "=>", "a =>", "() =>", "(,) => 1",
        "for (x in", "for (;;", "switch (1) { case", "switch (1) { default", "function", "function f(", "var", "var x =",
        ".", ". lock(", "{ .", "{ .if (", "{ .if (1)", "{ .set(", "{ .defer(\"*", "{ .noop(((", "{ .call(f,", "{ .dump(,,) }",
        "{ .lock(1e300); }", "{ .lock(-2147483649); }", "{ .defer(\"" + juce::String::repeatedString ("a.", 1000) + "\"); }",
        "function f() { { .set(x, f()); } } var x = 0; f();",
    };

    // A crash ends the whole test program, so this comparison is only reached by inputs that came
    // back. The message is cut to 60 characters because some texts are 100000 long.
    for (const auto& text : texts)
        EXPECT_EQ (run (text), 0) << text.substring (0, 60);
}

// Doubling makes short scripts dangerous: 32 times a.concat(a) would give 2^32 elements, and 40
// times s += s a text of 2^40 characters. Several rows work right around 2^20 = 1048576: 20
// doublings reach exactly that many elements, pop() leaves 1048575, and push(2, 3) then asks for
// 1048577. The nested [s, s] rows are small to build, but written out as text they hold 2^40 ones.
TEST (ScriptFuzzTest, ValuesGrowingWithoutEndEndInAValueOrAScriptError)
{
    // Arrays and texts that a script grows without end stop at their limits (ScriptLimitsTest
    // checks the errors) before they take the memory; loops that would take long end with
    // the step budget.
    const char* texts[] = {
        "var a=[1]; for (i=0;i<32;i++) a.concat(a);",
        "var a = []; for (i = 0; i < 2000000; i++) a.push(i);",
        "var a = []; for (i = 0; i < 2000000; i++) a.insert(-1, i);",
        "var a = [1]; for (i = 0; i < 20; i++) a.concat(a); a.pop(); a.push(2, 3);",
        "var a = [1]; for (i = 0; i < 20; i++) a.concat(a); a.pop(); a.insert(0, 2, 3);",
        "var a = [1]; for (i = 0; i < 20; i++) a.concat(a); a.pushIfNotAlreadyThere(1, 2); var m = a.map(function(x) { return x; });",
        "var a = [1]; a.reserve(1048577);",
        "var a = [1]; a[1048576] = 2;",
        "var s = 'a'; for (i = 0; i < 40; i++) s += s;",
        "var s = 'a'; for (i = 0; i < 31; i++) s = s + s; var n = s.length;",
        "var s = 'a'; for (i = 0; i < 40; i++) s = s.concat(s, s);",
        "var s = 'a'; for (i = 0; i < 40; i++) s = [s, s].join('');",
        "var s = 'ab'; var a = [s, s]; for (i = 0; i < 40; i++) { s = a.join(s); a = [s, s]; }",
        "var s = 'ab'; for (i = 0; i < 40; i++) s = s.replace('b', s);",
        "var s = 'x'; for (i = 0; i < 21; i++) s += s; var p = s.split('');",
        "var s = 'Ab'; for (i = 0; i < 21; i++) s += s; var w = s.splitCamelCase();",
        "var s = '0,'; for (i = 0; i < 21; i++) s += s; var v = ('[' + s + '0]').parseAsJSON();",
        "var s = [1]; for (j = 0; j < 40; j++) s = [s, s]; var t = trace(s);",
        "var s = [1]; for (j = 0; j < 40; j++) s = [s, s]; var t = JSON.stringify({ a: s });",
        "var s = 'a'; for (i = 0; i < 24; i++) s += s; var t = trace([s, s, s]);",
    };

    for (auto* text : texts)
        EXPECT_EQ (run (text), 0) << text;
}

TEST (ScriptFuzzTest, ReferenceCyclesAreFreedWhenTheEngineEnds)
{
    // Each script puts the object m into a reference cycle. The host holds m too; once the
    // engine has ended, the host's reference must be the only one left, or the cycle leaked.
    const char* scripts[] = {
        "var m = {}; m.self = m;",
        "var m = {}; m.prototype = m; m.missing();",
        "var m = {}; var o = { m: m }; m.o = o;",
        "var m = {}; var p = {}; p.prototype = m; m.prototype = p;",
        "var m = {}; m[\"list\"] = [m];",
        "var m = {}; var a = [m]; a[1] = a;",
        "var m = {}; var a = [m]; var b = [a]; a[1] = b;",
        "var m = {}; var o = { a: [{ b: [m] }] }; m.back = o;",
        "var m = {}; m.f = function [m] () { return m; };",
        "var m = {}; function f() { return 1; } f.m = m; m.f = f;",
        // The inner function captures the outer one, whose text holds the inner one.
        "var m = {}; function outer() { return function [outer, m] () { return m; }; } var g = outer();",
        // A cycle made, then broken again by the script, and one made in a failing script.
        "var m = {}; m.self = m; m.self = 0;",
        "var m = {}; m.self = m; m.missing();",
    };

    for (auto* script : scripts)
    {
        // Declared outside the inner block, so that it outlives the engine.
        juce::var m;

        {
            KobuJavascriptEngine engine;
            // The result is not checked, because the row with m.missing() is meant to fail and its
            // cycle has to be freed all the same.
            engine.execute (script);
            // Fetched while the engine still exists; at the end of this block the engine is
            // destroyed and has to break the cycles.
            m = engine.evaluate ("m");
        }

        // A plain pointer adds no reference, so the count of 1 below is the one held by the host's
        // m.
        auto* o = m.getDynamicObject();
        // Null here means that the script did not get as far as defining m, and the count below
        // could not be read.
        ASSERT_NE (o, nullptr) << script;
        EXPECT_EQ (o->getReferenceCount(), 1) << script;
    }
}

TEST (ScriptFuzzTest, MutatedScriptsEndInAValueOrAScriptError)
{
    // A fixed seed repeats the same mutations in each run, so a failure can be reproduced. The
    // generator is shared by the whole loop: adding a seed text or changing the 300 alters the
    // mutations that come after it.
    juce::Random random (0x5c41f7);

    for (auto* seed : seeds)
    {
        const juce::MemoryBlock original (seed, std::strlen (seed));
        // The unchanged text goes first, so a failure here is not due to a mutation.
        EXPECT_EQ (runBytes (original), 0) << seed;

        for (int mutation = 0; mutation < 300; ++mutation)
        {
            // Starts again from the original each time, so damage does not pile up over the 300
            // rounds and the bytes stay close to a real script.
            juce::MemoryBlock bytes (original);
            mutateScriptBytes (random, bytes, "((((]]]]{{{{}}}}\"\"''/*//\n1e99999x");

            EXPECT_EQ (runBytes (bytes), 0);
        }
    }
}

TEST (ScriptFuzzTest, RandomBytesEndInAValueOrAScriptError)
{
    juce::Random random (0x77a1);

    for (int i = 0; i < 500; ++i)
    {
        // The length runs from 0 to 199, so the empty input can occur. The block's contents are
        // not set until the loop below has filled it.
        juce::MemoryBlock bytes ((size_t) random.nextInt (200));

        // nextInt (256) gives 0 to 255, so zero bytes and bytes that are not UTF-8 are among them.
        for (size_t b = 0; b < bytes.getSize(); ++b)
            bytes[b] = (char) random.nextInt (256);

        EXPECT_EQ (runBytes (bytes), 0);
    }
}

} // namespace kobu::test
