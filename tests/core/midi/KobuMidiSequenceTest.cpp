// MIDI sequences: lengths and tempo read from files, the event lists, the stored "MidiFile"
// tree, and the tracks compared with JUCE's own reading of the same bytes.

#include "core/midi/MidiSequenceTestHelpers.h"

#include "resources/zstd/ZCompressor.h"

#include <gtest/gtest.h>

namespace kobu::test
{

using Seq = KobuMidiSequence;

TEST (KobuMidiSequence, NewSequenceHasNoLength)
{
    // A new sequence reports a length of 0, not a default bar, and queries on it must give an
    // empty list and a null pointer.
    Seq::Ptr seq = new Seq();
    EXPECT_EQ (seq->getLengthInQuarters(), 0.0);
    EXPECT_EQ (seq->getLengthInTicks(), 0.0);
    EXPECT_TRUE (seq->getEventList (Seq::Ticks, 48000.0, 120.0).isEmpty());
    EXPECT_EQ (seq->getNextEvent (0.0, 1000.0), nullptr);
}

TEST (KobuMidiSequence, LengthTempoAndSignatureComeFromTheFile)
{
    struct Case
    {
        const char* name;
        short division;
        int endTick;                    // the end-of-track, in the file's own ticks
        std::vector<juce::uint8> tempo; // the data bytes of a tempo meta event (none when empty)
        std::vector<juce::uint8> signature;
        // The bars count in the file's own signature, the quarters do not depend on it.
        double numBars, numQuarters, bpm, nominator, denominator;
    };

    // Ticks are scaled to 960 per quarter: 7680 at division 480 become 15360, which is 16 quarters
    // or 4 bars. The tempo bytes 07 A1 20 are 500000 microseconds per quarter, so 60000000 /
    // 500000 = 120 bpm. The second signature byte is a power of two: 3 means eighths, a 6/8 bar
    // has 3 quarters, and 5760 ticks make 2 bars.
    const Case cases[] =
    {
        { "4/4 at 960",               960, 15360, {},                 {},           4.0, 16.0, 120.0, 4.0, 4.0 },
        { "division 480 doubles",     480, 7680,  {},                 {},           4.0, 16.0, 120.0, 4.0, 4.0 },
        { "500000 us is 120 bpm",     960, 3840,  { 0x07, 0xa1, 0x20 }, {},         1.0, 4.0,  120.0, 4.0, 4.0 },
        { "50 us is limited to 1000", 960, 3840,  { 0x00, 0x00, 0x32 }, {},         1.0, 4.0,  1000.0, 4.0, 4.0 },
        { "a short tempo is skipped", 960, 3840,  { 0x07, 0xa1 },     {},           1.0, 4.0,  120.0, 4.0, 4.0 },
        { "3/4",                      960, 5760,  {},                 { 3, 2, 24, 8 }, 2.0, 6.0, 120.0, 3.0, 4.0 },
        { "6/8",                      960, 5760,  {},                 { 6, 3, 24, 8 }, 2.0, 6.0, 120.0, 6.0, 8.0 },
        { "0/4 counts as 4/4",        960, 3840,  {},                 { 0, 2, 24, 8 }, 1.0, 4.0, 120.0, 4.0, 4.0 },
        { "a short signature is skipped", 960, 3840, {},              { 3 },        1.0, 4.0,  120.0, 4.0, 4.0 },
    };

    for (const auto& c : cases)
    {
        RawMidiTrack track;

        // With no bytes the event is left out entirely, which tests the defaults of 120 bpm and
        // 4/4. A short event is written, but must have the same result.
        if (! c.tempo.empty())
            track.meta (0, 0x51, c.tempo);

        if (! c.signature.empty())
            track.meta (0, 0x58, c.signature);

        track.event (0, { 0x90, 60, 100 });
        track.event (c.division, { 0x80, 60, 0 });
        // The end-of-track decides the length, not the last note: in the first case the note ends
        // at 960 but the sequence lasts 15360 ticks.
        track.meta (c.endTick, 0x2f, {});

        Seq::Ptr seq = new Seq();
        ASSERT_TRUE (loadRawFile (*seq, c.division, { track })) << c.name;

        EXPECT_EQ (seq->signature.numBars, c.numBars) << c.name;
        EXPECT_EQ (seq->getLengthInQuarters(), c.numQuarters) << c.name;
        EXPECT_EQ (seq->signature.bpm, c.bpm) << c.name;
        EXPECT_EQ (seq->signature.nominator, c.nominator) << c.name;
        EXPECT_EQ (seq->signature.denominator, c.denominator) << c.name;
        EXPECT_FALSE (std::isnan (seq->getLengthInTicks())) << c.name;

        // Every time is on the 960-tick timeline: the note-off of a quarter lies at 960.
        const auto track0 = seq->getTrackCopy (0);
        // Just the note-on and the note-off remain: tempo, signature and end-of-track events do
        // not stay in the track.
        ASSERT_EQ (track0.getNumEvents(), 2) << c.name;
        EXPECT_EQ (track0.getEventPointer (1)->message.getTimeStamp(), 960.0) << c.name;
    }
}

TEST (KobuMidiSequence, SmpteDivisionKeepsTheTimes)
{
    RawMidiTrack track;
    track.event (0, { 0x90, 60, 100 });
    track.event (500, { 0x80, 60, 0 });

    Seq::Ptr seq = new Seq();
    // The top bit marks an SMPTE division: the high byte 0xE7 is -25, for 25 frames per second,
    // and 0x28 is 40 ticks per frame. There are no ticks per quarter to scale by, so 500 must stay
    // 500.
    ASSERT_TRUE (loadRawFile (*seq, (short) 0xE728, { track }));
    EXPECT_EQ (seq->getTrackCopy (0).getEventPointer (1)->message.getTimeStamp(), 500.0);
}

TEST (KobuMidiSequence, EventListInSamplesAndTicks)
{
    // The note lasts from tick 0 to 960, one quarter. At 120 bpm that is half a second, or 24000
    // samples at 48000 Hz.
    Seq::Ptr seq = makeSequence ({ { { 0.0, 60, 960.0 } } }, 1920.0);

    const auto samples = seq->getEventList (Seq::Samples, 48000.0, 120.0);
    ASSERT_EQ (samples.size(), 2);
    EXPECT_TRUE (samples[0].isNoteOn());
    EXPECT_EQ (samples[0].getTimestamp(), 0);
    EXPECT_TRUE (samples[1].isNoteOff());
    EXPECT_EQ (samples[1].getTimestamp(), 24000);
    // The shared event id is what ties a note-off to its note-on.
    EXPECT_EQ (samples[0].getEventId(), samples[1].getEventId());

    // Format 2 stands for the sequence's own format, Samples.
    EXPECT_EQ (seq->getEventList (2, 48000.0, 120.0)[1].getTimestamp(), 24000);
    EXPECT_EQ (seq->getEventList (Seq::Ticks, 48000.0, 120.0)[1].getTimestamp(), 960);
}

TEST (KobuMidiSequence, NotesBeyondTheLengthAreLeftOut)
{
    // Length 1920: the second note lies wholly beyond it, the third starts inside.
    Seq::Ptr seq = makeSequence ({ { { 0.0, 60, 480.0 }, { 2000.0, 62, 2500.0 }, { 1800.0, 64, 2400.0 } } }, 1920.0);

    for (auto format : { Seq::Samples, Seq::Ticks })
    {
        const auto list = seq->getEventList (format, 48000.0, 120.0);
        // Two of the three notes remain, each with its note-on and note-off, so no note is left
        // hanging.
        ASSERT_EQ (list.size(), 4) << format;

        for (const auto& e : list)
            EXPECT_NE (e.getNoteNumber(), 62) << format;
    }

    const auto ticks = seq->getEventList (Seq::Ticks, 48000.0, 120.0);
    EXPECT_EQ (ticks[3].getNoteNumber(), 64);
    // The note-off at 2400 is pulled back to the last tick inside the length, 1920 - 1, so that it
    // still falls within the sequence.
    EXPECT_EQ (ticks[3].getTimestamp(), 1919);
}

TEST (KobuMidiSequence, EventListRoundTripsThroughTheTrack)
{
    Seq::Ptr seq = makeSequence ({ { { 0.0, 60, 480.0 } } }, 3840.0);

    juce::Array<KobuEvent> list;
    list.add (KobuEvent (KobuEvent::Type::NoteOn, 0, 64, 90));
    list.add (KobuEvent (KobuEvent::Type::NoteOff, 0, 64, 0));
    list.add (KobuEvent (KobuEvent::Type::Controller, 2, 1, 33));
    // Only the note-on gets the transposition. The common id 7 is how the note-off can be found
    // and given the same one.
    list.getReference (0).setEventId (7);
    list.getReference (0).setTransposeAmount (2);
    list.getReference (1).setEventId (7);
    list.getReference (0).setTimestamp (960);
    list.getReference (1).setTimestamp (99999);     // limited to the length
    list.getReference (2).setTimestamp (100);

    seq->loadFromEventList (list, Seq::Ticks, 120.0, 48000.0);

    // The caller's list gets channel 1 and the transposition into the note-off.
    EXPECT_EQ (list[0].getChannel(), 1);
    EXPECT_EQ (list[1].getTransposeAmount(), 2);

    const auto back = seq->getEventList (Seq::Ticks, 48000.0, 120.0);
    // The note 60 from before is gone, so loading replaces the track's content. The controller
    // comes first although it was added last, as the events are ordered by time.
    ASSERT_EQ (back.size(), 3);
    EXPECT_TRUE (back[0].isController());
    EXPECT_EQ (back[0].getTimestamp(), 100);
    // The transposition is now part of the note number, 64 + 2 = 66, for the note-off as well. If
    // only one of them moved, the note would never end.
    EXPECT_EQ (back[1].getNoteNumber(), 66);
    EXPECT_EQ (back[1].getTimestamp(), 960);
    EXPECT_EQ (back[2].getNoteNumber(), 66);
    // 99999 is limited to 3840 - 1, the last tick of the sequence.
    EXPECT_EQ (back[2].getTimestamp(), 3839);
}

TEST (KobuMidiSequence, TrackSelectionIgnoresIndexesThatAreNoTrack)
{
    Seq::Ptr seq = makeSequence ({ { { 0.0, 60, 480.0 } }, { { 0.0, 72, 480.0 } } }, 1920.0);

    // With two tracks the valid indexes are 0 and 1, so 2 is the first one past the end. The
    // selection must stay where it was.
    for (int index : { -1, 2, 100 })
    {
        seq->setCurrentTrackIndex (index);
        EXPECT_EQ (seq->getCurrentTrackIndex(), 0) << index;
    }

    seq->setCurrentTrackIndex (1);
    // Note 72 exists only in the second track, so it proves that the list follows the selection.
    EXPECT_EQ (seq->getEventList (Seq::Ticks, 44100.0, 120.0)[0].getNoteNumber(), 72);
}

TEST (KobuMidiSequence, NextEventWrapsAtTheLoopEnd)
{
    // Notes at 0 and 960 of a 1920-tick sequence, looped over the whole length.
    Seq::Ptr seq = makeSequence ({ { { 0.0, 60, 100.0 }, { 960.0, 62, 1060.0 } } }, 1920.0);

    auto* first = seq->getNextEvent (0.0, 10.0);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->message.getNoteNumber(), 60);
    // The first call moved on past the event it returned. Asking again for the same range finds
    // nothing, as the note-off lies at 100.
    EXPECT_EQ (seq->getNextEvent (0.0, 10.0), nullptr);

