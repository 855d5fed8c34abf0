// The overlays of a MIDI player: the looper's loops and layout, the file drop zone's file
// test and the MIDI file it drags out, the notes of a sequence as rectangles, and the note
// and controller viewers painted.

#include "../MidiPlayerTestHelpers.h"

#include "complexdata/ui/TableEditor.h"
#include "ui/midi/MidiFileDragAndDropper.h"
#include "ui/laf/GlobalKobuLookAndFeel.h"
#include "ui/laf/GlobalLookAndFeelProvider.h"
#include "ui/midi/MidiLooper.h"
#include "ui/midi/MidiOverlayFactory.h"
#include "ui/midi/SimpleCCViewer.h"
#include "ui/midi/SimpleMidiViewer.h"
#include "support/ComponentImage.h"
#include "../../../complexdata/ui/EditorMouse.h"
#include "support/ReferenceImage.h"

namespace kobu::test
{

namespace
{
    /** A sequence of a MIDI file of the tracks (960 ticks per quarter), with controllers on
        the first track, fixed at a number of 4/4 bars.
    */
    KobuMidiSequence::Ptr makeSequenceWithControllers (const std::vector<std::vector<TestNote>>& tracks,
                                                       const std::vector<std::tuple<double, int, int>>& controllers, double numBars)
    {
        juce::MidiFile file;
        // At this resolution a 4/4 bar is 3840 ticks, so tick 1920 in the tests below is the
        // middle of a bar.
        file.setTicksPerQuarterNote (960);

        for (size_t t = 0; t < tracks.size(); ++t)
        {
            juce::MidiMessageSequence track;

            for (const auto& n : tracks[t])
            {
                track.addEvent (juce::MidiMessage::noteOn (1, n.number, (juce::uint8) 100), n.on);
                track.addEvent (juce::MidiMessage::noteOff (1, n.number), n.off);
            }

            if (t == 0)
                for (const auto& [tick, number, value] : controllers)
                    track.addEvent (juce::MidiMessage::controllerEvent (1, number, value), tick);

            // Pairing looks for each note-off after its note-on, so the events have to be in time
            // order first. The controllers are already in the track by now and are sorted with the
            // notes.
            track.sort();
            track.updateMatchedPairs();
            file.addTrack (track);
        }

        KobuMidiSequence::Ptr seq = new KobuMidiSequence();
        seq->loadFromMidiFile (file);
        // The number of bars has to be set before the length is fixed, because the length is taken
        // from the signature. Two bars give 7680 ticks, wherever the last note ends.
        seq->signature.numBars = numBars;
        seq->fixLengthToTimeSignature();
        return seq;
    }

    juce::MidiFile readMidiFile (const juce::File& f)
    {
        juce::MidiFile file;
        juce::FileInputStream in (f);
        // A function that returns a value cannot use the ASSERT macros, so a failure is only
        // recorded here and the caller checks the number of tracks before using one.
        EXPECT_TRUE (in.openedOk()) << f.getFullPathName();
        EXPECT_TRUE (file.readFrom (in)) << f.getFullPathName();
        return file;
    }

