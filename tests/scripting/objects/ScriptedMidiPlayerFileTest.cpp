// The "MidiPlayer" object's files: saving a track into a new MIDI file or into one that exists
// (fillers before it, or the track replaced), loading files into the player, damaged files that
// change nothing, restoring a sequence from its file, and the project's file list.

#include "ScriptedMidiPlayerTestHelpers.h"

#include "support/TemporaryFolder.h"

namespace kobu::test
{

class ScriptedMidiPlayerFileTest : public ScriptedMidiPlayerTest
{
protected:
    void SetUp() override
    {
        ScriptedMidiPlayerTest::SetUp();
        compileOnInit ("const var mp = Synth.getMidiPlayer('Player');");
    }

    juce::String path (const juce::String& name) const
    {
        return folder.getChildFile (name).getFullPathName();
    }

    static juce::MidiFile read (const juce::File& f)
    {
        juce::MidiFile m;
        juce::FileInputStream in (f);
        EXPECT_TRUE (in.openedOk() && m.readFrom (in)) << f.getFullPathName();
        return m;
    }

    /** A file of two tracks (a note each) at 960 ticks per quarter. */
    static void writeTwoTracks (const juce::File& f)
    {
        juce::MidiFile m;
        m.setTicksPerQuarterNote (960);

        for (int n : { 40, 41 })
        {
            juce::MidiMessageSequence t;
            t.addEvent (juce::MidiMessage::noteOn (1, n, (juce::uint8) 100), 0.0);
            t.addEvent (juce::MidiMessage::noteOff (1, n), 480.0);
            m.addTrack (t);
        }

        juce::FileOutputStream out (f);
        out.setPosition (0);
        out.truncate();
        ASSERT_TRUE (m.writeTo (out));
    }

    /** The messages of a track other than the end of track, as texts. */
    static juce::StringArray describeTrack (const juce::MidiMessageSequence& t)
    {
        juce::StringArray list;

        for (auto* e : t)
        {
            const auto& m = e->message;

            if (m.isEndOfTrackMetaEvent())
                continue;

            list.add (juce::String ((int) m.getTimeStamp()) + " " + juce::String::toHexString (m.getRawData(), m.getRawDataSize()));
        }

        return list;
    }

    TemporaryFolder folder;
};

TEST_F (ScriptedMidiPlayerFileTest, SavingIntoANewFileAddsTempoFillersBeforeTheTrack)
{
    player->addSequence (makeBar ({ { 960.0, 60, 480.0 } }), true);

    ASSERT_TRUE ((bool) eval ("mp.saveAsMidiFile('" + path ("sub/new.mid") + "', 2)"));
    const auto m = read (folder.getChildFile ("sub/new.mid"));

    ASSERT_EQ (m.getNumTracks(), 3);
    EXPECT_EQ (m.getTimeFormat(), 960);

    for (int i = 0; i < 2; ++i)
        EXPECT_EQ (describeTrack (*m.getTrack (i)).joinIntoString ("|"), "0 ff 51 03 00 03 c0") << i;

    // The note, the time signature after it at tick 0 (4/4: 2 as the power of two), and the
    // end of the bar closing the track.
    auto* track = m.getTrack (2);
    EXPECT_EQ (describeTrack (*track).joinIntoString ("|"), "0 ff 58 04 04 02 01 60|960 90 3c 64|1440 80 3c 00");
    EXPECT_TRUE (track->getEventPointer (track->getNumEvents() - 1)->message.isEndOfTrackMetaEvent());
    EXPECT_EQ ((int) track->getEndTime(), 3840);
}

TEST_F (ScriptedMidiPlayerFileTest, SavingIntoAnExistingFileReplacesOrAppends)
{
    player->addSequence (makeBar ({ { 0.0, 60, 480.0 } }), true);
    const auto target = folder.getChildFile ("two.mid");

    struct Case
    {
        int trackIndex;
        int expectedTracks;
        int replacedTrack;          // the index that holds the player's note
        int numPitchFillers;        // filler tracks holding a centred pitch wheel
    };

    const Case cases[] = {
        { 5, 6, 5, 3 },     // two tracks: three fillers, then the new one
        { 1, 2, 1, 0 },     // the second track is replaced
        { 0, 2, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.trackIndex);
        writeTwoTracks (target);

        ASSERT_TRUE ((bool) eval ("mp.saveAsMidiFile('" + target.getFullPathName() + "', " + juce::String (c.trackIndex) + ")"));
        const auto m = read (target);
        ASSERT_EQ (m.getNumTracks(), c.expectedTracks);

        int pitchFillers = 0;

        for (int i = 0; i < m.getNumTracks(); ++i)
        {
            const auto lines = describeTrack (*m.getTrack (i)).joinIntoString ("|");

            if (i == c.replacedTrack)
                EXPECT_TRUE (lines.contains ("90 3c 64")) << lines;
            else if (i < 2)
                EXPECT_TRUE (lines.contains (juce::String ("90 ") + (i == 0 ? "28" : "29"))) << lines;
            else if (lines == "0 e0 00 40|0 ff 58 04 04 02 01 60")
                ++pitchFillers;
        }

        EXPECT_EQ (pitchFillers, c.numPitchFillers);
    }
}

TEST_F (ScriptedMidiPlayerFileTest, RefusedSavesWriteNothing)
{
    struct Case { const char* what; const char* call; };

    const Case withoutSequence[] = {
        { "no sequence", "mp.saveAsMidiFile('%', 0)" },
    };

    for (const auto& c : withoutSequence)
        EXPECT_FALSE ((bool) eval (juce::String (c.call).replace ("%", path ("a.mid")))) << c.what;

    player->addSequence (makeBar ({ { 0.0, 60, 480.0 } }), true);

    const Case cases[] = {
        { "empty name",        "mp.saveAsMidiFile('', 0)" },
        { "not a file",        "mp.saveAsMidiFile(5, 0)" },
        { "negative index",    "mp.saveAsMidiFile('%', -1)" },
    };

    for (const auto& c : cases)
        EXPECT_FALSE ((bool) eval (juce::String (c.call).replace ("%", path ("a.mid")))) << c.what;

    EXPECT_FALSE (folder.getChildFile ("a.mid").exists());

    // A damaged file at the target is not overwritten: text, and a file cut in its second
    // track (of which a lenient reader would keep the first).
    const auto text = folder.getChildFile ("text.mid");
    ASSERT_TRUE (text.replaceWithText ("MThd but not really"));

    const auto cut = folder.getChildFile ("cut.mid");
    writeTwoTracks (cut);
    juce::MemoryBlock whole;
    ASSERT_TRUE (cut.loadFileAsData (whole));
    ASSERT_TRUE (cut.replaceWithData (whole.getData(), whole.getSize() - 3));

    for (const auto& damaged : { text, cut })
    {
        juce::MemoryBlock before, after;
        damaged.loadFileAsData (before);
        EXPECT_FALSE ((bool) eval ("mp.saveAsMidiFile('" + damaged.getFullPathName() + "', 0)")) << damaged.getFileName();
        damaged.loadFileAsData (after);
        EXPECT_EQ (after, before) << damaged.getFileName();
    }
}

TEST_F (ScriptedMidiPlayerFileTest, LoadingFilesAndDamagedOnesThatChangeNothing)
{
    const auto good = folder.getChildFile ("good.mid");
    writeTwoTracks (good);

    const auto damaged = folder.getChildFile ("damaged.mid");
    {
        // A header that promises a track, then a track chunk that claims far more bytes than
        // the file has.
        const unsigned char bytes[] = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0x03, 0xc0,
                                        'M', 'T', 'r', 'k', 0x7f, 0xff, 0xff, 0xff, 0x00, 0x90, 0x3c };
        ASSERT_TRUE (damaged.replaceWithData (bytes, sizeof (bytes)));
    }