    // Moving the position skips the pending note-off at 100, which would otherwise still be next.
    seq->setPlaybackPositionInTicks (900.0);
    auto* second = seq->getNextEvent (900.0, 1000.0);
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second->message.getNoteNumber(), 62);

    // This call also has a purpose for the next step: it takes the last event, at 1060, so that
    // nothing is left before the loop end.
    ASSERT_NE (seq->getNextEvent (1000.0, 1100.0), nullptr);   // its note-off

    // A range across the loop end goes on from the loop start.
    auto* wrapped = seq->getNextEvent (1900.0, 1950.0);
    ASSERT_NE (wrapped, nullptr);
    EXPECT_EQ (wrapped->message.getNoteNumber(), 60);
}

//==============================================================================
TEST (KobuMidiSequence, StoredDataIsOneZstdFrameOfAFormatOneFile)
{
    Seq::Ptr seq = makeSequence ({ { { 0.0, 60, 960.0 } }, { { 480.0, 64, 1440.0 } } }, 3840.0);
    seq->id = "Groove";
    const auto tree = seq->storeAsValueTree();

    EXPECT_EQ (tree.getType().toString(), "MidiFile");
    EXPECT_EQ (tree["ID"].toString(), "Groove");
    ASSERT_TRUE (tree.getChildWithName ("TimeSignature").isValid());

    const auto signature = tree.getChildWithName ("TimeSignature");
    const char* names[] = { "NumBars", "Nominator", "Denominator", "LoopStart", "LoopEnd", "Tempo" };

    // Names, number and order of the properties are all fixed here, so adding or moving one
    // changes the stored form and fails the test.
    ASSERT_EQ (signature.getNumProperties(), 6);

    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (signature.getPropertyName (i).toString(), names[i]);

    juce::MemoryBlock frame;
    ASSERT_TRUE (frame.fromBase64Encoding (tree["Data"].toString()));
    // The size is checked before the four bytes below are read.
    ASSERT_GE (frame.getSize(), 4u);

    // The zstd frame magic, little-endian 0xFD2FB528, and the command-line tool's own check.
    const auto* bytes = static_cast<const juce::uint8*> (frame.getData());
    EXPECT_EQ (bytes[0], 0x28);
    EXPECT_EQ (bytes[1], 0xb5);
    EXPECT_EQ (bytes[2], 0x2f);
    EXPECT_EQ (bytes[3], 0xfd);
    expectZstdToolAccepts (frame);

    // The frame has to expand without a dictionary.
    zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
    const auto content = compressor.expandBlock (frame);
    const auto* midi = static_cast<const juce::uint8*> (content.getData());

    // A MIDI file header is 14 bytes long: id, length, then format, track count and division as
    // big-endian 16-bit numbers. Bytes 9 and 11 are thus the low bytes of the format and the track
    // count.
    ASSERT_GE (content.getSize(), 14u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) midi, 4), "MThd");
    EXPECT_EQ (midi[9], 1);                 // format 1
    EXPECT_EQ (midi[11], 2);                // two tracks
    EXPECT_EQ (midi[12], 0xe7);             // the division field keeps 0xE728
    EXPECT_EQ (midi[13], 0x28);
}