    double endOfTrackTick (const juce::MidiMessageSequence& track)
    {
        for (auto* e : track)
            if (e->message.isEndOfTrackMetaEvent())
                return e->message.getTimeStamp();

        // No event has a negative time in these tests, so -1 cannot be mistaken for a real end of
        // track.
        return -1.0;
    }
} // namespace

//==============================================================================
using MidiLooperTest = PlayerTest;

TEST_F (MidiLooperTest, AddMakesNumberedLoopsOfTheChosenLength)
{
    MidiLooper looper (player);
    // The synchronous notification lets the looper handle the choice before the first click. Id 2
    // stands for two bars, which is 8 quarters in 4/4.
    looper.lengthSelector.setSelectedId (2, juce::sendNotificationSync);

    for (int i = 0; i < 3; ++i)
        looper.addButton.triggerClick();

    // triggerClick only posts the click, so the loops appear once the message loop has run.
    ASSERT_TRUE (runMessageLoopUntil ("three loops to be added", [&] { return player->getNumSequences() == 3; }));

    for (int i = 1; i <= 3; ++i)
    {
        // Sequences are numbered from 1, hence the loop from 1 to 3.
        auto seq = player->getSequence (i);
        EXPECT_EQ (seq->id.toString(), "Loop " + juce::String (i));
        EXPECT_DOUBLE_EQ (seq->getLengthInQuarters(), 8.0);
        EXPECT_DOUBLE_EQ (seq->signature.numBars, 2.0);
        EXPECT_EQ (seq->getNumTracks(), 1);
    }

    EXPECT_EQ (player->getCurrentSequence()->id.toString(), "Loop 3");
}

TEST_F (MidiLooperTest, ChosenLengthFixesTheCurrentSequenceInItsSignature)
{
    auto seq = addFourBars ({ { { 0.0, 60, 960.0 } } });
    // This is a copy. Changing it has no effect on the sequence until it is handed back through
    // setSignatureWithFixedLength.
    auto signature = seq->signature;
    signature.nominator = 3.0;
    seq->setSignatureWithFixedLength (signature);

    MidiLooper looper (player);
    looper.lengthSelector.setSelectedId (4, juce::sendNotificationSync);

    EXPECT_DOUBLE_EQ (seq->getLengthInQuarters(), 16.0);
    // The chosen length of 16 quarters is kept and the bars follow from it: with three quarters to
    // a bar, 16 / 3 gives about 5.33 bars, so the number of bars need not be whole.
    EXPECT_NEAR (seq->signature.numBars, 16.0 * 4.0 * 0.25 / 3.0, 1e-12);
}

TEST_F (MidiLooperTest, ControlRowPlacesTheSelectorAndTheButtons)
{
    MidiLooper looper (player);
    // The widths add up to exactly 300: 128 for the selector, twice 70 for add and clear, and 32
    // for undo.
    looper.setSize (300, 92);

    EXPECT_EQ (looper.lengthSelector.getBounds(), juce::Rectangle<int> (0, 0, 128, 32));
    EXPECT_EQ (looper.addButton.getBounds(), juce::Rectangle<int> (128, 0, 70, 32));
    EXPECT_EQ (looper.clearButton.getBounds(), juce::Rectangle<int> (198, 0, 70, 32));
    EXPECT_EQ (looper.undoButton.getBounds(), juce::Rectangle<int> (268, 0, 32, 32));

    // A component lower than the 32 pixels of the row squeezes the row to its own height.
    looper.setSize (300, 20);
    EXPECT_EQ (looper.addButton.getHeight(), 20);
    EXPECT_TRUE (looper.getCoveredRecordedNotes().isEmpty());
}

TEST_F (MidiLooperTest, LengthSelectorDrawsWithTheInstancesGlobalLook)
{
    // The factory hands the overlay out as its base type, so the cast is needed to reach the
    // selector.
    std::unique_ptr<MidiPlayerBaseType> looper (MidiOverlayFactory::getInstance().createOverlay ("Looper", player));
    auto* l = dynamic_cast<MidiLooper*> (looper.get());
    ASSERT_NE (l, nullptr);

    // The selector's colours are read by the global look's combo box; any other look
    // leaves them unused.
    EXPECT_EQ (&l->lengthSelector.getLookAndFeel(), &GlobalLookAndFeelProvider::getFor (&mc));
    EXPECT_NE (dynamic_cast<GlobalKobuLookAndFeel*> (&l->lengthSelector.getLookAndFeel()), nullptr);
    EXPECT_EQ (l->lengthSelector.findColour (MidiPlayerBaseType::itemColour1Id), juce::Colour (0x66333333));
}

TEST_F (MidiLooperTest, ClearEmptiesTheTrackAsOneUndoableEdit)
{
    juce::UndoManager um;
    player->setUndoManager (&um);
    // Two notes make four events, a note-on and a note-off each. The wait after the undo looks for
    // this count.
    auto seq = addFourBars ({ { { 0.0, 60, 960.0 }, { 1920.0, 64, 2880.0 } } });

    MidiLooper looper (player);
    looper.clearButton.triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ("the track to be emptied", [&] { return seq->getEventList (1, 48000.0, 120.0).isEmpty(); }));

