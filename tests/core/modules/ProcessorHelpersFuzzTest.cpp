// Damaged base-64 module states: cut off, with wrong sizes and with corrupted streams. Each is
// refused before the module is touched, or restored into a module that still works.

#include "ModuleTestHelpers.h"

#include "core/modules/ProcessorHelpers.h"

#include <random>
#include <string>
#include <vector>

namespace kobu::test
{

using ProcessorHelpersFuzz = ModuleTreeTest;

TEST_F (ProcessorHelpersFuzz, DamagedBase64StateLeavesTheModuleAlone)
{
    TestSoundGenerator source (&mc, "Source");
    source.addMidiProcessor ("TestA", "A");
    const auto good = ProcessorHelpers::exportStateAsBase64 (&source);
    const auto payload = good.fromFirstOccurrenceOf (".", false, false);

    const juce::String damaged[] =
    {
        "", "abc", ".abc", "-1.abc", "3000000000.abc", "99999999999.abc", "12.", "1.A",
        "5000." + payload, "1x." + payload,
        good.substring (0, good.length() / 2),
        juce::String (payload.length() * 6 / 8) + "." + payload.replaceCharacter ('A', 'B')
    };

    for (const auto& text : damaged)
    {
        TestSoundGenerator target (&mc, "Target");
        target.addMidiProcessor ("TestB", "Kept");
        target.getGain().setBypassed (true);

        EXPECT_FALSE (ProcessorHelpers::restoreStateFromBase64 (&target, text)) << text;
        EXPECT_EQ (childIds (target.getMidiChain()), std::vector<std::string> { "Kept" }) << text;
        EXPECT_TRUE (target.getGain().isBypassed()) << text;
    }
}

TEST_F (ProcessorHelpersFuzz, CorruptedStateStreamsAreRefusedOrLeaveAWorkingModule)
{
    TestSoundGenerator source (&mc, "Source");
    source.addMidiProcessor ("TestA", "A");
    source.addMidiProcessor ("TestWhole", "W");

    // The raw stream form, damaged byte by byte and compressed again, so that the damage
    // reaches the tree reader rather than the decompressor.
    juce::MemoryOutputStream raw;
    source.storeAsValueTree().writeToStream (raw);
    const auto original = raw.getMemoryBlock();

    std::mt19937 random (1234);
    int numRefused = 0, numRestored = 0;

    for (int round = 0; round < 400; ++round)
    {
        auto data = original;

        for (int n = 0; n < 1 + round % 4; ++n)
            data[(int) (random() % data.getSize())] = (char) (random() & 0xff);

        if (round % 5 == 0)
            data.setSize (random() % data.getSize());

        juce::MemoryOutputStream compressed;

        {
            juce::GZIPCompressorOutputStream gzip (compressed, 9);
            gzip.write (data.getData(), data.getSize());
        }

        const auto text = compressed.getMemoryBlock().toBase64Encoding();

        TestSoundGenerator target (&mc, "Target");
        target.addMidiProcessor ("TestB", "Kept");

        if (ProcessorHelpers::restoreStateFromBase64 (&target, text))
        {
            // A stream that reads as a whole tree is restored, and the module keeps its id and
            // gives a state that reads back.
            ++numRestored;
            EXPECT_TRUE (ProcessorHelpers::decodeStateFromBase64 (text).isValid()) << round;
            EXPECT_EQ (target.getId(), "Target") << round;
            EXPECT_TRUE (ProcessorHelpers::decodeStateFromBase64 (ProcessorHelpers::exportStateAsBase64 (&target)).isValid()) << round;
        }
        else
        {
            // Anything else is refused before the module is touched.
            ++numRefused;
            EXPECT_FALSE (ProcessorHelpers::decodeStateFromBase64 (text).isValid()) << round;
            EXPECT_EQ (childIds (target.getMidiChain()), std::vector<std::string> { "Kept" }) << round;
        }
    }

    // Both kinds of damage occur: in values, which still read, and in the structure.
    EXPECT_GT (numRestored, 0);
    EXPECT_GT (numRefused, 0);

    takeConsoleMessages (mc);
}

} // namespace kobu::test
