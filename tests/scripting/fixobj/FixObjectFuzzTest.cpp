// The fixed-layout record fuzz target run over a corpus: prototypes of every shape, records,
// arrays and stacks used with indexes and values of the wrong kind, copies between layouts,
// and mutations of valid scripts. Each must end in a value or a script error, without a crash
// or a hang (and, in the sanitizer builds, without a memory error or a leak).

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>

namespace kobu::fuzz
{
// Runs record scripts through the fixed-layout record entry point and expects 0 from each call.
// Hand-written hostile scripts go in as text, while the seeds go in first unchanged and then 200
// times each after mutateRecordScript() has damaged a copy. A fixed random seed makes the whole
// sequence repeatable.
int runFixObjectInput (const std::uint8_t* data, std::size_t size);
}

namespace kobu::test
{

namespace
{
    // Passes the length without the terminating zero; the pointer stays valid because the string
    // outlives the call.
    int runFixObjectText (const juce::String& text)
    {
        return fuzz::runFixObjectInput (reinterpret_cast<const std::uint8_t*> (text.toRawUTF8()), text.getNumBytesAsUTF8());
    }

    // The seeds already step over limits before any mutation: five inserts into a stack of 3,
    // index 5 and -3 on a member of two elements, and a record stored into an array of another
    // layout.
    const char* const fixObjectSeeds[] = {
        "var f = Engine.createFixObjectFactory({a: 0, b: [0.0, 0.0, 0.0], c: false}); var o = f.create(); o.a = 2.7; o.b[2] = 1; o.c = 0.5;",
        "var f = Engine.createFixObjectFactory({x: 1}); var a = f.createArray(4); var o = f.create(); a[1] = o; a.fill(o); a.clear(); var n = a.length;",
        "var f = Engine.createFixObjectFactory({k: 0, v: 0.0}); var s = f.createStack(3); var o = f.create(); for (i = 0; i < 5; i++) { o.k = i; s.insert(o); } s.clearQuick(); s.clear();",
        "var f = Engine.createFixObjectFactory({m: [1, 2], n: 3}); var o = f.create(); o.m[5] = 1; o.m[-3] = 2; var r = o.m[9]; o.m = [4, 5];",
        "var f = Engine.createFixObjectFactory({a: 1}); var g = Engine.createFixObjectFactory({a: 1, b: [1, 2, 3, 4]}); var a = f.createArray(2); a[0] = g.create(); var s = g.createStack(2); s.insert(f.create());",
        "var f = Engine.createFixObjectFactory({a: 1}); var a = f.createArray(2); var x = a[0]; var i = a.indexOf(x); var c = a.contains(f.create()); var t = f.prototype.a;",
    };