    // A single undo has to bring back both notes, which shows that the clear was recorded as one
    // step and not note by note.
    looper.undoButton.triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ("the notes to come back", [&] { return seq->getEventList (1, 48000.0, 120.0).size() == 4; }));
    // The undo manager is a local of this test while the player belongs to the fixture, so the
    // player must let go of it before it is destroyed.
    player->setUndoManager (nullptr);
}

//==============================================================================
TEST (MidiFileDragAndDropper, AcceptsFilesWhoseExtensionHoldsMid)
{
    struct Case { const char* path; bool accepted; };

    // Only the extension counts, and in lower case: ".MID" is refused, as are a folder named
    // "x.mid" and a name without an extension.
    for (const auto& c : { Case { "/x/loop.mid", true }, Case { "/x/loop.midi", true }, Case { "/x/loop.MID", false },
                           Case { "/x/loop.wav", false }, Case { "/x.mid/loop", false }, Case { "loop", false } })
        EXPECT_EQ (MidiFileDragAndDropper::isMidiFilePath (c.path), c.accepted) << c.path;

    MidiFileDragAndDropper dropper (nullptr);
    EXPECT_TRUE (dropper.isInterestedInFileDrag ({ "/x/a.midi" }));
    // Two files are refused even though each would be accepted alone, because a drop loads a
    // single sequence.
    EXPECT_FALSE (dropper.isInterestedInFileDrag ({ "/x/a.mid", "/x/b.mid" }));
    EXPECT_EQ (dropper.getText(), "Drop MIDI file here");

    // Outside a panel its text is set in the framework's default face at 14, the embedded one.
    EXPECT_TRUE (test::drawsTextOnlyInEmbeddedFaces ([]
    {
        MidiFileDragAndDropper fresh (nullptr);
        fresh.setSize (200, 40);
        return test::paintIntoImage (fresh);
    }));
}

using MidiFileDragOutTest = PlayerTest;

TEST_F (MidiFileDragOutTest, WritesTheCurrentTrackUpToTheEndOfItsBars)
{
    // The second track ends with a note-off at tick 4800, well before the end of the two bars at
    // 7680. That gap lets the test tell the end of the last note from the end of the bars.
    auto seq = makeSequenceWithControllers ({ { { 0.0, 60, 960.0 } }, { { 960.0, 72, 1920.0 }, { 3840.0, 74, 4800.0 } } }, {}, 2.0);
    seq->id = juce::Identifier ("Loop 3");
    player->addSequence (seq, true);
    // The track attribute counts from 1, so 2 selects the second track.
    player->setAttribute (MidiPlayer::CurrentTrack, 2.0f, dispatch::dontDispatch);

    MidiFileDragAndDropper dropper (player);
    EXPECT_EQ (dropper.getText(), "Drop MIDI file or Drag to external target");

    const auto first = dropper.createDragFile();
    ASSERT_TRUE (first.existsAsFile());
    EXPECT_EQ (first.getFileName(), "Loop 3.mid");
    EXPECT_EQ (first.getParentDirectory(), juce::File::getSpecialLocation (juce::File::tempDirectory));

    const auto file = readMidiFile (first);
    EXPECT_EQ (file.getTimeFormat(), 960);
    // Asserted, because the lines below dereference the first track.
    ASSERT_EQ (file.getNumTracks(), 1);
    // Two bars of 3840 ticks. The silence after the last note is kept, so the loop has its full
    // length in the program it is dragged to.
    EXPECT_DOUBLE_EQ (endOfTrackTick (*file.getTrack (0)), 7680.0);

    // Only the second track went out: its two notes.
    int notes = 0;

    for (auto* e : *file.getTrack (0))
    {
        if (e->message.isNoteOn())
        {
            ++notes;
            EXPECT_TRUE (e->message.getNoteNumber() == 72 || e->message.getNoteNumber() == 74) << e->message.getNoteNumber();
        }
    }

    EXPECT_EQ (notes, 2);

    // The name is taken while the first file exists.
    const auto second = dropper.createDragFile();
    EXPECT_EQ (second.getFileName(), "Loop 3(2).mid");

    // The files go into the shared temporary folder. If the first were left there, the next run
    // would get "Loop 3(2).mid" as its first name and fail.
    EXPECT_TRUE (first.deleteFile());
    EXPECT_TRUE (second.deleteFile());
}

