#pragma once

// Builders of MIDI data for the sequence and player tests: Standard MIDI Files written byte by
// byte (so that a test can put in what JUCE's writer never would, such as short meta events),
// and sequences made from lists of notes.

#include "core/midi/KobuMidiSequence.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kobu::test
{

/** One track chunk of a MIDI file, written event by event with absolute times. */
struct RawMidiTrack
{
    void event (int tick, std::vector<juce::uint8> bytes)      { add (tick, std::move (bytes)); }

    void meta (int tick, juce::uint8 type, std::vector<juce::uint8> data)
    {
        std::vector<juce::uint8> bytes { 0xff, type };
        appendVariableLength (bytes, (int) data.size());
        bytes.insert (bytes.end(), data.begin(), data.end());
        add (tick, std::move (bytes));
    }

    void sysex (int tick, std::vector<juce::uint8> data)
    {
        data.push_back (0xf7);
        std::vector<juce::uint8> bytes { 0xf0 };
        appendVariableLength (bytes, (int) data.size());
        bytes.insert (bytes.end(), data.begin(), data.end());
        add (tick, std::move (bytes));
    }

    /** The chunk with its header; times must not go backwards. */
    std::vector<juce::uint8> toChunk() const
    {
        std::vector<juce::uint8> body;
        int last = 0;

        for (const auto& [tick, bytes] : events)
        {
            appendVariableLength (body, juce::jmax (0, tick - last));
            last = juce::jmax (last, tick);
            body.insert (body.end(), bytes.begin(), bytes.end());
        }

        std::vector<juce::uint8> chunk { 'M', 'T', 'r', 'k' };
        appendBigEndian (chunk, (juce::uint32) body.size(), 4);
        chunk.insert (chunk.end(), body.begin(), body.end());
        return chunk;
    }

    static void appendVariableLength (std::vector<juce::uint8>& out, int value)
    {
        juce::uint8 groups[5];
        int n = 0;

        do
        {
            groups[n++] = (juce::uint8) (value & 0x7f);
            value >>= 7;
        }
        while (value > 0);

        while (--n > 0)
            out.push_back ((juce::uint8) (groups[n] | 0x80));

        out.push_back (groups[0]);
    }

    static void appendBigEndian (std::vector<juce::uint8>& out, juce::uint32 value, int numBytes)
    {
        for (int i = numBytes; --i >= 0;)
            out.push_back ((juce::uint8) (value >> (8 * i)));
    }

    std::vector<std::pair<int, std::vector<juce::uint8>>> events;

private:
    void add (int tick, std::vector<juce::uint8> bytes)
    {
        // Kept in time order (stable), so that a test may add events out of order.
        auto pos = events.end();

        while (pos != events.begin() && std::prev (pos)->first > tick)
            --pos;

        events.insert (pos, { tick, std::move (bytes) });
    }
};

/** A format-1 file of the tracks with the division (a negative value is an SMPTE one). */
inline std::vector<juce::uint8> writeRawFile (short division, const std::vector<RawMidiTrack>& tracks)
{
    std::vector<juce::uint8> file { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1 };
    RawMidiTrack::appendBigEndian (file, (juce::uint32) tracks.size(), 2);
    RawMidiTrack::appendBigEndian (file, (juce::uint32) (juce::uint16) division, 2);

    for (const auto& t : tracks)
    {
        const auto chunk = t.toChunk();
        file.insert (file.end(), chunk.begin(), chunk.end());
    }

    return file;
}

/** Reads the bytes with JUCE's reader and loads them into the sequence. */
inline bool loadRawFile (KobuMidiSequence& seq, short division, const std::vector<RawMidiTrack>& tracks)
{
    const auto bytes = writeRawFile (division, tracks);
    juce::MemoryInputStream in (bytes.data(), bytes.size(), false);
    juce::MidiFile file;

    if (! file.readFrom (in))
        return false;

    seq.loadFromMidiFile (file);
    return true;
}

/** A note of a test track: note-on tick, note number, note-off tick. */
struct TestNote
{
    double on;
    int number;
    double off;
};

/** A sequence of tracks of notes (channel 1, velocity 100) on the 960-tick timeline; a length
    above 0 (in ticks) is fixed.
*/
inline KobuMidiSequence::Ptr makeSequence (const std::vector<std::vector<TestNote>>& tracks, double lengthInTicks)
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote (960);

    for (const auto& notes : tracks)
    {
        juce::MidiMessageSequence track;

        for (const auto& n : notes)
        {
            track.addEvent (juce::MidiMessage::noteOn (1, n.number, (juce::uint8) 100), n.on);
            track.addEvent (juce::MidiMessage::noteOff (1, n.number), n.off);
        }

        track.sort();
        track.updateMatchedPairs();
        file.addTrack (track);
    }

    KobuMidiSequence::Ptr seq = new KobuMidiSequence();
    seq->loadFromMidiFile (file);

    if (lengthInTicks > 0.0)
    {
        seq->signature.numBars = lengthInTicks / 3840.0;
        seq->fixLengthToTimeSignature();
    }

    return seq;
}

inline std::vector<juce::uint8> bytesOf (const juce::MidiMessage& m)
{
    return { m.getRawData(), m.getRawData() + m.getRawDataSize() };
}

/** Writes the frame into the test's home and asks the zstd command-line tool to test it. */
inline void expectZstdToolAccepts (const juce::MemoryBlock& frame)
{
    TemporaryFolder folder;
    const auto file = folder.getChildFile ("data.zst");
    ASSERT_TRUE (file.replaceWithData (frame.getData(), frame.getSize()));

    const auto result = runCommand ({ "zstd", "-q", "-t", file.getFullPathName() });
    EXPECT_EQ (result.exitCode, 0) << result.output;
}

} // namespace kobu::test
