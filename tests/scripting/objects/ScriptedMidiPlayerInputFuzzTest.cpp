// The "MidiPlayer" object's fuzz target run over a corpus: a valid two-track file, its cut
// forms, chunk lengths that claim more than the file holds, a header of no tracks, text that is
// no MIDI at all, and random mutations of the valid file, each under every switch byte (the
// track index to save at and the unit of the event list). Each must keep the target's rules
// without a crash: a damaged file is neither overwritten nor loaded.

#include "frontend/controller/MainController.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace kobu::fuzz
{
int runScriptedMidiPlayerInput (MainController& mc, const std::uint8_t* data, std::size_t size);
}

namespace kobu::test
{

namespace
{
    using Bytes = std::vector<std::uint8_t>;

    Bytes makeValidMidiFile()
    {
        juce::MidiFile m;
        m.setTicksPerQuarterNote (960);

        for (int n : { 60, 67 })
        {
            juce::MidiMessageSequence t;
            t.addEvent (juce::MidiMessage::noteOn (1, n, (juce::uint8) 100), 0.0);
            t.addEvent (juce::MidiMessage::controllerEvent (1, 7, 90), 100.0);
            t.addEvent (juce::MidiMessage::noteOff (1, n), 960.0);
            t.addEvent (juce::MidiMessage::pitchWheel (1, 12000), 1200.0);
            m.addTrack (t);
        }

        juce::MemoryOutputStream out;
        m.writeTo (out);
        const auto* d = static_cast<const std::uint8_t*> (out.getData());
        return Bytes (d, d + out.getDataSize());
    }

    std::vector<Bytes> makeScriptedMidiPlayerSeeds()
    {
        const auto valid = makeValidMidiFile();
        std::vector<Bytes> seeds { valid };

        for (size_t cut : { (size_t) 4, (size_t) 14, (size_t) 22, valid.size() / 2, valid.size() - 1 })
            seeds.push_back (Bytes (valid.begin(), valid.begin() + (std::ptrdiff_t) juce::jmin (cut, valid.size())));

        // The first track chunk claims almost four gigabytes.
        auto huge = valid;

        for (size_t i = 18; i < 22 && i < huge.size(); ++i)
            huge[i] = 0xff;

        seeds.push_back (huge);

        // A header of no tracks, and one of an SMPTE division.
        seeds.push_back ({ 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 0, 0x03, 0xc0 });
        auto smpte = valid;

        if (smpte.size() > 13)
        {
            smpte[12] = 0xe7;
            smpte[13] = 0x28;
        }

        seeds.push_back (smpte);

        const juce::String text ("not a MIDI file at all, only text");
        seeds.push_back (Bytes (text.toRawUTF8(), text.toRawUTF8() + text.getNumBytesAsUTF8()));
        seeds.push_back ({});
        return seeds;
    }
} // namespace

TEST (ScriptedMidiPlayerInputFuzz, SeedsUnderEverySwitchByteKeepTheRules)
{
    MainController mc;

    for (const auto& seed : makeScriptedMidiPlayerSeeds())
    {
        for (int switches = 0; switches < 16; ++switches)
        {
            Bytes input { (std::uint8_t) switches };
            input.insert (input.end(), seed.begin(), seed.end());
            ASSERT_EQ (fuzz::runScriptedMidiPlayerInput (mc, input.data(), input.size()), 0) << "seed of " << seed.size() << " bytes, switches " << switches;
        }
    }
}

TEST (ScriptedMidiPlayerInputFuzz, RandomMutationsOfAValidFileKeepTheRules)
{
    MainController mc;
    const auto valid = makeValidMidiFile();
    juce::Random random (103);

    for (int round = 0; round < 400; ++round)
    {
        Bytes input { (std::uint8_t) random.nextInt (256) };
        input.insert (input.end(), valid.begin(), valid.end());

        for (int c = 1 + random.nextInt (6); --c >= 0;)
        {
            const auto pos = 1 + (size_t) random.nextInt ((int) input.size() - 1);

            switch (random.nextInt (3))
            {
                case 0:  input[pos] = (std::uint8_t) random.nextInt (256); break;
                case 1:  input.erase (input.begin() + (std::ptrdiff_t) pos); break;
                default: input.insert (input.begin() + (std::ptrdiff_t) pos, (std::uint8_t) random.nextInt (256)); break;
            }

            if (input.size() < 2)
                break;
        }

        ASSERT_EQ (fuzz::runScriptedMidiPlayerInput (mc, input.data(), input.size()), 0) << "round " << round;
    }
}

} // namespace kobu::test
