// The MIDI-file fuzz target over a corpus of damaged files: every truncation of valid files,
// chunk and event lengths that claim more than the data holds, hostile headers, meta events
// too short for their values, running status without a status, and random mutations. Each
// must be handled without a crash (and, in the sanitizer builds, without a memory error), and
// a read that fails leaves the sequence as it was.

#include "core/midi/MidiSequenceTestHelpers.h"

#include <gtest/gtest.h>

namespace kobu::fuzz
{
int runMidiFileInput (const std::uint8_t* data, std::size_t size);
}

namespace kobu::test
{

namespace
{
    void run (const std::vector<juce::uint8>& bytes)
    {
        EXPECT_EQ (fuzz::runMidiFileInput (bytes.data(), bytes.size()), 0);
    }

    std::vector<std::vector<juce::uint8>> validFiles()
    {
        RawMidiTrack a;
        a.meta (0, 0x51, { 0x07, 0xa1, 0x20 });
        a.meta (0, 0x58, { 3, 2, 24, 8 });
        a.event (0, { 0x90, 60, 100 });
        a.sysex (10, { 0x7e, 0x7f, 0x09, 0x01 });
        a.event (20, { 0xb0, 64, 127 });
        a.event (480, { 0x80, 60, 0 });
        a.meta (960, 0x2f, {});

        RawMidiTrack b;
        b.event (0, { 0x91, 40, 90 });
        b.event (5, { 0xe1, 0, 64 });
        b.event (100, { 0x81, 40, 0 });

        return { writeRawFile (480, { a, b }), writeRawFile ((short) 0xE728, { b }), writeRawFile (96, { a }) };
    }
}

TEST (MidiFileFuzz, TruncationsOfValidFiles)
{
    for (const auto& file : validFiles())
    {
        run (file);

        for (size_t length = 0; length < file.size(); ++length)
            run ({ file.begin(), file.begin() + (std::ptrdiff_t) length });
    }
}

TEST (MidiFileFuzz, LengthsThatClaimMoreThanTheData)
{
    auto file = validFiles()[0];

    // The first track's chunk length (bytes 18..21) and the header's track count (10..11).
    for (juce::uint32 claim : { 0xffffffffu, 0x7fffffffu, 0x10000u, 0u, 1u })
    {
        auto damaged = file;
        damaged[18] = (juce::uint8) (claim >> 24);
        damaged[19] = (juce::uint8) (claim >> 16);
        damaged[20] = (juce::uint8) (claim >> 8);
        damaged[21] = (juce::uint8) claim;
        run (damaged);
    }

    for (juce::uint8 count : { 0x00, 0x7f, 0xff })
    {
        auto damaged = file;
        damaged[10] = count;
        damaged[11] = count;
        run (damaged);
    }

    // A header whose own length is huge, and one of zero.
    for (juce::uint8 b : { 0xff, 0x00 })
    {
        auto damaged = file;
        damaged[4] = damaged[5] = damaged[6] = damaged[7] = b;
        run (damaged);
    }
}

TEST (MidiFileFuzz, DamagedEvents)
{
    std::vector<RawMidiTrack> tracks (1);
    auto& t = tracks[0];

    // A meta event and a system-exclusive event that claim far more than the track holds.
    t.event (0, { 0xff, 0x51, 0xff, 0xff, 0xff, 0x7f });
    run (writeRawFile (960, tracks));

    tracks[0] = {};
    t.event (0, { 0xf0, 0xff, 0xff, 0x7f, 0x01 });
    run (writeRawFile (960, tracks));

    // Tempo and time-signature events of no length, running status without a status.
    tracks[0] = {};
    t.meta (0, 0x51, {});
    t.meta (0, 0x58, {});
    t.meta (0, 0x58, { 0, 0 });
    t.event (0, { 60, 100 });
    t.event (10, { 0x90, 60, 100 });
    t.event (20, { 61, 100 });
    run (writeRawFile (960, tracks));

    // A division of zero, and a file of nothing but a header.
    run (writeRawFile (0, { RawMidiTrack() }));
    run (writeRawFile (960, {}));
}

TEST (MidiFileFuzz, RandomMutationsOfValidFiles)
{
    juce::Random r (1234);

    for (const auto& file : validFiles())
    {
        for (int round = 0; round < 300; ++round)
        {
            auto damaged = file;
            const int numChanges = 1 + r.nextInt (6);

            for (int i = 0; i < numChanges; ++i)
                damaged[(size_t) r.nextInt ((int) damaged.size())] = (juce::uint8) r.nextInt (256);

            run (damaged);
        }
    }
}

TEST (MidiFileFuzz, FailedReadLeavesTheSequenceAsItWas)
{
    auto seq = makeSequence ({ { { 0.0, 60, 960.0 } } }, 3840.0);
    const auto before = seq->storeAsValueTree();
    const auto file = validFiles()[0];

    for (size_t length : { (size_t) 0, (size_t) 5, (size_t) 13, file.size() - 3 })
    {
        const auto result = seq->loadFromMidiData (file.data(), length);
        EXPECT_TRUE (result.failed()) << length;
        EXPECT_EQ (result.getErrorMessage(), "The data is not a MIDI file");
        EXPECT_TRUE (seq->storeAsValueTree().isEquivalentTo (before)) << length;
    }

    EXPECT_TRUE (seq->loadFromMidiData (file.data(), file.size()).wasOk());
    EXPECT_EQ (seq->getNumTracks(), 2);
}

} // namespace kobu::test