TEST (KobuMidiSequence, StoreRestoreStoreGivesTheSameTree)
{
    Seq::Ptr seq = makeSequence ({ { { 0.0, 60, 960.0 }, { 1000.0, 62, 1900.0 } }, { { 480.0, 64, 1440.0 } } }, 3840.0);
    // Loop start, tempo and id differ from their defaults, so one that is not stored or not read
    // back shows up as a difference.
    seq->signature.normalisedLoopStart = 0.25;
    seq->signature.bpm = 97.0;
    seq->id = "Riff";

    const auto first = seq->storeAsValueTree();

    Seq::Ptr restored = new Seq();
    restored->restoreFromValueTree (first);
    const auto second = restored->storeAsValueTree();

    // The trees include the packed data, so the same content must also compress to the same bytes
    // each time.
    EXPECT_TRUE (first.isEquivalentTo (second)) << first.toXmlString() << second.toXmlString();
    EXPECT_EQ (restored->getNumTracks(), 2);
    EXPECT_EQ (restored->getLengthInTicks(), 3840.0);
    // 3840 ticks / 960 = 4 quarters.
    EXPECT_EQ (restored->getArtificialLengthInQuarters(), 4.0);
}

TEST (KobuMidiSequence, RestoredLengthComesFromTheSignature)
{
    Seq::Ptr seq = makeSequence ({ { { 0.0, 60, 960.0 } } }, 0.0);
    auto tree = seq->storeAsValueTree();
    // The MIDI data stays as it was and only the signature changes. 3 bars of 4 quarters must give
    // 12, so the stored bar count wins over the notes, which last one quarter.
    tree.getChildWithName ("TimeSignature").setProperty ("NumBars", 3.0, nullptr);

    Seq::Ptr restored = new Seq();
    restored->restoreFromValueTree (tree);
    EXPECT_EQ (restored->getLengthInQuarters(), 12.0);
}