TEST_F (MidiFileDragOutTest, FileNameIsALegalNameInsideTheTemporaryFolder)
{
    struct Case { const char* id; const char* fileName; };

    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);

    // Separators and colons are dropped and so are leading dots, which leaves "escape" of
    // "../../escape". When nothing remains, the name falls back to "temp".
    for (const auto& c : { Case { "", "temp.mid" }, Case { "../../escape", "escape.mid" }, Case { "a/b:c", "abc.mid" },
                           Case { "..", "temp.mid" } })
    {
        auto seq = makeSequenceWithControllers ({ { { 0.0, 60, 960.0 } } }, {}, 1.0);

        // An Identifier must not be made from empty text, so this case leaves the sequence with
        // the id it was created with.
        if (juce::String (c.id).isNotEmpty())
            seq->id = juce::Identifier (c.id);

        const auto f = seq->writeTemporaryMidiFile();
        EXPECT_EQ (f.getParentDirectory(), temp) << c.id;
        EXPECT_EQ (f.getFileName(), c.fileName) << c.id;
        EXPECT_TRUE (f.existsAsFile()) << c.id;
        // Removed in each pass, because the last case expects "temp.mid" again and would get a
        // numbered name if the first case's file were still there.
        f.deleteFile();
    }
}

TEST_F (MidiFileDragOutTest, DroppedFileBecomesTheCurrentSequence)
{
    auto source = makeSequenceWithControllers ({ { { 0.0, 60, 960.0 }, { 960.0, 67, 1920.0 } } }, {}, 1.0);
    source->id = juce::Identifier ("Dropped");
    const auto f = source->writeTemporaryMidiFile();

    MidiFileDragAndDropper dropper (player);
    dropper.filesDropped ({ f.getFullPathName() }, 0, 0);

    ASSERT_EQ (player->getNumSequences(), 1);
    // Two notes with an on and an off each survive the way through the file.
    EXPECT_EQ (player->getCurrentSequence()->getEventList (1, 48000.0, 120.0).size(), 4);
    EXPECT_FALSE (dropper.isHovering());

    // A file that does not load adds nothing.
    dropper.filesDropped ({ f.getSiblingFile ("missing.mid").getFullPathName() }, 0, 0);
    // The count is still 1, so the failed load neither adds an empty sequence nor removes the one
    // dropped before.
    EXPECT_EQ (player->getNumSequences(), 1);
    f.deleteFile();
}

//==============================================================================
TEST (KobuMidiSequenceNoteRectangles, NotesAreSpansOfTheLengthAndRowsOfPitch)
{
    auto seq = makeSequenceWithControllers ({ { { 0.0, 127, 960.0 }, { 1920.0, 0, 3840.0 }, { 3840.0, 64, 4800.0 } } }, {}, 1.0);

    // An empty target area asks for normalised values, where the length of the sequence and the
    // 128 pitches each span 0 to 1.
    const auto normalised = seq->getNoteRectangles ({});
    ASSERT_EQ (normalised.getNumRectangles(), 2) << "the note at the end is left out";
    // The note lasts 960 of 3840 ticks, a width of 0.25. Rows run downwards from the highest
    // pitch, so note 127 is in row 0.
    EXPECT_EQ (normalised.getRectangle (0), juce::Rectangle<float> (0.0f, 0.0f, 0.25f, 1.0f / 128.0f));
    // It starts at 1920 / 3840 = 0.5 and lasts the other half of the bar. Note 0 is in the last
    // row, whose top is at 127 / 128.
    EXPECT_EQ (normalised.getRectangle (1), juce::Rectangle<float> (0.5f, 127.0f / 128.0f, 0.5f, 1.0f / 128.0f));

    const auto scaled = seq->getNoteRectangles ({ 0.0f, 0.0f, 400.0f, 128.0f });
    // The same note scaled to the area: 0.5 * 400 = 200 for both the left edge and the width, and
    // one pixel for each pitch.
    EXPECT_EQ (scaled.getRectangle (1), juce::Rectangle<float> (200.0f, 127.0f, 200.0f, 1.0f));

    // A sequence without any track gives an empty list, even when there is an area to fill.
    EXPECT_TRUE (KobuMidiSequence().getNoteRectangles ({ 0.0f, 0.0f, 10.0f, 10.0f }).isEmpty());
}

