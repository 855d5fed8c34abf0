// The module-state fuzz target run over a corpus: valid state texts of a gain effect, of a
// network slot and of an unknown module type, and their damaged forms (cut, mutated, sizes in
// JUCE's "size.data" form that claim more than they hold, a compressed stream that expands
// without end). Each must keep the target's rules without a crash; a damaged text changes no
// module.

#include "core/modules/ProcessorHelpers.h"
#include "frontend/controller/MainController.h"
#include "modules/effects/GainEffect.h"
#include "networks/hosts/HardcodedNetworkEffects.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kobu::fuzz
{
int runModuleStateInput (MainController& mc, const std::uint8_t* data, std::size_t size);
}

namespace kobu::test
{

namespace
{
    juce::String compressedText (const juce::ValueTree& tree)
    {
        juce::MemoryOutputStream mos;
        {
            juce::GZIPCompressorOutputStream gzip (mos, 9);
            tree.writeToStream (gzip);
        }

        return mos.getMemoryBlock().toBase64Encoding();
    }

    juce::StringArray makeStateSeeds (MainController& mc)
    {
        GainEffect gain (&mc, "Other");
        gain.setAttribute (GainEffect::Width, 150.0f, dispatch::dontDispatch);

        HardcodedMasterFX slot (&mc, "Slot");
        slot.setEffect ("Reverb", false);

        juce::ValueTree foreign ("Processor");
        foreign.setProperty ("Type", "NoSuchModule", nullptr);
        foreign.setProperty ("ID", "Foreign", nullptr);
        foreign.setProperty ("Width", "not a number", nullptr);

        // A stream of zeros that expands far beyond any state.
        juce::MemoryOutputStream huge;
        {
            juce::GZIPCompressorOutputStream gzip (huge, 9);
            const juce::HeapBlock<char> zeros (1 << 20, true);

            for (int i = 0; i < 80; ++i)
                gzip.write (zeros.get(), 1 << 20);
        }

        const auto valid = ProcessorHelpers::exportStateAsBase64 (&gain);

        return { valid, ProcessorHelpers::exportStateAsBase64 (&slot), compressedText (foreign),
                 huge.getMemoryBlock().toBase64Encoding(), valid.substring (0, valid.length() / 2),
                 valid.fromFirstOccurrenceOf (".", true, false), "-1.abc", "3000000000.abc", "12.AAAA", "0.",
                 ".", "abc", "", juce::String::repeatedString ("A", 5000) };
    }
} // namespace

TEST (ModuleStateFuzz, SeedsAndTheirMutationsChangeNoModuleUnlessTheyDecode)
{
    MainController mc;
    const auto seeds = makeStateSeeds (mc);
    juce::Random random (70);

    auto runText = [&mc] (const juce::String& text)
    {
        return fuzz::runModuleStateInput (mc, reinterpret_cast<const std::uint8_t*> (text.toRawUTF8()), text.getNumBytesAsUTF8());
    };

    for (const auto& seed : seeds)
        EXPECT_EQ (runText (seed), 0) << seed.substring (0, 80);

    for (int round = 0; round < 1500; ++round)
    {
        auto text = seeds[random.nextInt (juce::jmin (3, seeds.size()))];
        const auto numChanges = 1 + random.nextInt (4);

        for (int c = 0; c < numChanges && text.isNotEmpty(); ++c)
        {
            const auto pos = random.nextInt (text.length());

            switch (random.nextInt (4))
            {
                case 0:  text = text.replaceSection (pos, 1, juce::String::charToString ((juce::juce_wchar) (32 + random.nextInt (95)))); break;
                case 1:  text = text.replaceSection (pos, 1 + random.nextInt (6), {}); break;
                case 2:  text = text.replaceSection (pos, 0, juce::String (random.nextInt (100000)) + "."); break;
                default: text = text.substring (0, pos); break;
            }
        }

        ASSERT_EQ (runText (text), 0) << text.substring (0, 120);
    }
}

} // namespace kobu::test