TEST (KobuMidiSequence, DamagedDataLeavesTheSequenceAsItWas)
{
    Seq::Ptr seq = makeSequence ({ { { 0.0, 60, 960.0 } } }, 1920.0);
    seq->signature.bpm = 90.0;
    const auto before = seq->storeAsValueTree();

    // JUCE's own base64 text starts with the byte count and a dot. The strings cover no text, a
    // negative count, a count above the int range, no count at all, and a count followed by
    // characters outside the alphabet.
    for (const char* data : { "", "-1.abc", "3000000000.abc", "not base64 at all", "12.%%%%" })
    {
        // Value trees share their content when assigned, so without a real copy the edits would
        // also change the tree used for comparison.
        auto tree = before.createCopy();
        tree.setProperty ("Data", data, nullptr);
        // The tempo in the tree is valid, yet must not be taken over: restoring is all or nothing,
        // so the data has to be unpacked before the signature is applied.
        tree.getChildWithName ("TimeSignature").setProperty ("Tempo", 200.0, nullptr);

        seq->restoreFromValueTree (tree);
        EXPECT_EQ (seq->getNumTracks(), 1) << data;
        EXPECT_EQ (seq->signature.bpm, 90.0) << data;
        EXPECT_TRUE (seq->storeAsValueTree().isEquivalentTo (before)) << data;
    }
}