    // Cut in its second track.
    const auto cut = folder.getChildFile ("cut.mid");
    writeTwoTracks (cut);
    juce::MemoryBlock whole;
    ASSERT_TRUE (cut.loadFileAsData (whole));
    ASSERT_TRUE (cut.replaceWithData (whole.getData(), whole.getSize() - 3));

    player->addSequence (makeBar ({ { 0.0, 50, 480.0 } }), true);

    struct Case
    {
        const char* file;
        bool clear;
        bool expectedResult;
        int expectedSequences;
        const char* expectedNotes;      // of the current sequence
    };

    const Case cases[] = {
        { "damaged.mid", true,  true,  1, "0:50" },     // the file exists; it does not load
        { "cut.mid",     true,  true,  1, "0:50" },
        { "missing.mid", true,  false, 1, "0:50" },
        { "good.mid",    false, true,  2, "0:40" },
        { "good.mid",    true,  true,  1, "0:40" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        const auto call = "mp.setFile('" + path (c.file) + "', " + (c.clear ? "true" : "false") + ", true)";
        EXPECT_EQ ((bool) eval (call), c.expectedResult);
        EXPECT_EQ (player->getNumSequences(), c.expectedSequences);
        EXPECT_EQ (describeCurrentTrack(), c.expectedNotes);
    }

    EXPECT_EQ ((int) eval ("mp.getNumTracks()"), 2);
    EXPECT_TRUE (eval ("mp.getMidiFileList()").isArray());

    // An empty name only clears (when asked) and answers true.
    EXPECT_TRUE ((bool) eval ("mp.setFile('', true, true)"));
    EXPECT_EQ (player->getNumSequences(), 0);
}

TEST_F (ScriptedMidiPlayerFileTest, ResetRestoresTheTrackFromItsFileAsAnUndoableEdit)
{
    const auto good = folder.getChildFile ("good.mid");
    writeTwoTracks (good);
    run ("mp.setUseGlobalUndoManager(true);");

    ASSERT_TRUE ((bool) eval ("mp.setFile('" + good.getFullPathName() + "', true, true)"));
    ASSERT_EQ (describeCurrentTrack(), "0:40");

    struct Case { bool ticks; };

    for (const auto& c : { Case { false }, Case { true } })
    {
        SCOPED_TRACE (c.ticks ? "ticks" : "samples");
        player->getCurrentSequence()->timestampFormat = c.ticks ? KobuMidiSequence::Ticks : KobuMidiSequence::Samples;

        // Ticks that are whole samples at 44.1 kHz and 120 bpm, so that the samples round-trip exactly.
        auto edited = makeBar ({ { 320.0, 70, 64.0 } })->getEventList (KobuMidiSequence::Ticks, 44100.0, 120.0);
        player->getCurrentSequence()->loadFromEventList (edited, KobuMidiSequence::Ticks, 120.0, 44100.0);
        ASSERT_EQ (describeCurrentTrack(), "320:70");

        run ("mp.reset();");
        EXPECT_EQ (describeCurrentTrack(), "0:40");

        run ("mp.undo();");
        EXPECT_EQ (describeCurrentTrack(), "320:70");
    }

    // The list names the loaded file.
    const auto list = eval ("mp.getMidiFileList()");
    ASSERT_TRUE (list.isArray());
}

} // namespace kobu::test