//==============================================================================
using MidiViewerTest = PlayerTest;

TEST_F (MidiViewerTest, ControllerViewerMakesOneTableForEachController)
{
    player->addSequence (makeSequenceWithControllers ({ { { 0.0, 60, 960.0 } } },
                                                      { { 0.0, 1, 0 }, { 1920.0, 1, 127 }, { 960.0, 11, 64 } }, 1.0), true);

    SimpleCCViewer viewer (player);
    const auto& tables = viewer.getControllerTables();
    ASSERT_EQ (tables.size(), 2);
    EXPECT_EQ (tables[0]->controllerNumber, 1);
    EXPECT_EQ (tables[1]->controllerNumber, 11);

    // CC 1 rises to 127 at the middle of the bar.
    bool hasTop = false;

    // Tick 1920 of 3840 gives x = 0.5 and the value 127 gives y = 1. The points are single
    // precision, so they are compared with a tolerance.
    for (const auto& p : tables[0]->table.getGraphPoints())
        hasTop = hasTop || (std::abs (p.x - 0.5f) < 1e-6f && std::abs (p.y - 1.0f) < 1e-6f);

    EXPECT_TRUE (hasTop);

    viewer.setSize (400, 200);
    viewer.toggleLane (1);
    viewer.toggleLane (0);
    ASSERT_EQ (viewer.getNumLanes(), 2);
    // Two open lanes share the height of 200 equally. The 30 pixels on the left stay free of lanes
    // and notes alike.
    EXPECT_EQ (viewer.getLaneEditor (0)->getBounds(), juce::Rectangle<int> (30, 0, 370, 100));
    EXPECT_EQ (viewer.getLaneEditor (1)->getBounds(), juce::Rectangle<int> (30, 100, 370, 100));
    // The notes keep the whole height with lanes open, so the lanes lie over the same area instead
    // of taking space from it.
    EXPECT_EQ (viewer.getNoteViewer().getBounds(), juce::Rectangle<int> (30, 0, 370, 200));

    // Toggling an open lane closes it, and the remaining lane moves up to index 0.
    viewer.toggleLane (1);
    EXPECT_EQ (viewer.getNumLanes(), 1);
    // Compared by address: the lane edits the viewer's own table of controller 1 and not a copy of
    // it.
    EXPECT_EQ (viewer.getLaneEditor (0)->getEditedTable(), &tables[0]->table);
}

TEST_F (MidiViewerTest, NoteViewerWithTwoControllerLanesLooksAsBefore)
{
    player->addSequence (makeSequenceWithControllers ({ { { 0.0, 60, 960.0 }, { 960.0, 64, 1920.0 }, { 1920.0, 67, 3840.0 },
                                                          { 2880.0, 72, 3600.0 } } },
                                                      { { 0.0, 1, 10 }, { 1920.0, 1, 120 }, { 3000.0, 1, 40 },
                                                        { 480.0, 74, 100 }, { 2400.0, 74, 20 } }, 1.0), true);

    SimpleCCViewer viewer (player);
    // The colours are set explicitly, so that the reference image does not depend on the defaults.
    viewer.setColour (MidiPlayerBaseType::bgColourId, juce::Colour (0xff202020));
    viewer.getNoteViewer().setColour (MidiPlayerBaseType::bgColourId, juce::Colour (0xff303030));
    viewer.getNoteViewer().setColour (MidiPlayerBaseType::itemColour1Id, juce::Colour (0xffd0d0d0));
    viewer.setSize (400, 200);
    viewer.toggleLane (0);
    viewer.toggleLane (1);

    // Notes drawn, and the playhead at the start.
    EXPECT_EQ (viewer.getNoteViewer().getNoteRectangles().getNumRectangles(), 4);
    EXPECT_EQ (viewer.getNoteViewer().getPlayheadPosition(), 0.0);
    EXPECT_MATCHES_REFERENCE_IMAGES (viewer, "midi-viewer-two-cc-lanes");

    // The lanes' controller numbers are set in the embedded face, whatever fonts the system has.
    EXPECT_TRUE (test::drawsTextOnlyInEmbeddedFaces (viewer));
}