TEST (KobuMidiSequence, RestoringALoopKeepsStartAtMostEnd)
{
    struct Case { double oldStart, oldEnd, start, end, expectedStart, expectedEnd; };
    // The new start is limited by the new end, not the old one. In the second row the old end is
    // 0.5, and limiting against it would turn the start 0.6 into 0.5. In the first row the start
    // 0.8 is pulled down to the new end 0.2.
    const Case cases[] =
    {
        { 0.0, 1.0, 0.8, 0.2, 0.2, 0.2 },
        { 0.0, 0.5, 0.6, 0.9, 0.6, 0.9 },
        { 0.1, 0.3, 0.2, 0.7, 0.2, 0.7 },
    };

    for (const auto& c : cases)
    {
        Seq::TimeSignature s;
        s.normalisedLoopStart = c.oldStart;
        s.normalisedLoopEnd = c.oldEnd;

        juce::ValueTree v ("TimeSignature");
        v.setProperty ("LoopStart", c.start, nullptr);
        v.setProperty ("LoopEnd", c.end, nullptr);
        s.restoreFromValueTree (v);

        EXPECT_EQ (s.normalisedLoopStart, c.expectedStart) << c.start << " " << c.end;
        EXPECT_EQ (s.normalisedLoopEnd, c.expectedEnd) << c.start << " " << c.end;
    }
}