    // Applies one to four random edits in place: overwrite a byte, overwrite with a syntax
    // character, cut out a piece or insert one. The block can shrink to nothing.
    void mutateRecordScript (juce::MemoryBlock& bytes, juce::Random& random)
    {
        const auto numChanges = 1 + random.nextInt (4);

        // A removal can empty the block, for example up to 8 bytes cut from the start of a 5-byte
        // script. The size check then ends the loop, since nextInt() needs a range above zero.
        for (int c = 0; c < numChanges && bytes.getSize() > 0; ++c)
        {
            // Fetched again in each round because an insertion or removal can move the block's
            // memory.
            auto* data = static_cast<char*> (bytes.getData());
            const auto pos = random.nextInt ((int) bytes.getSize());

            switch (random.nextInt (4))
            {
                case 0:  data[pos] = (char) random.nextInt (256); break;
                // The literal has 30 characters, so indexes 0 to 29 reach each of them and never
                // the terminator. Change the number together with the text.
                case 1:  data[pos] = "(){}[];,.=+-*/<>!'\"0123456789e"[random.nextInt (30)]; break;
                // Cuts 1 to 8 bytes; removeSection() stops at the end of the block when fewer are
                // left.
                case 2:  bytes.removeSection ((size_t) pos, 1 + (size_t) random.nextInt (8)); break;
                default:
                {
                    static const char pieces[] = "[[1e9]][-1]1e300.0, -7[0.5]true\"s\"{}";
                    // Keeps the read inside the array: the text has 36 characters and sizeof
                    // counts 37, so start is at most 27, and a piece of 8 bytes ends at index 34.
                    const auto start = random.nextInt ((int) sizeof (pieces) - 9);
                    bytes.insert (pieces + start, 1 + (size_t) random.nextInt (8), (size_t) pos);
                    break;
                }
            }
        }
    }
}

TEST (FixObjectFuzzTest, HostilePrototypesAndRecordUsesEndInAValueOrAScriptError)
{
    // The member with the repeated text has 100001 integers, about 400 kB per record at 4 bytes
    // each, so the array of 100 asks for about 40 MB.
    const juce::String texts[] = {
        "var f = Engine.createFixObjectFactory();",
        "var f = Engine.createFixObjectFactory(1, 2);",
        "var f = Engine.createFixObjectFactory(\"text\"); var o = f.create();",
        "var f = Engine.createFixObjectFactory([1, 2, 3]); var a = f.createArray(3);",
        "var f = Engine.createFixObjectFactory({a: [[[[[[1]]]]]]}); var o = f.create(); o.a[0] = [1]; var j = o.a;",
        "var f = Engine.createFixObjectFactory({a: [[1, 2], [3]]}); var o = f.create(); o.a[1] = 3;",
        "var f = Engine.createFixObjectFactory({a: [" + juce::String::repeatedString ("1, ", 100000) + "1]}); var a = f.createArray(100);",
        "var f = Engine.createFixObjectFactory({a: 1}); var a = f.createArray(-5);",
        "var f = Engine.createFixObjectFactory({a: 1}); var a = f.createArray(1e300);",
        "var f = Engine.createFixObjectFactory({a: 1}); var a = f.createArray(0 / 0);",
        "var f = Engine.createFixObjectFactory({a: 1}); var a = f.createStack(\"many\");",
        "var f = Engine.createFixObjectFactory({a: 1}); var a = f.createArray(100000000);",
        "var f = Engine.createFixObjectFactory({a: 1}); var a = f.createArray(0); a[0] = f.create(); var x = a[0]; a.fill(f.create()); a.clear();",
        "var f = Engine.createFixObjectFactory({a: 1}); var a = f.createStack(1); a.insert(f.create()); a.insert(f.create()); var x = a[1];",
        "var f = Engine.createFixObjectFactory({a: 1}); var o = f.create(); o.a = 1e300; o.a = -1e300; o.a = 0 / 0; o.a = \"12\"; o.a = {}; o.a = [];",
        "var f = Engine.createFixObjectFactory({a: 1.0}); var o = f.create(); o.a = 1e300; var j = o.a;",
        "var f = Engine.createFixObjectFactory({a: 1}); var o = f.create(); var x = o.b;",
        "var f = Engine.createFixObjectFactory({a: 1}); var o = f.create(); o.b = 1;",
        "var f = Engine.createFixObjectFactory({a: [1, 2]}); var o = f.create(); var m = o.a; m.x = 4; var y = m[2147483647]; m[-2147483648] = 1;",
        "var f = Engine.createFixObjectFactory({a: [1, 2]}); var a = f.createArray(2); a[1e300] = f.create(); a[0 / 0] = f.create(); var x = a[-1e300];",
        "var f = Engine.createFixObjectFactory({a: 1}); for (i = 0; i < 100000; i++) f.create();",
        "var f = Engine.createFixObjectFactory({a: 1}); var a = f.createArray(4); a.fill(5); a.fill(a); a[0] = a; a[1] = f;",
        "var g = Engine.createFixObjectFactory({}); var h = Engine.createFixObjectFactory({\"\": 1}); var o = h.create();",
    };

    // Cutting the message to 80 characters keeps that 300000-character prototype out of the log.
    for (const auto& text : texts)
        EXPECT_EQ (runFixObjectText (text), 0) << text.substring (0, 80);
}

TEST (FixObjectFuzzTest, MutatedRecordScriptsEndInAValueOrAScriptError)
{
    juce::Random random (0xf1c5);

    for (auto* seed : fixObjectSeeds)
    {
        // Excludes the terminator, so no edit is spent on it.
        const juce::MemoryBlock original (seed, std::strlen (seed));
        // Running the seed unchanged first tells a broken seed apart from a failure that needs a
        // mutation.
        EXPECT_EQ (fuzz::runFixObjectInput (static_cast<const std::uint8_t*> (original.getData()), original.getSize()), 0) << seed;

        for (int i = 0; i < 200; ++i)
        {
            // A fresh copy keeps each damaged script at most four edits away from its seed.
            juce::MemoryBlock bytes (original);
            mutateRecordScript (bytes, random);
            EXPECT_EQ (fuzz::runFixObjectInput (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize()), 0);
        }
    }
}

} // namespace kobu::test
