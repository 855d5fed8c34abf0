// The wavetable fuzz target run over a corpus of damaged inputs: valid banks, wavetable trees
// and cycle stores cut off at every length, with bytes flipped at random, with hostile counts
// and sizes. Each must be refused or read into playable sounds and cycles, never crash (and, in
// the sanitizer builds, never touch memory wrongly).

#include "wavetable/WavetableTestHelpers.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kobu::fuzz
{
int runWavetableInput (const std::uint8_t* data, std::size_t size);
}

namespace kobu::test
{

class WavetableFuzzTest : public ::testing::Test
{
protected:
    int run (std::uint8_t kind, const juce::MemoryBlock& bytes)
    {
        juce::MemoryBlock input (&kind, 1);
        input.append (bytes.getData(), bytes.getSize());
        return fuzz::runWavetableInput (static_cast<const std::uint8_t*> (input.getData()), input.getSize());
    }

    /** Every cut-off length up to the limit, then mutations of random bytes. */
    void runDamaged (std::uint8_t kind, const juce::MemoryBlock& valid, int numMutations)
    {
        const auto step = juce::jmax ((size_t) 1, valid.getSize() / 400);

        for (size_t length = 0; length < valid.getSize(); length += step)
            run (kind, juce::MemoryBlock (valid.getData(), length));

        juce::Random random (77);

        for (int i = 0; i < numMutations; ++i)
        {
            auto damaged = valid;
            auto* b = static_cast<juce::uint8*> (damaged.getData());

            for (int k = 0; k < 1 + i % 4; ++k)
                b[random.nextInt ((int) damaged.getSize())] = (juce::uint8) random.nextInt (256);

            run (kind, damaged);
        }
    }

    static juce::ValueTree makeTree()
    {
        juce::ValueTree tree ("wavetableData");
        tree.appendChild (makeWavetableChild (4, 128, 60, 48, 71), nullptr);
        tree.appendChild (makeWavetableChild (2, 256, 72, 72, 90, true), nullptr);
        return tree;
    }

    static juce::MemoryBlock toBytes (const juce::ValueTree& tree)
    {
        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        return out.getMemoryBlock();
    }
};

TEST_F (WavetableFuzzTest, TheValidInputsReadWhole)
{
    EXPECT_EQ (run (0, makeBank ("Product", { "A", "B" }, { makeTree(), makeTree() })), 4);
    EXPECT_EQ (run (1, toBytes (makeTree())), 2);
    EXPECT_EQ (run (2, makeSawSet (3, 512, 48000.0, 2).createCycleStore()), 3);
}

TEST_F (WavetableFuzzTest, DamagedBanksAreRefusedOrRead)
{
    runDamaged (0, makeBank ("Product", { "A", "B", "C" }, { makeTree(), makeTree(), juce::ValueTree ("empty") }), 600);

    // Hostile header fields: an index end far away or before the header, a long name.
    for (const juce::int64 indexEnd : { (juce::int64) -1, (juce::int64) 0, (juce::int64) 1 << 40, (juce::int64) 11 })
    {
        auto bank = makeBank ("Product", { "A" }, { makeTree() });
        std::memcpy (bank.getData(), &indexEnd, 8);
        run (0, bank);
    }

    // Entries whose offsets point before the data area or past the end.
    for (const juce::int64 offset : { (juce::int64) -100, (juce::int64) 1 << 50, (juce::int64) 3 })
    {
        auto bank = makeBank ("Product", { "A" }, { makeTree() });
        std::memcpy (static_cast<char*> (bank.getData()) + 8 + 1 + 1 + 7 + 1 + 1, &offset, 8);
        run (0, bank);
    }
}

TEST_F (WavetableFuzzTest, DamagedTreesAreRefusedOrRead)
{
    runDamaged (1, toBytes (makeTree()), 600);

    // Children whose numbers are hostile.
    const std::function<void (juce::ValueTree&)> damages[] =
    {
        [] (juce::ValueTree& c) { c.setProperty ("amount", std::numeric_limits<int>::min(), nullptr); },
        [] (juce::ValueTree& c) { c.setProperty ("amount", 1.0e300, nullptr); },
        [] (juce::ValueTree& c) { c.setProperty (SamplePropertyIds::Root, -1000000, nullptr); },
        [] (juce::ValueTree& c) { c.setProperty (SamplePropertyIds::LoKey, "text", nullptr); },
        [] (juce::ValueTree& c) { c.setProperty ("useCompression", true, nullptr); },
        [] (juce::ValueTree& c) { c.setProperty ("data1", juce::MemoryBlock (3), nullptr); },
        [] (juce::ValueTree& c) { c.setProperty ("data", juce::MemoryBlock (6), nullptr); },
    };

    for (const auto& damage : damages)
    {
        auto tree = makeTree();
        auto child = tree.getChild (1);
        damage (child);
        EXPECT_LE (run (1, toBytes (tree)), 2);
    }
}

TEST_F (WavetableFuzzTest, DamagedCycleStoresAreRefusedOrRead)
{
    runDamaged (2, makeSawSet (4, 256, 44100.0, 2).createCycleStore(), 400);

    for (const int count : { -1, 0, 1 << 30, 5000 })
    {
        auto store = makeSawSet (2, 256, 44100.0).createCycleStore();
        std::memcpy (static_cast<char*> (store.getData()) + 4, &count, 4);
        run (2, store);
    }
}

} // namespace kobu::test
