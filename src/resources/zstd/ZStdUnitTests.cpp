/*
 * Sends random data through a compressor and back and compares the result with the input.
 * runTest() covers memory blocks, texts and value trees in turn, then gives expand() a shortened
 * frame and plain noise, both of which must fail. The content comes from one random generator, and
 * a single compressor serves the whole run, so its contexts and scratch block are reused across
 * inputs of different sizes.
 */
#include "resources/zstd/ZStdUnitTests.h"

#include "resources/zstd/ZCompressor.h"

namespace zstd
{

ZStdUnitTests::ZStdUnitTests()
    : juce::UnitTest ("Zstd Unit Tests", {})
{
    // Replaces the fixed seed 1 of the member's initialiser: the data differs between runs, so a
    // failure need not recur in the next one.
    random.setSeedRandomly();
}

juce::String ZStdUnitTests::createRandomText (int numCharacters)
{
    juce::String s;

    // Code points are a to z or 0x20 to 0x201F, which mixes UTF-8 sequences of one to three bytes
    // and never yields a zero that would end the text early.
    for (int i = 0; i < numCharacters; ++i)
        s << juce::String::charToString ((juce::juce_wchar) (random.nextBool() ? 'a' + random.nextInt (26) : 0x20 + random.nextInt (0x2000)));

    return s;
}

juce::ValueTree ZStdUnitTests::createRandomTree (int depth)
{
    juce::ValueTree v ("Node" + juce::String (random.nextInt (5)));

    for (int i = random.nextInt (4); --i >= 0;)
        v.setProperty ("p" + juce::String (i), createRandomText (random.nextInt (40)), nullptr);

    // Depth 0 ends the recursion. With at most two children per node, depth 3 gives at most 1 + 2
    // + 4 + 8 = 15 nodes.
    if (depth > 0)
        for (int i = random.nextInt (3); --i >= 0;)
            v.appendChild (createRandomTree (depth - 1), nullptr);

    return v;
}

void ZStdUnitTests::runTest()
{
    ZCompressor<NoDictionaryProvider<void>> compressor;

    beginTest ("Memory blocks");
    {
        blocks.clearQuick();

        for (int i = 0; i < 8; ++i)
        {
            // Adding 1 keeps the size within 1 to 20000, so no block is empty.
            juce::MemoryBlock mb ((size_t) random.nextInt (20000) + 1, true);

            // Half of the blocks are noise, half compress well.
            for (size_t b = 0; b < mb.getSize(); ++b)
                mb[b] = (char) (i % 2 == 0 ? random.nextInt (256) : (int) (b % 7));

            blocks.add (mb);
        }

        for (const auto& mb : blocks)
        {
            juce::MemoryBlock frame, restored;
            expect (compressor.compress (mb, frame).wasOk());
            expect (compressor.expand (frame, restored).wasOk());
            expect (restored == mb, "the block changed");
        }
    }

    beginTest ("Texts");
    {
        texts.clearQuick();

        // At least one character: the empty text compresses to its terminating zero alone,
        // which expands into no text (see ZCompressorBase::fromMemory).
        for (int i = 0; i < 8; ++i)
            texts.add (createRandomText (1 + random.nextInt (2999)));

        for (const auto& text : texts)
        {
            juce::MemoryBlock frame;
            juce::String restored;
            expect (compressor.compress (text, frame).wasOk());
            expect (compressor.expand (frame, restored).wasOk());
            expectEquals (restored, text);
        }
    }

    beginTest ("Value trees");
    {
        for (int i = 0; i < 8; ++i)
        {
            const auto tree = createRandomTree (3);
            juce::MemoryBlock frame;
            juce::ValueTree restored;
            expect (compressor.compress (tree, frame).wasOk());
            expect (compressor.expand (frame, restored).wasOk());
            // Compares types, properties and children; the == operator would ask whether both
            // refer to the same underlying node, which a restored tree never does.
            expect (restored.isEquivalentTo (tree), "the tree changed");
        }
    }

    beginTest ("Damaged frames");
    {
        juce::MemoryBlock frame, restored;
        expect (compressor.compress (juce::String ("some text to compress, some text to compress"), frame).wasOk());

        // The first half may still hold a readable header, but the frame's data ends too early to
        // be expanded.
        juce::MemoryBlock cut (frame.getData(), frame.getSize() / 2);
        expect (compressor.expand (cut, restored).failed());

        juce::MemoryBlock noise (64, true);

        for (size_t b = 0; b < noise.getSize(); ++b)
            noise[b] = (char) random.nextInt (256);

        // A frame starts with a four-byte magic number, which random bytes practically never
        // match.
        expect (compressor.expand (noise, restored).failed());
    }
}

} // namespace zstd
