// The MIDI list's Base64 fuzz target run over a corpus: texts far longer than the 512 bytes
// of the values, cut ones, padding in the middle, characters outside the alphabet (other
// Base64 alphabets, spaces, non-ASCII), JUCE's own "size.data" form, and random mutations of
// valid texts. Each must keep the list's rules without a crash (and, in the sanitizer build,
// without touching memory past the values).

#include "scripting/objects/MidiList.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kobu::fuzz
{
int runMidiListBase64Input (const std::uint8_t* data, std::size_t size);
}

namespace kobu::test
{

namespace
{
    int runText (const juce::String& text)
    {
        return fuzz::runMidiListBase64Input (reinterpret_cast<const std::uint8_t*> (text.toRawUTF8()), text.getNumBytesAsUTF8());
    }

    juce::StringArray makeMidiListSeeds()
    {
        ScriptingObjects::MidiList list (nullptr);
        list.setRange (0, 128, 5);
        list.setValue (3, -1);
        const auto valid = list.getBase64String();

        juce::MemoryBlock bytes;
        bytes.setSize (4096);
        juce::Random (65).fillBitsRandomly (bytes.getData(), bytes.getSize());
        const auto longText = juce::Base64::toBase64 (bytes.getData(), bytes.getSize());

        return { valid, valid + valid, longText, valid.substring (0, 100), valid.substring (0, 683), valid.substring (0, 5),
                 "AAAA=AAAA", "====", "A", "AA", "AAA=", "-_-_", "AAAA AAAA", "\xc3\xa4\xc3\xb6\xc3\xbc", "512.AAAA",
                 bytes.toBase64Encoding(), juce::String::repeatedString ("/", 2000), "" };
    }
} // namespace

TEST (MidiListBase64Fuzz, ALongTextFillsTheValuesAndStopsAtTheirEnd)
{
    ScriptingObjects::MidiList list (nullptr);
    juce::MemoryBlock bytes (4096, true);
    EXPECT_TRUE (list.restoreFromBase64String (juce::Base64::toBase64 (bytes.getData(), bytes.getSize())));
    EXPECT_EQ (list.getValueAmount (0), 128);
    EXPECT_EQ (list.getNumSetValues(), 128);
}

TEST (MidiListBase64Fuzz, SeedsAndTheirMutationsKeepTheListsRules)
{
    const auto seeds = makeMidiListSeeds();
    juce::Random random (65);

    for (const auto& seed : seeds)
        EXPECT_EQ (runText (seed), 0) << seed.substring (0, 80);

    for (int round = 0; round < 3000; ++round)
    {
        auto text = seeds[random.nextInt (seeds.size())];
        const auto numChanges = 1 + random.nextInt (4);

        for (int c = 0; c < numChanges && text.isNotEmpty(); ++c)
        {
            const auto pos = random.nextInt (text.length());

            switch (random.nextInt (4))
            {
                case 0:  text = text.replaceSection (pos, 1, juce::String::charToString ((juce::juce_wchar) (32 + random.nextInt (95)))); break;
                case 1:  text = text.replaceSection (pos, 1 + random.nextInt (6), {}); break;
                case 2:  text = text.replaceSection (pos, 0, "="); break;
                default: text = text.replaceSection (pos, 0, text.substring (0, random.nextInt (200))); break;
            }
        }

        EXPECT_EQ (runText (text), 0) << text.substring (0, 80);
    }
}

} // namespace kobu::test