TEST_F (MidiViewerTest, APressSeeksAPlayingPlayerOnReleaseAndOnlyShowsThePlayheadOfAStoppedOne)
{
    addFourBars ({ { { 0.0, 60, 960.0 } } });

    SimpleMidiViewer viewer (player);
    viewer.setSize (400, 80);
    EditorMouse mouse (viewer);

    struct Case { bool playing; int expectedState; float expectedPosition; const char* what; };

    for (const auto& c : { Case { true, MidiPlayer::Play, 0.6f, "a playing player goes on at the release" },
                           Case { false, MidiPlayer::Stop, 0.0f, "a stopped player stays where it was" } })
    {
        SCOPED_TRACE (c.what);
        // Both cases share one player. Without this reset the second would start from the 0.6
        // where the first one ended.
        player->stop (0);
        player->setAttribute (MidiPlayer::CurrentPosition, 0.0f, dispatch::dontDispatch);

        if (c.playing)
        {
            ASSERT_TRUE (player->play (0));
            renderBlock();
            ASSERT_EQ (player->getPlayState(), MidiPlayer::Play);
        }

        // From 20 % to 60 % of the width: the playhead follows the mouse while it is pressed.
        mouse.down ({ 80.0f, 40.0f });
        EXPECT_NE (player->getPlayState(), MidiPlayer::Play) << "the press stops the player";
        // The press at 80 of 400 pixels already moves the playhead to 0.2, before any drag.
        EXPECT_NEAR (viewer.getPlayheadPosition(), 0.2, 1.0e-6) << "single precision";
        mouse.dragTo ({ 240.0f, 40.0f });
        EXPECT_NEAR (viewer.getPlayheadPosition(), 0.6, 1.0e-6);
        mouse.up();

        EXPECT_EQ (player->getPlayState(), c.expectedState);
        // The drag ended at 240 / 400 = 0.6. A playing player takes that position, while a stopped
        // one ignores it and remains at 0.
        EXPECT_NEAR (player->getAttribute (MidiPlayer::CurrentPosition), c.expectedPosition, 1.0e-4f);
        EXPECT_NEAR (viewer.getPlayheadPosition(), c.expectedPosition, 1.0e-4) << "the released playhead is the player's";
    }
}

TEST_F (MidiViewerTest, AViewerWhosePlayerIsGoneShowsOnlyItsBackgroundAndIgnoresTheMouse)
{
    addFourBars ({ { { 0.0, 60, 7680.0 } } });

    SimpleMidiViewer viewer (player);
    viewer.setColour (MidiPlayerBaseType::bgColourId, juce::Colour (0xff204060));
    viewer.setSize (400, 80);
    // Makes sure that there was a note to draw, since otherwise a plain background at the end
    // would prove nothing.
    ASSERT_EQ (viewer.getNoteRectangles().getNumRectangles(), 1);

    // The player goes while the viewer shows its notes.
    synth->getMidiProcessorChain()->getHandler()->remove (player, true);
    // Cleared at once, so that nothing later in the test can reach the removed player through this
    // pointer.
    player = nullptr;

    EditorMouse mouse (viewer);
    mouse.down ({ 200.0f, 40.0f });
    // With a player, a press at 200 of 400 pixels would put the playhead at 0.5, so exactly 0
    // shows that the press was ignored.
    EXPECT_EQ (viewer.getPlayheadPosition(), 0.0) << "a press without a player shows no playhead";

    const auto image = test::paintIntoImage (viewer);

    // A grid of points is sampled instead of each pixel, and the assertion ends the test at the
    // first wrong one rather than reporting every point.
    for (int y = 0; y < image.getHeight(); y += 4)
        for (int x = 0; x < image.getWidth(); x += 2)
            ASSERT_EQ (image.getPixelAt (x, y), juce::Colour (0xff204060)) << "at " << x << ", " << y;

    // The release after an ignored press goes through the viewer without a player too, and must
    // leave the playhead at the start.
    mouse.up();
    EXPECT_EQ (viewer.getPlayheadPosition(), 0.0);
}

} // namespace kobu::test