//==============================================================================
TEST (KobuMidiSequence, TracksEqualJuceReadingWithoutMetaAndSysex)
{
    struct Case
    {
        const char* name;
        short division;
        int numTracks;
        bool withSysex, withChanges;
    };

    const Case cases[] =
    {
        { "one track at 96",            96,  1, false, false },
        { "three tracks at 480",        480, 3, false, true },
        { "two tracks at 960, sysex",   960, 2, true,  true },
        { "SMPTE 25 fps",               (short) 0xE728, 2, true, false },
        { "four tracks at 96, changes", 96,  4, true,  true },
    };

    for (const auto& c : cases)
    {
        std::vector<RawMidiTrack> tracks;
        // The fixed seed gives the same notes on every run, so a failure can be repeated.
        juce::Random r (42 + c.numTracks);

        for (int t = 0; t < c.numTracks; ++t)
        {
            RawMidiTrack track;

            // The second pair comes six quarters later: 09 27 C0 is 600000 microseconds, or 100
            // bpm, with a signature of 7/8. The SMPTE row leaves the changes out, as its negative
            // division would put them at a negative tick.
            if (t == 0 && c.withChanges)
            {
                track.meta (0, 0x51, { 0x07, 0xa1, 0x20 });
                track.meta (0, 0x58, { 3, 2, 24, 8 });
                track.meta (c.division * 6, 0x51, { 0x09, 0x27, 0xc0 });
                track.meta (c.division * 6, 0x58, { 7, 3, 24, 8 });
            }

            int tick = 0;

            for (int n = 0; n < 12; ++n)
            {
                const auto note = (juce::uint8) (40 + r.nextInt (40));
                // The velocity runs from 1 to 126. A 0 would turn the note-on into a note-off.
                track.event (tick, { (juce::uint8) (0x90 | t), note, (juce::uint8) (1 + r.nextInt (126)) });

                if (c.withSysex && n % 4 == 1)
                    track.sysex (tick, { 0x7e, 0x7f, 0x09, 0x01 });

                if (n % 3 == 0)
                    track.event (tick + 1, { (juce::uint8) (0xb0 | t), 7, (juce::uint8) r.nextInt (128) });

                if (n % 5 == 0)
                    track.event (tick + 2, { (juce::uint8) (0xe0 | t), 0, (juce::uint8) r.nextInt (128) });

                // The added 1 keeps every note at least a tick long. An SMPTE division is negative
                // as a short and no valid bound for the random number, so 200 takes its place.
                tick += 1 + r.nextInt (c.division > 0 ? c.division : 200);
                track.event (tick, { (juce::uint8) (0x80 | t), note, 0 });
            }

            track.meta (tick + 10, 0x2f, {});
            tracks.push_back (track);
        }

        const auto bytes = writeRawFile (c.division, tracks);

        juce::MidiFile reference;
        juce::MemoryInputStream in (bytes.data(), bytes.size(), false);
        // JUCE reads the bytes first, and the sequence is loaded from that same object, so both
        // sides of the comparison start from identical events.
        ASSERT_TRUE (reference.readFrom (in)) << c.name;

        Seq::Ptr seq = new Seq();
        seq->loadFromMidiFile (reference);

        // At division 96 the factor is 10, so a quarter at tick 96 is expected at 960.
        const double factor = c.division > 0 ? 960.0 / c.division : 1.0;
        ASSERT_EQ (seq->getNumTracks(), reference.getNumTracks()) << c.name;

        for (int t = 0; t < reference.getNumTracks(); ++t)
        {
            std::vector<std::pair<double, std::vector<juce::uint8>>> expected, actual;

            // Meta and sysex events are dropped from the expected list, as the sequence does not
            // keep them in its tracks.
            for (auto* h : *reference.getTrack (t))
                if (! h->message.isMetaEvent() && ! h->message.isSysEx())
                    expected.push_back ({ h->message.getTimeStamp() * factor, bytesOf (h->message) });

            const auto ours = seq->getTrackCopy (t);

            for (auto* h : ours)
                actual.push_back ({ h->message.getTimeStamp(), bytesOf (h->message) });

            // The times are compared exactly. This works because the factors here (10, 2 and 1)
            // are whole numbers and add no rounding.
            EXPECT_EQ (actual, expected) << c.name << " track " << t;
        }

        // The last tempo and time-signature events of the file.
        juce::MidiMessageSequence tempos, signatures;
        // The sequence has one tempo and one signature, not a map over time, so the last event of
        // each kind in the file counts.
        reference.findAllTempoEvents (tempos);
        reference.findAllTimeSigEvents (signatures);

        if (tempos.getNumEvents() > 0)
        {
            const auto seconds = tempos.getEventPointer (tempos.getNumEvents() - 1)->message.getTempoSecondsPerQuarterNote();
            // The detour through seconds per quarter can round, so this comparison needs a
            // tolerance.
            EXPECT_NEAR (seq->signature.bpm, 60.0 / seconds, 1e-9) << c.name;
        }

        // These values stand when the file has no signature event, the same 4/4 the sequence must
        // fall back to.
        int nominator = 4, denominator = 4;

        if (signatures.getNumEvents() > 0)
            signatures.getEventPointer (signatures.getNumEvents() - 1)->message.getTimeSignatureInfo (nominator, denominator);

        EXPECT_EQ (seq->signature.nominator, (double) nominator) << c.name;
        EXPECT_EQ (seq->signature.denominator, (double) denominator) << c.name;
    }
}

} // namespace kobu::test
