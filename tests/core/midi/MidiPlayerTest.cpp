// The MIDI player through the real MIDI processor chain and audio callback: creation and the
// stored state, the block's ticks and event times, loops, bypass, the attributes, recording
// with the overdub updater, undoable edits, and the metronome effect that follows a player.

#include "core/midi/MidiPlayerTestHelpers.h"
#include "modules/effects/MidiMetronome.h"
#include "support/WriterThread.h"

#include <functional>
#include <map>

namespace kobu::test
{

using Type = KobuEvent::Type;

TEST_F (PlayerTest, FactoryCreatesThePlayerWithItsSevenAttributes)
{
    // Selecting nothing and adding nothing first matters here: the checks read the player as the
    // fixture made it, so a sequence added before them would change the defaults below.
    EXPECT_EQ (player->getType().toString(), "MidiPlayer");
    EXPECT_EQ (player->getName(), "MIDI Player");
    EXPECT_EQ (player->getDescription(), "A player for MIDI sequences.");
    EXPECT_TRUE (player->isProcessingWholeBuffer());

    // The names stand in the order of the attribute indices. Swapping two attributes leaves the
    // count at seven but fails the comparison by index.
    const char* names[] = { "CurrentPosition", "CurrentSequence", "CurrentTrack", "LoopEnabled", "LoopStart", "LoopEnd", "PlaybackSpeed" };
    ASSERT_EQ (player->getNumAttributeIds(), 7);

    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (player->getAttributeId (i).toString(), names[i]);

    // A fresh player: no sequence, track 1, loop on, speed 1.
    EXPECT_EQ (player->getAttribute (MidiPlayer::CurrentSequence), 0.0f);
    EXPECT_EQ (player->getAttribute (MidiPlayer::CurrentTrack), 1.0f);
    EXPECT_EQ (player->getAttribute (MidiPlayer::LoopEnabled), 1.0f);
    EXPECT_EQ (player->getAttribute (MidiPlayer::PlaybackSpeed), 1.0f);
    // Without a current sequence play refuses and returns false, which is why the other tests
    // assert its result before they render.
    EXPECT_FALSE (player->play (0));
}

TEST_F (PlayerTest, StoredStateRestoresWithItsDefaults)
{
    addFourBars ({ { { 0.0, 60, 960.0 } } });
    addFourBars ({ { { 0.0, 62, 960.0 } } });
    // One file reference is added for two sequences, so the stored list has to pair the first
    // sequence with the file and give the second an empty name.
    player->getFileReferences().add (PoolHelpers::Reference (&mc, "{PROJECT_FOLDER}groove.mid", FileHandlerBase::MidiFiles));
    player->setAttribute (MidiPlayer::PlaybackSpeed, 2.0f, dispatch::dontDispatch);
    player->setAttribute (MidiPlayer::LoopEnabled, 1.0f, dispatch::dontDispatch);

    const auto tree = player->storeAsValueTree();
    const auto files = tree.getChildWithName ("MidiFiles");
    ASSERT_EQ (files.getNumChildren(), 2);
    EXPECT_EQ (files.getChild (0)["FileName"].toString(), "{PROJECT_FOLDER}groove.mid");
    EXPECT_EQ (files.getChild (1)["FileName"].toString(), "");
    // The stored index counts from 1, as the attribute does: the second sequence added is the
    // current one and is stored as 2, leaving 0 for "no sequence".
    EXPECT_EQ ((double) tree["CurrentSequence"], 2.0);
    EXPECT_EQ ((double) tree["PlaybackSpeed"], 2.0);

    MidiPlayer restored (&mc, "Restored");
    restored.restoreFromValueTree (tree);
    EXPECT_EQ (restored.getNumSequences(), 2);
    EXPECT_EQ (restored.getAttribute (MidiPlayer::CurrentSequence), 2.0f);
    EXPECT_EQ (restored.getAttribute (MidiPlayer::PlaybackSpeed), 2.0f);
    // The two players differ in their ID only, so the copy gets the new ID and everything else has
    // to come through the round trip unchanged.
    auto expected = tree.createCopy();
    expected.setProperty ("ID", "Restored", nullptr);
    EXPECT_TRUE (restored.storeAsValueTree().isEquivalentTo (expected)) << expected.toXmlString() << restored.storeAsValueTree().toXmlString();

    // Without the properties: the loop off, no sequence, speed 1.
    auto bare = tree.createCopy();

    // These defaults are not those of a fresh player: a new player has its loop on, while a stored
    // state without the property turns it off.
    for (auto* id : { "LoopEnabled", "CurrentSequence", "PlaybackSpeed" })
        bare.removeProperty (id, nullptr);

    restored.restoreFromValueTree (bare);
    EXPECT_EQ (restored.getAttribute (MidiPlayer::LoopEnabled), 0.0f);
    EXPECT_EQ (restored.getAttribute (MidiPlayer::CurrentSequence), 0.0f);
    EXPECT_EQ (restored.getCurrentSequence(), nullptr);
    EXPECT_EQ (restored.getAttribute (MidiPlayer::PlaybackSpeed), 1.0f);
    // Restoring replaces the list instead of adding to it: this player already held two sequences
    // from the first restore and still holds two, not four.
    EXPECT_EQ (restored.getNumSequences(), 2);
}

TEST_F (PlayerTest, DamagedStoredSequenceGivesAnEmptyOneAndRestoringGoesOn)
{
    addFourBars ({ { { 0.0, 60, 960.0 } } });
    addFourBars ({ { { 0.0, 62, 960.0 } } });
    auto tree = player->storeAsValueTree();
    // Only the first sequence's data is damaged, so the second one shows whether restoring went on
    // past the failure.
    tree.getChildWithName ("MidiFiles").getChild (0).setProperty ("Data", "3000000000.abc", nullptr);

    MidiPlayer restored (&mc, "Restored");
    restored.restoreFromValueTree (tree);
    ASSERT_EQ (restored.getNumSequences(), 2);
    // The damaged entry keeps its place as an empty sequence. Were it skipped, the count would be
    // 1 and the later sequence would move to another index, which a stored CurrentSequence would
    // then miss.
    EXPECT_EQ (restored.getSequence (1)->getNumTracks(), 0);
    EXPECT_EQ (restored.getSequence (2)->getNumTracks(), 1);
}

TEST_F (PlayerTest, BlockAdvancesTheTicksOfTheHostTempo)
{
    struct Case { float speed; double ratio; double ticks; };
    // At 120 bpm, 960 ticks a quarter and 48 kHz a sample is 2 x 960 / 48000 = 0.04 ticks, so a
    // block of 512 samples is 20.48. Speed 2 doubles that to 40.96, and a global ratio of 0.5
    // halves it to 10.24.
    const Case cases[] = { { 1.0f, 1.0, 20.48 }, { 2.0f, 1.0, 40.96 }, { 1.0f, 0.5, 10.24 } };

    addFourBars ({ { { 0.0, 60, 960.0 } } });

    for (const auto& c : cases)
    {
        player->setAttribute (MidiPlayer::PlaybackSpeed, c.speed, dispatch::dontDispatch);
        mc.setGlobalPlaybackRatio (c.ratio);
        // The player is still playing from the case before. Calling play again restarts it at the
        // beginning, so the expected ticks of each case count from zero.
        ASSERT_TRUE (player->play (0));

        renderBlock();
        // This value is the tempo's alone and is the same in all three cases; speed and global
        // ratio act on the advance of the place, not on it.
        EXPECT_NEAR (player->getTicksPerSample(), 0.04, 1e-12);
        EXPECT_NEAR (player->getPlaybackPositionInTicks(), c.ticks, 1e-9) << c.speed << " " << c.ratio;
        // The position attribute is the place as a fraction of the four bars, 4 x 4 x 960 = 15360
        // ticks: 20.48 ticks give about 0.00133. It is a float, hence the wider tolerance.
        EXPECT_NEAR (player->getAttribute (MidiPlayer::CurrentPosition), c.ticks / 15360.0, 1e-6);
    }
}

TEST_F (PlayerTest, PlayOffsetShiftsTheBlocksEvents)
{
    addFourBars ({ { { 0.0, 60, 5.0 } } });

    // The player's own events, before the generator puts them on the 8-sample raster.
    ASSERT_TRUE (player->play (100));
    // The player is called directly with a buffer of its own, so the timestamps are seen before
    // the chain touches them.
    KobuEventBuffer buffer;
    player->processWholeBuffer (buffer, 512);

    ASSERT_EQ (buffer.getNumUsed(), 2);
    EXPECT_TRUE (buffer.getEvent (0).isNoteOn());
    EXPECT_EQ (buffer.getEvent (0).getTimestamp(), 100);
    EXPECT_TRUE (buffer.getEvent (0).isArtificial());
    EXPECT_EQ (buffer.getEvent (0).getChannel(), 1);
    EXPECT_EQ (buffer.getEvent (1).getTimestamp(), 100 + 125);     // 5 ticks of 25 samples
    // The shared event id is what ties a note-off to its note-on; other tests here count hanging
    // notes by it.
    EXPECT_EQ (buffer.getEvent (0).getEventId(), buffer.getEvent (1).getEventId());
    // Playback begins at sample 100, so the block advances by the remaining 512 - 100 = 412
    // samples only, which is 16.48 ticks.
    EXPECT_NEAR (player->getPlaybackPositionInTicks(), 412 * 0.04, 1e-9);

    // Through the chain the same block lands on the raster.
    ASSERT_TRUE (player->play (100));
    const auto events = renderBlock();
    ASSERT_EQ (count (events, Type::NoteOn), 1);
    // The raster rounds down: 100 lies between 96 and 104 and becomes 96, that is 12 x 8.
    EXPECT_EQ (events[0].getTimestamp(), 96);
}

TEST_F (PlayerTest, NoteOffLaterThanTheBlockComesThroughTheFutureBuffer)
{
    addFourBars ({ { { 0.0, 60, 960.0 } } });
    player->setAttribute (MidiPlayer::PlaybackSpeed, 2.0f, dispatch::dontDispatch);
    ASSERT_TRUE (player->play (0));

    // -1 stands for "not heard yet". It ends the loop below once the note-off arrives and makes
    // the final checks fail if either event never comes.
    int onAt = -1, offAt = -1;

    for (int block = 0; block < 30 && offAt < 0; ++block)
    {
        for (const auto& e : renderBlock())
        {
            if (e.isNoteOn())  onAt = block * 512 + e.getTimestamp();
            if (e.isNoteOff()) offAt = block * 512 + e.getTimestamp();
        }
    }

    EXPECT_EQ (onAt, 0);
    // 960 ticks at speed 2 are 960 / 0.08 = 12000 samples. That is sample 224 of block 23 (23 x
    // 512 = 11776), far outside the block that holds the note-on.
    EXPECT_EQ (offAt, 12000);
}

TEST_F (PlayerTest, ANoteThatFindsTheBlocksBufferFullIsLeftOutWithItsEnd)
{
    // A controller and 200 short notes at the start: the block's 256 places hold the controller
    // and 127 whole notes; the 128th note-on would take the last place and leave its note-off
    // (and its voice sounding) out.
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::controllerEvent (1, 1, 64), 0.0);

    for (int i = 0; i < 200; ++i)
    {
        // The first hundred notes use channel 1 and the second hundred channel 2, so no two share
        // both channel and key and each note-off can match only its own note-on.
        track.addEvent (juce::MidiMessage::noteOn (1 + i / 100, 20 + i % 100, (juce::uint8) 100), 0.0);
        track.addEvent (juce::MidiMessage::noteOff (1 + i / 100, 20 + i % 100), 1.0);
    }

    addFourBarTrack (track);
    ASSERT_TRUE (player->play (0));

    // Counts note-ons minus note-offs for each event id. Zero for every id means that each note in
    // the block brought its end along.
    std::map<int, int> sounding;
    int numOn = 0;

    for (const auto& e : renderBlock())
    {
        if (e.isNoteOn())
        {
            ++numOn;
            ++sounding[e.getEventId()];
        }
        else if (e.isNoteOff())
        {
            --sounding[e.getEventId()];
        }
    }

    // The controller and 127 pairs take 1 + 2 x 127 = 255 places. The last place stays free, since
    // it can't hold both halves of another note.
    EXPECT_EQ (numOn, 127);

    for (const auto& [id, count] : sounding)
        EXPECT_EQ (count, 0) << "the note of event id " << id << " hangs";
}

TEST_F (PlayerTest, ANoteEndingAfterTheBlockStartsWhereTheChainCanScheduleItsEnd)
{
    struct Case
    {
        const char* filler;
        KobuEvent event;
        bool played;    // a note-off takes the place of a controller, never of a note
    };

    // The filler decides the outcome: among controllers one gives way to the note-off, among
    // note-ons none does, and then the note itself must not start.
    const Case cases[] = {
        { "controllers", KobuEvent (Type::Controller, 1, 1, 64), true },
        { "note-ons", KobuEvent (Type::NoteOn, 1, 100, 100), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.filler);

        // The chain's buffer of later events is filled with events due after the note's end
        // (12,000 samples), which have left it by the end of the case.
        auto* chain = synth->getMidiProcessorChain();
        // The second case relies on the first having drained this buffer. Left-over events would
        // make the mix of fillers something other than what the case names.
        ASSERT_EQ (chain->getFutureEventBuffer().getNumUsed(), 0);

        // With 256 places the fillers are due at samples 13000 to 13255. They are still waiting
        // when the note-off of sample 12000 needs its place.
        for (int i = 0; i < KobuEventBuffer::bufferSize; ++i)
        {
            auto e = c.event;
            e.setTimestamp (13000 + i);
            chain->addEventToBuffer (e);
        }

        ASSERT_TRUE (chain->getFutureEventBuffer().isFull());

        player->clearSequences (false);
        addFourBars ({ { { 0.0, 60, 960.0 } } });
        player->setAttribute (MidiPlayer::PlaybackSpeed, 2.0f, dispatch::dontDispatch);
        ASSERT_TRUE (player->play (0));

        int onAt = -1, offAt = -1;
        // The two ids begin unequal, so the comparison below can't pass unless both events were
        // seen and their ids read.
        uint16_t onId = 0, offId = 1;

        // The loop runs all 30 blocks instead of ending at the note-off. They cover 15360 samples,
        // past the last filler at 13255, which leaves the buffer empty for the next case.
        for (int block = 0; block < 30; ++block)
        {
            for (const auto& e : renderBlock())
            {
                // The key is checked as well because the fillers of the second case are note-ons
                // of key 100 and come out in the same blocks.
                if (e.isNoteOn() && e.getNoteNumber() == 60)  { onAt = block * 512 + e.getTimestamp(); onId = e.getEventId(); }
                if (e.isNoteOff() && e.getNoteNumber() == 60) { offAt = block * 512 + e.getTimestamp(); offId = e.getEventId(); }
            }
        }

        player->stop (0);

        if (c.played)
        {
            EXPECT_EQ (onAt, 0);
            EXPECT_EQ (offAt, 12000);
            EXPECT_EQ (onId, offId);
        }
        else
        {
            // A note that started without a place for its end would sound on, so neither half may
            // be heard.
            EXPECT_EQ (onAt, -1) << "a note whose end found no room";
            EXPECT_EQ (offAt, -1);
        }
    }
}

TEST_F (PlayerTest, APlayerAddedWithoutAnOwnerGetsTheChainsGeneratorAndKeepsItsLateNoteOffs)
{
    // Made directly, not by the chain's factory: the chain gives it its generator.
    auto* direct = new MidiPlayer (&mc, "Direct");
    // There is no owner yet at this point, so the one found after the add below can have come from
    // the chain only.
    ASSERT_EQ (direct->getOwnerSynth(), nullptr);
    synth->getMidiProcessorChain()->getHandler()->add (direct, nullptr);
    EXPECT_EQ (direct->getOwnerSynth(), synth.get());

    // The fixture's own player gets no sequence in this test, so every note heard comes from the
    // player added here.
    direct->addSequence (makeSequence ({ { { 0.0, 60, 960.0 } } }, 15360.0), true);
    ASSERT_TRUE (direct->play (0));

    int onAt = -1, offAt = -1;

    // 960 ticks at 0.04 ticks a sample are 24000 samples, which lies in block 46 (46 x 512 =
    // 23552). Sixty blocks leave some room beyond that.
    for (int block = 0; block < 60 && offAt < 0; ++block)
    {
        for (const auto& e : renderBlock())
        {
            if (e.isNoteOn())  onAt = block * 512 + e.getTimestamp();
            if (e.isNoteOff()) offAt = block * 512 + e.getTimestamp();
        }
    }

    // A quarter at 120 bpm and 48 kHz: the note-off is 23 blocks after its note-on.
    EXPECT_EQ (onAt, 0);
    // The note-off is due long after its own block, so it has to wait in the chain's buffer of
    // later events; this shows that a player added this way reaches that buffer.
    EXPECT_EQ (offAt, 24000);
}

// A block longer than the loop passes the loop's end more than once. The player may then leave out
// repeats, but it must not send the same note twice in one block.
TEST_F (PlayerTest, LoopShorterThanABlockPlaysEachEventOncePerBlock)
{
    auto seq = addFourBars ({ { { 0.0, 60, 20.0 }, { 60.0, 62, 80.0 } } });
    seq->signature.normalisedLoopEnd = 0.01;    // 153.6 ticks
    player->setAttribute (MidiPlayer::PlaybackSpeed, 16.0f, dispatch::dontDispatch);  // 327.68 ticks a block
    ASSERT_TRUE (player->play (0));

    int total = 0;

    for (int block = 0; block < 8; ++block)
    {
        const auto events = renderBlock();
        std::vector<int> numbers;

        for (const auto& e : events)
            if (e.isNoteOn())
                numbers.push_back (e.getNoteNumber());

        // The block covers 327.68 / 153.6, or a little over two, loop lengths, so a player that
        // played each pass would give a note two or three times here.
        EXPECT_LE (std::count (numbers.begin(), numbers.end(), 60), 1) << block;
        EXPECT_LE (std::count (numbers.begin(), numbers.end(), 62), 1) << block;
        total += (int) numbers.size();
    }

    // The upper bounds above would also hold for a silent player. This asks for one note a block
    // on average.
    EXPECT_GE (total, 8);
}

TEST_F (PlayerTest, BypassedPlayerAdvancesAndPlaysControllersButNoNotes)
{
    // All four events lie within the first 20.48 ticks, so a single block shows which of them the
    // bypass lets through.
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
    track.addEvent (juce::MidiMessage::controllerEvent (1, 1, 64), 2.0);
    track.addEvent (juce::MidiMessage::pitchWheel (1, 9000), 4.0);
    track.addEvent (juce::MidiMessage::noteOff (1, 60), 6.0);
    addFourBarTrack (track);

    player->setBypassed (true, dispatch::dontDispatch);
    ASSERT_TRUE (player->play (0));
    const auto events = renderBlock();

    EXPECT_EQ (count (events, Type::NoteOn), 0);
    EXPECT_EQ (count (events, Type::NoteOff), 0);
    EXPECT_EQ (count (events, Type::Controller), 1);
    EXPECT_EQ (count (events, Type::PitchBend), 1);
    // The place moves exactly as without bypass, so a player switched back on goes on in time
    // instead of where it was bypassed.
    EXPECT_NEAR (player->getPlaybackPositionInTicks(), 20.48, 1e-9);
}

TEST_F (PlayerTest, AttributesClampAndSelect)
{
    auto seq = addFourBars ({ { { 0.0, 60, 960.0 } } });

    // "LoopEnd" 0 keeps one beat: 1/16 of four bars of 4/4.
    player->setAttribute (MidiPlayer::LoopEnd, 0.0f, dispatch::dontDispatch);
    EXPECT_DOUBLE_EQ (player->getLoopEnd(), 1.0 / 16.0);

    // The end has just been set to 1/16, and the start must stay one beat, also 1/16, before it.
    // The 0.5 is therefore held at 0. The order of the two calls matters for this result.
    player->setAttribute (MidiPlayer::LoopStart, 0.5f, dispatch::dontDispatch);
    EXPECT_DOUBLE_EQ (player->getLoopStart(), 0.0);

    // The speed is kept between 0.01 and 16; a value in between passes unchanged.
    struct SpeedCase { float value, expected; };
    for (auto c : { SpeedCase { 0.001f, 0.01f }, SpeedCase { 100.0f, 16.0f }, SpeedCase { 1.5f, 1.5f } })
    {
        player->setAttribute (MidiPlayer::PlaybackSpeed, c.value, dispatch::dontDispatch);
        EXPECT_FLOAT_EQ (player->getAttribute (MidiPlayer::PlaybackSpeed), c.expected) << c.value;
    }

    auto second = makeSequence ({ { { 0.0, 60, 960.0 } } }, 3840.0);
    player->addSequence (second, false);

    // An index beyond the list selects the last sequence, here the second of two, whereas 0 is a
    // valid choice that selects none.
    player->setAttribute (MidiPlayer::CurrentSequence, 99.0f, dispatch::dontDispatch);
    EXPECT_EQ (player->getCurrentSequence(), second);
    player->setAttribute (MidiPlayer::CurrentSequence, 0.0f, dispatch::dontDispatch);
    EXPECT_EQ (player->getCurrentSequence(), nullptr);
    EXPECT_EQ (player->getAttribute (MidiPlayer::CurrentSequence), 0.0f);

    // Tracks count from 1 and have no "none": a value below the range becomes the first track.
    player->setAttribute (MidiPlayer::CurrentTrack, -3.0f, dispatch::dontDispatch);
    EXPECT_EQ (player->getAttribute (MidiPlayer::CurrentTrack), 1.0f);
}

TEST_F (PlayerTest, ChangingTheTrackWhilePlayingGoesOnFromThePlayersPlace)
{
    // The switch comes at about tick 1126, after the note at 960 of the first track. The
    // second track's notes after that place play; the one before it does not.
    struct Case { const char* name; std::vector<TestNote> firstTrack; };
    const Case cases[] =
    {
        { "first track has a later note", { { 0.0, 60, 100.0 }, { 960.0, 62, 1060.0 }, { 4000.0, 64, 4100.0 } } },
        { "first track has played all its notes", { { 0.0, 60, 100.0 }, { 960.0, 62, 1060.0 } } },
    };

    for (const auto& c : cases)
    {
        player->clearSequences (false);
        // The case before left the second track selected, so the first has to be chosen again
        // before the notes are added and played.
        player->setAttribute (MidiPlayer::CurrentTrack, 1.0f, dispatch::dontDispatch);
        addFourBars ({ c.firstTrack, { { 480.0, 70, 500.0 }, { 1440.0, 72, 1500.0 }, { 2400.0, 74, 2500.0 } } });
        ASSERT_TRUE (player->play (0));

        // 55 blocks x 20.48 ticks are 1126.4 ticks: past the note at 960 in the first track and
        // before the one at 1440 in the second.
        for (int i = 0; i < 55; ++i)
            renderBlock();

        // Guards the premise. If the switch came before tick 480, note 70 would rightly play and
        // the expected list would be wrong.
        ASSERT_GT (player->getPlaybackPositionInTicks(), 1100.0) << c.name;
        player->setAttribute (MidiPlayer::CurrentTrack, 2.0f, dispatch::dontDispatch);

        // 70 at tick 480 is already behind and must not be caught up on; 72 and 74 are ahead and
        // must not be lost, even when the first track had no further event to play.
        EXPECT_EQ (playNotesUntil (3000.0), (std::vector<int> { 72, 74 })) << c.name;
        player->stop (0);
        // What a stop sends comes out with the next block, so this one takes it away before the
        // next case listens for notes.
        renderBlock();
    }
}

TEST_F (PlayerTest, ChangingTheSequenceWhilePlayingAnotherTrackGoesOnFromThePlayersPlace)
{
    // The player plays the second track; the new sequence has the first track selected
    // until the block selects the player's track in it.
    addFourBars ({ { { 0.0, 60, 100.0 } }, { { 0.0, 61, 100.0 }, { 960.0, 63, 1060.0 } } });
    player->setAttribute (MidiPlayer::CurrentTrack, 2.0f, dispatch::dontDispatch);

    // The first track of the new sequence has its own note at tick 1200, just after the switch at
    // about 1126. If the block read this track before selecting the player's, 42 would be heard.
    auto second = makeSequence ({ { { 0.0, 40, 100.0 }, { 1200.0, 42, 1300.0 } },
                                  { { 480.0, 70, 500.0 }, { 1440.0, 72, 1500.0 }, { 2400.0, 74, 2500.0 } } }, 15360.0);
    player->addSequence (second, false);
    // The sequence counts its tracks from 0 and the player from 1: the sequence stands on its
    // first track while the player is set to its second.
    ASSERT_EQ (second->getCurrentTrackIndex(), 0);
    ASSERT_TRUE (player->play (0));

    for (int i = 0; i < 55; ++i)
        renderBlock();

    player->setAttribute (MidiPlayer::CurrentSequence, 2.0f, dispatch::dontDispatch);

    EXPECT_EQ (playNotesUntil (3000.0), (std::vector<int> { 72, 74 }));
}

TEST_F (PlayerTest, LoopOfASequenceWithoutBarsStaysANumber)
{
    // Nothing is loaded into this sequence, so it has no tracks and no bars, and one beat can't be
    // expressed as a fraction of its length.
    KobuMidiSequence::Ptr empty = new KobuMidiSequence();
    player->addSequence (empty, true);

    // With no bars the one-beat distance between start and end does not apply, and both values are
    // kept exactly as given.
    player->setAttribute (MidiPlayer::LoopEnd, 0.5f, dispatch::dontDispatch);
    player->setAttribute (MidiPlayer::LoopStart, 0.25f, dispatch::dontDispatch);
    EXPECT_DOUBLE_EQ (player->getLoopEnd(), 0.5);
    EXPECT_DOUBLE_EQ (player->getLoopStart(), 0.25);

    ASSERT_TRUE (player->play (0));
    EXPECT_TRUE (renderBlock().empty());
    // The place can't be divided by a length of zero, so the test asks for a number rather than
    // for a certain one.
    EXPECT_FALSE (std::isnan (player->getAttribute (MidiPlayer::CurrentPosition)));
}

TEST_F (PlayerTest, PlaybackSourceReportsTheStateThePositionAndTheSequencesSignature)
{
    // The reference is taken before any sequence exists and used to the end of the test, so each
    // answer has to come from the player's present state.
    auto& source = player->getPlaybackSource();
    EXPECT_FALSE (source.getCurrentSequenceInfo().hasSequence);

    auto seq = addFourBars ({ { { 0.0, 60, 960.0 } } });
    seq->signature.nominator = 3.0;
    seq->signature.denominator = 8.0;

    // The signature was changed after the sequence was added; the info must show the 3/8 of now,
    // not the values at the time of adding.
    const auto info = source.getCurrentSequenceInfo();
    EXPECT_TRUE (info.hasSequence);
    EXPECT_EQ (info.numerator, 3.0);
    EXPECT_EQ (info.denominator, 8.0);
    EXPECT_DOUBLE_EQ (info.lengthInQuarters, seq->signature.getNumQuarters());

    EXPECT_EQ (source.getPlayState(), MidiPlaybackSource::PlayState::Stop);
    ASSERT_TRUE (player->play (0));
    renderBlock();
    EXPECT_EQ (source.getPlayState(), MidiPlaybackSource::PlayState::Play);
    EXPECT_NEAR (source.getPlaybackPosition(), player->getAttribute (MidiPlayer::CurrentPosition), 1e-6);
    // The comparison above would also hold if both positions had stayed at zero.
    EXPECT_GT (source.getPlaybackPosition(), 0.0);

    // The new state is visible without rendering another block.
    player->record (0);
    EXPECT_EQ (source.getPlayState(), MidiPlaybackSource::PlayState::Record);
}

TEST_F (PlayerTest, MetronomeRestoredWithThePlayersIdClicksWhileItPlays)
{
    addFourBars ({ { { 0.0, 60, 960.0 } } });

    MidiMetronome metronome (&mc, "Metronome");
    // Storing a fresh metronome gives a complete state to edit, so the restore below differs from
    // the defaults in these three properties only.
    auto state = metronome.storeAsValueTree();
    state.setProperty ("PlayerID", "Player", nullptr);
    state.setProperty ("Enabled", 1.0, nullptr);
    state.setProperty ("NoiseAmount", 0.0, nullptr);
    metronome.restoreFromValueTree (state);

    // The connection is made by the restore itself, which finds the player by its ID; the test
    // never connects the two by hand.
    ASSERT_EQ (metronome.getConnectedPlayer(), &player->getPlaybackSource());
    EXPECT_EQ (metronome.storeAsValueTree().getProperty ("PlayerID").toString(), "Player");

    // The metronome is not part of the rendered chain, so the test has to prepare it and call its
    // effect itself.
    metronome.prepareToPlay (48000.0, 512);

    // Each call starts from a cleared buffer, so the magnitude it returns is the metronome's own
    // sound and nothing left from an earlier block.
    const auto renderMetronome = [&]
    {
        juce::AudioBuffer<float> b (2, 512);
        b.clear();
        metronome.applyEffect (b, 0, 512);
        return b.getMagnitude (0, 512);
    };

    EXPECT_EQ (renderMetronome(), 0.0f) << "a stopped player gives no click";

    ASSERT_TRUE (player->play (0));
    // The player's block has to come first: the metronome follows the place of the player, which
    // moves only when the player renders.
    renderBlock();
    EXPECT_GT (renderMetronome(), 0.01f) << "the first beat clicks";

    ASSERT_TRUE (player->stop (0));
    renderBlock();
    // The comparison is exact: after the stop not even the tail of the earlier click may remain.
    EXPECT_EQ (renderMetronome(), 0.0f);
}

TEST_F (PlayerTest, WithoutLoopThePlayerStopsPastTheEnd)
{
    auto seq = addFourBars ({ { { 0.0, 60, 10.0 } } });
    seq->signature.normalisedLoopEnd = 0.002;   // 30.72 ticks: two blocks
    player->setAttribute (MidiPlayer::LoopEnabled, 0.0f, dispatch::dontDispatch);
    ASSERT_TRUE (player->play (0));

    // The end at 30.72 ticks is passed in the second block, which reaches 40.96. The further
    // blocks show that the player stays stopped.
    for (int block = 0; block < 4; ++block)
        renderBlock();

    EXPECT_EQ (player->getPlayState(), MidiPlayer::Stop);
    // Stopping at the end also puts the place back to the start instead of leaving it at the end.
    EXPECT_EQ (player->getAttribute (MidiPlayer::CurrentPosition), 0.0f);
}

TEST_F (PlayerTest, WithoutLoopASequenceHeldOverTheEndStopsThereInsteadOfWrapping)
{
    // 16 ticks before the end, another thread holds the sequence for longer than the late
    // stretch the blocks keep (4096 samples): the oldest blocks are let go unplayed, and
    // their ticks lead past the end.
    addFourBars ({ { { 100.0, 60, 200.0 } } });
    player->setAttribute (MidiPlayer::LoopEnabled, 0.0f, dispatch::dontDispatch);
    ASSERT_TRUE (player->play (0));
    // 0.999 x 15360 is about tick 15344.6, less than one block of 20.48 ticks before the end. No
    // block has been rendered yet, so the note at tick 100 has not played.
    player->setAttribute (MidiPlayer::CurrentPosition, 0.999f, dispatch::dontDispatch);

    {
        const WriterThread held (MidiPlayerTestAccess::getCurrentSequenceLock (*player));
        // Without this wait the blocks below could be rendered before the other thread has the
        // lock, and the test would pass without testing anything.
        ASSERT_TRUE (held.waitUntilHolding()) << "the other thread never took the sequence";

        // Ten blocks are 5120 samples, more than the 4096 that are kept, so some blocks have to be
        // let go.
        for (int block = 0; block < 10; ++block)
            renderBlock();
    }

    int numNotes = 0;

    // The lock is free again here and the player handles what it kept. The note at tick 100 could
    // be heard only after a return to the start.
    for (int block = 0; block < 4; ++block)
        numNotes += count (renderBlock(), Type::NoteOn);

    EXPECT_EQ (numNotes, 0) << "the player came back to the start of the sequence";
    EXPECT_EQ (player->getPlayState(), MidiPlayer::Stop);
}

TEST_F (PlayerTest, StopReleasesTheSustainPedalOfTheChannelsThatHoldIt)
{
    std::vector<std::vector<TestNote>> tracks (16);
    KobuMidiSequence::Ptr seq = new KobuMidiSequence();
    juce::MidiFile file;
    file.setTicksPerQuarterNote (960);

    // Every track has its pedal event on channel 1 in the file. Only the tracks at index 2 and 15,
    // numbers 3 and 16 for the player, press the pedal; the others send 0.
    for (int t = 0; t < 16; ++t)
    {
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::controllerEvent (1, 64, t == 2 || t == 15 ? 127 : 0), 1.0);
        file.addTrack (track);
    }

    seq->loadFromMidiFile (file);
    seq->signature.numBars = 4.0;
    seq->fixLengthToTimeSignature();
    player->addSequence (seq, true);

    // The second track starts without a stop in between, so both pedals are still down when the
    // stop below comes.
    for (int track : { 3, 16 })
    {
        player->setAttribute (MidiPlayer::CurrentTrack, (float) track, dispatch::dontDispatch);
        ASSERT_TRUE (player->play (0));
        renderBlock();
    }

    ASSERT_TRUE (player->stop (0));
    // The releases come out with the block after the stop, not from the stop call itself.
    const auto events = renderBlock();

    std::vector<int> channels;

    for (const auto& e : events)
        if (e.isController() && e.getControllerNumber() == 64 && e.getControllerValue() == 0)
            channels.push_back (e.getChannel());

    // The order of the releases is left open; only the set of channels counts. They are the
    // numbers of the two tracks played, not channel 1 of the file and not all sixteen.
    std::sort (channels.begin(), channels.end());
    EXPECT_EQ (channels, (std::vector<int> { 3, 16 }));
}

TEST_F (PlayerTest, ClearingReleasesTheSequencesOnTheCallingThread)
{
    auto seq = addFourBars ({ { { 0.0, 60, 960.0 } } });
    // The weak reference watches the sequence without keeping it alive.
    juce::WeakReference<KobuMidiSequence> weak (seq.get());
    ASSERT_TRUE (player->play (0));
    renderBlock();

    // The test's own reference has to go first, or the sequence would outlive the clear whatever
    // the player does. The check after it shows that the player still holds one.
    seq = nullptr;
    ASSERT_NE (weak.get(), nullptr);
    player->clearSequences (true);
    // The sequence is gone as soon as the call returns. No later block has to run for it, so the
    // audio thread can't be the one that frees it.
    EXPECT_EQ (weak.get(), nullptr);

    // The next block finds no sequence and plays nothing.
    EXPECT_TRUE (renderBlock().empty());
}

TEST_F (PlayerTest, ClockSyncStartsAtTheFirstGridEventAndStopsWithTheHost)
{
    addFourBars ({ { { 0.0, 60, 960.0 } } });

    // Without clock sync the grid and the host transport change nothing.
    player->onGridChange (0, 10, true);
    player->onTransportChange (false, 0.0);
    EXPECT_EQ (player->getPlayState(), MidiPlayer::Stop);

    player->syncToMasterClock.store (true);
    // The last argument tells the first grid event from the later ones; a later one does not start
    // a waiting player.
    player->onGridChange (0, 10, false);
    EXPECT_EQ (player->getPlayState(), MidiPlayer::Stop);

    player->onGridChange (0, 10, true);
    EXPECT_EQ (player->getPlayState(), MidiPlayer::Play);

    player->onTransportChange (false, 0.0);
    EXPECT_EQ (player->getPlayState(), MidiPlayer::Stop);

    // Armed for recording: the next start records; an all-notes-off only disarms.
    player->recordOnNextPlaybackStart.store (true);
    player->onGridChange (4, 0, true);
    EXPECT_EQ (player->getPlayState(), MidiPlayer::Record);
    // Grid index 4 of the clock's grid (a quarter by default): four quarters from the start.
    EXPECT_NEAR (player->getPlaybackPositionInTicks(), 4.0 * 960.0, 1e-9);

    // The player has to stand still again, since arming concerns the next start.
    player->stop (0);
    player->recordOnNextPlaybackStart.store (true);
    auto allOff = KobuEvent::createEngineAllNotesOff();
    player->processKobuEvent (allOff);
    EXPECT_FALSE (player->recordOnNextPlaybackStart.load());

    // A resync moves the place by the host position.
    player->play (0);
    // The host position is in quarters: 2.0 x 960 = 1920 ticks. It replaces the place that play
    // had just set to zero.
    player->onResync (2.0);
    EXPECT_NEAR (player->getPlaybackPositionInTicks(), 1920.0, 1e-9);
    EXPECT_NEAR (player->getAttribute (MidiPlayer::CurrentPosition), 1920.0 / 15360.0, 1e-6);
}

TEST_F (PlayerTest, AHostsAllNotesOffIsAControllerThatLeavesRecordingArmed)
{
    // MIDI becomes events of the controller type for every controller, 123 (all notes off)
    // included: a host's all-notes-off reaches the player as controller 123 and leaves a
    // recording armed for the next clock start. Only the engine's own all-notes-off event
    // disarms it.
    addFourBars ({ { { 0.0, 60, 960.0 } } });
    player->syncToMasterClock.store (true);
    player->recordOnNextPlaybackStart.store (true);

    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    // The message goes the whole way through the audio callback, because the conversion from MIDI
    // to events is what this test is about.
    const auto events = renderBlock (512, host);

    EXPECT_EQ (count (events, KobuEvent::Type::Controller), 1);
    EXPECT_EQ (count (events, KobuEvent::Type::AllNotesOff), 0);
    EXPECT_TRUE (player->recordOnNextPlaybackStart.load());

    // The request takes effect in the next block, where the engine's own event passes the player.
    mc.requestAllNotesOff();
    const auto afterRequest = renderBlock();

    EXPECT_EQ (count (afterRequest, KobuEvent::Type::AllNotesOff), 1);
    EXPECT_FALSE (player->recordOnNextPlaybackStart.load());
}

TEST_F (PlayerTest, PlaybackListenersHearEveryTransportChange)
{
    // A listener told of a restart reads the new place, not that of the playback before.
    struct Listener : public MidiPlayer::PlaybackListener
    {
        explicit Listener (MidiPlayer& p) : player (p) {}

        void playbackChanged (int timestamp, MidiPlayer::PlayState s) override
        {
            changes.push_back ({ timestamp, s });
            // The place is read inside the callback. A player that told its listeners before it
            // reset the place would be caught here, though a look afterwards would find nothing
            // wrong.
            ticks.push_back (player.getPlaybackPositionInTicks());
        }

        MidiPlayer& player;
        std::vector<std::pair<int, MidiPlayer::PlayState>> changes;
        std::vector<double> ticks;
    } listener (*player);

    addFourBars ({ { { 0.0, 60, 960.0 } } });
    player->addPlaybackListener (&listener);
    player->play (3);

    // These blocks move the place away from zero, so that "goes on from the place" and "starts
    // again" give different values below.
    for (int i = 0; i < 4; ++i)
        renderBlock();

    player->record (5);
    player->play (7);
    renderBlock();
    player->stop (9);
    player->play (11);
    // Once removed, the listener must not hear the play that follows, so the expected list ends
    // with timestamp 11.
    player->removePlaybackListener (&listener);
    player->play (0);

    // Each change carries the timestamp given to the call, in the order of the calls.
    const std::vector<std::pair<int, MidiPlayer::PlayState>> expected
        { { 3, MidiPlayer::Play }, { 5, MidiPlayer::Record }, { 7, MidiPlayer::Play }, { 9, MidiPlayer::Stop }, { 11, MidiPlayer::Play } };
    EXPECT_EQ (listener.changes, expected);
    ASSERT_EQ (listener.ticks.size(), expected.size());
    EXPECT_GT (listener.ticks[2], 0.0) << "a play from recording goes on from the place";
    EXPECT_EQ (listener.ticks[4], 0.0) << "a play after a stop starts again";
}

TEST_F (PlayerTest, SequenceListenersAreToldOnTheMessageThread)
{
    struct Listener : public MidiPlayer::SequenceListener
    {
        void sequenceLoaded (KobuMidiSequence::Ptr s) override  { loaded.push_back (s); }
        void sequencesCleared() override                        { ++numCleared; }
        std::vector<KobuMidiSequence::Ptr> loaded;
        int numCleared = 0;
    } listener;

    player->registerSequenceListener (&listener);
    auto seq = addFourBars ({ { { 0.0, 60, 960.0 } } });
    // Adding a sequence only posts the news. The listener hears of it when the message loop runs,
    // which happens in the wait below.
    EXPECT_TRUE (listener.loaded.empty());

    ASSERT_TRUE (runMessageLoopUntil ("the listener to hear of the sequence", [&] { return ! listener.loaded.empty(); }));
    EXPECT_EQ (listener.loaded.front(), seq);

    player->clearSequences (true);
    // Clearing is different from loading here: the listener has been told by the time the call
    // returns, without a turn of the message loop.
    EXPECT_EQ (listener.numCleared, 1);
    // The listener lives on this function's stack and has to leave the player's list before it
    // goes out of scope.
    player->unregisterSequenceListener (&listener);
}

TEST_F (PlayerTest, ARegisteredSequenceListenerKeepsItsPlace)
{
    // Listeners are told in the order they registered; registering again neither adds an
    // entry nor moves the listener behind the others.
    std::vector<char> told;

    struct Listener : public MidiPlayer::SequenceListener
    {
        Listener (std::vector<char>& l, char n) : log (l), name (n) {}
        void sequenceLoaded (KobuMidiSequence::Ptr) override    { log.push_back (name); }
        void sequencesCleared() override                        {}
        std::vector<char>& log;
        const char name;
    } a (told, 'a'), b (told, 'b');

    player->registerSequenceListener (&a);
    player->registerSequenceListener (&b);
    player->registerSequenceListener (&a);

    addFourBars ({ { { 0.0, 60, 960.0 } } });
    ASSERT_TRUE (runMessageLoopUntil ("both listeners to hear of the sequence", [&] { return told.size() >= 2; }));
    // The wait ends at the second entry. Handling the remaining messages gives a surplus third
    // call, from the repeated registration, the chance to show up.
    dispatchPendingMessages();
    EXPECT_EQ (told, (std::vector<char> { 'a', 'b' }));

    // Unregistering removes the listener; the others stay where they were.
    told.clear();
    player->unregisterSequenceListener (&a);
    addFourBars ({ { { 0.0, 62, 960.0 } } });
    ASSERT_TRUE (runMessageLoopUntil ("the remaining listener to hear of the sequence", [&] { return ! told.empty(); }));
    // As above: a late call to the removed listener would arrive here and fail the comparison.
    dispatchPendingMessages();
    EXPECT_EQ (told, (std::vector<char> { 'b' }));
    player->unregisterSequenceListener (&b);
}

//==============================================================================
class RecordingTest : public PlayerTest
{
protected:
    /** Renders a block with the host events, then lets the overdub updater run once. */
    std::vector<KobuEvent> recordBlock (juce::MidiBuffer midi = {})
    {
        auto events = renderBlock (512, midi);
        // The updater is called by hand on this thread, so each merge happens at a known point,
        // right after its block, and not whenever a timer fires.
        player->getOverdubUpdater().timerCallback();
        return events;
    }

    static juce::MidiBuffer noteOn (int note, int position = 0)
    {
        juce::MidiBuffer b;
        b.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), position);
        return b;
    }

    static juce::MidiBuffer noteOff (int note, int position = 0)
    {
        juce::MidiBuffer b;
        b.addEvent (juce::MidiMessage::noteOff (1, note), position);
        return b;
    }

    std::vector<KobuEvent> trackEvents()
    {
        // Reads the track that is selected at the moment of the call, with timestamps in whole
        // ticks. A test that changes the track therefore changes what this returns.
        return toVector (player->getCurrentSequence()->getEventList (KobuMidiSequence::Ticks, 48000.0, 120.0));
    }

    static std::vector<KobuEvent> toVector (const juce::Array<KobuEvent>& a)
    {
        return { a.begin(), a.end() };
    }
};

TEST_F (RecordingTest, NoteAppearsAtTheFirstMergeAfterItsRelease)
{
    addFourBars ({ {} });
    player->record (0);

    recordBlock (noteOn (64));
    recordBlock();
    // A held note has no end yet and is kept apart as pending, so two merges have passed without
    // writing anything.
    EXPECT_TRUE (trackEvents().empty());
    EXPECT_EQ (player->getNumPendingNotes(), 1);

    recordBlock (noteOff (64));
    const auto events = trackEvents();
    ASSERT_EQ (events.size(), 2u);
    EXPECT_TRUE (events[0].isNoteOn());
    EXPECT_EQ (events[0].getNoteNumber(), 64);
    // Struck at the first block's start: the block had advanced 20.48 ticks already.
    EXPECT_EQ (events[0].getTimestamp(), 20);
    EXPECT_TRUE (events[1].isNoteOff());
    // Released in the third block: 3 x 20.48 = 61.44 ticks, of which the whole part is kept.
    EXPECT_EQ (events[1].getTimestamp(), 61);
    EXPECT_EQ (player->getNumPendingNotes(), 0);
}

TEST_F (RecordingTest, NoteHeldAcrossTheLoopEndEndsBeforeIt)
{
    auto seq = addFourBars ({ {} });
    seq->signature.normalisedLoopEnd = 0.1;     // loop end at tick 1536
    player->record (0);

    recordBlock (noteOn (64));

    // Together with the first block these make 81 blocks, or about 1659 ticks, and the loop ends
    // at 1536, after 75 of them.
    for (int block = 0; block < 80; ++block)
        recordBlock();

    auto events = trackEvents();
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[0].getTimestamp(), 20);
    EXPECT_TRUE (events[1].isNoteOff());
    // The last tick inside the loop. An end at 1536 would fall on the loop end, which playback
    // wraps at.
    EXPECT_EQ (events[1].getTimestamp(), 1535);

    // The real release finds no pending note.
    recordBlock (noteOff (64));
    recordBlock();
    // The release must not add a second note-off: the note was already written and closed at the
    // wrap.
    EXPECT_EQ (trackEvents().size(), 2u);
    EXPECT_EQ (player->getPlayState(), MidiPlayer::Record);
}

TEST_F (RecordingTest, ANoteReleasedBeforeTheLoopEndKeepsItsEndWhileTheReleaseWaits)
{
    // The release meets the record processors' list being changed by another thread, and
    // waits for it until after the loop end: the note still ends where it was released.
    auto seq = addFourBars ({ {} });
    seq->signature.normalisedLoopEnd = 0.1;     // loop end at tick 1536
    player->record (0);

    recordBlock (noteOn (64));

    for (int block = 0; block < 40; ++block)
        recordBlock();

    {
        // Held by another thread for this scope only. The release arrives under the lock and the
        // blocks after it pass the loop end, all before the lock is given back.
        const WriterThread held (MidiPlayerTestAccess::getRecordProcessorLock (*player));
        ASSERT_TRUE (held.waitUntilHolding()) << "the other thread never took the record processors' list";
        recordBlock (noteOff (64));

        for (int block = 0; block < 40; ++block)
            recordBlock();
    }

    // With the lock free again, the waiting release can pass the processors and be merged.
    for (int block = 0; block < 4; ++block)
        recordBlock();

    const auto events = trackEvents();
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[0].getTimestamp(), 20);
    EXPECT_TRUE (events[1].isNoteOff());
    // The note was struck in the first block and released in the 42nd: 42 x 20.48 = 860.16. Ended
    // at the wrap it would read 1535.
    EXPECT_EQ (events[1].getTimestamp(), 860) << "the note was ended at the loop end, not where it was released";
}

TEST_F (RecordingTest, ANoteHeldWhileTheTrackChangesEndsOnItsOwnChannel)
{
    addFourBars ({ {}, {} });
    player->record (0);

    recordBlock (noteOn (64));
    // The change falls between the note-on and the note-off, so the two are recorded with
    // different tracks selected.
    player->setAttribute (MidiPlayer::CurrentTrack, 2.0f, dispatch::dontDispatch);
    recordBlock (noteOff (64));
    ASSERT_EQ (player->getNumPendingNotes(), 0);

    // Without its end on the same channel the track would keep a note-on that never ends
    // (and list neither of them).
    const auto events = trackEvents();
    // The merge takes the note only once it is complete, so the pair is found in the track now
    // selected, the second.
    ASSERT_EQ (events.size(), 2u);
    EXPECT_TRUE (events[0].isNoteOn());
    EXPECT_TRUE (events[1].isNoteOff());
    // The note-off takes the channel its note-on was recorded with, not that of the track selected
    // at the release.
    EXPECT_EQ (events[1].getChannel(), events[0].getChannel());
}

TEST_F (RecordingTest, AMergeKeepsTheEndsOfNotesShorterThanATick)
{
    // The merge reads the track back at whole ticks: each of the short notes then starts and
    // ends at the same tick, and must still end. The long notes, held across them, end in the
    // opposite order.
    std::vector<TestNote> notes;

    // Each note lasts half a tick, from 0.2 to 0.7 past a multiple of 60. Read at whole ticks its
    // length is zero.
    for (int n = 0; n < 64; ++n)
        notes.push_back ({ n * 60.0 + 0.2, 40 + n % 24, n * 60.0 + 0.7 });

    // Later starts have earlier ends: the first note runs from tick 1 to 3830, the last from 3601
    // to 3680. Ends handed out in order of start would go to the wrong notes.
    for (int n = 0; n < 16; ++n)
        notes.push_back ({ n * 240.0 + 1.0, 70 + n, 3830.0 - n * 10.0 });

    addFourBars ({ notes });
    player->record (0);
    // This extra note is there to cause a merge, which rebuilds the whole track, the notes above
    // included.
    recordBlock (noteOn (100));
    recordBlock (noteOff (100));
    ASSERT_EQ (player->getNumPendingNotes(), 0);

    player->stop (0);
    renderBlock();
    player->play (0);

    // One bar (3,840 ticks) lasts 188 blocks of 512 samples.
    std::map<int, int> soundingById;
    int numOn = 0;

    // 200 blocks are 4096 ticks, past the last end at 3830 and well before the end of the four
    // bars, so no note plays twice.
    for (int block = 0; block < 200; ++block)
    {
        for (const auto& e : renderBlock())
        {
            // The player marks the notes it sends as artificial; events from elsewhere are not
            // counted.
            if (! e.isArtificial())
                continue;

            if (e.isNoteOn())
            {
                ++numOn;
                ++soundingById[e.getEventId()];
            }
            else if (e.isNoteOff() && soundingById[e.getEventId()] > 0)
            {
                --soundingById[e.getEventId()];
            }
        }
    }

    // 64 short notes, 16 long ones and the one that was recorded.
    EXPECT_EQ (numOn, 81);

    for (const auto& [id, sounding] : soundingById)
        EXPECT_EQ (sounding, 0) << "the note of event id " << id << " hangs";
}

TEST_F (RecordingTest, ANoteStruckJustBeforeTheLoopEndBelongsToTheLoopStart)
{
    // Blocks of 512 samples advance 20.48 ticks; the loop ends at tick 1536. The 70th block
    // records its note-on at tick 1433, 102 ticks before the last tick of the loop.
    auto seq = addFourBars ({ {} });
    seq->signature.normalisedLoopEnd = 0.1;
    player->record (0);

    for (int block = 0; block < 69; ++block)
        recordBlock();

    recordBlock (noteOn (64));

    // The loop ends after exactly 75 blocks (75 x 20.48 = 1536), so the wrap falls within these
    // ten, while the note is held.
    for (int block = 0; block < 10; ++block)
        recordBlock();

    EXPECT_TRUE (trackEvents().empty()) << "the note waits for its release across the wrap";
    ASSERT_EQ (player->getNumPendingNotes(), 1);

    recordBlock (noteOff (64));

    const auto events = trackEvents();
    ASSERT_EQ (events.size(), 2u);
    EXPECT_TRUE (events[0].isNoteOn());
    // The note recorded at 1433 moves to the loop start. The note struck early in the loop, in the
    // test of the held note, is instead closed at the last tick.
    EXPECT_EQ (events[0].getTimestamp(), 0);
    EXPECT_TRUE (events[1].isNoteOff());
    // 81 blocks after the start, 6 of them past the wrap at block 75: 6 x 20.48 ticks.
    EXPECT_EQ (events[1].getTimestamp(), 122);
    EXPECT_EQ (player->getNumPendingNotes(), 0);
}

TEST_F (RecordingTest, AnAftertouchIsWrittenByOneMergeAndDroppedByTheNext)
{
    // The track's event list carries notes, controllers and pitch bends only: the merge that
    // takes the aftertouch writes it, the next merge rebuilds the track without it.
    addFourBars ({ {} });
    player->record (0);

    juce::MidiBuffer aftertouch;
    aftertouch.addEvent (juce::MidiMessage::channelPressureChange (1, 50), 0);
    // This call's own merge writes the aftertouch; the merge after the note-off below is the one
    // that rebuilds the track.
    recordBlock (aftertouch);
    recordBlock (noteOn (64));
    recordBlock (noteOff (64));

    const auto events = trackEvents();
    ASSERT_EQ (events.size(), 2u);
    EXPECT_TRUE (events[0].isNoteOn());
    EXPECT_TRUE (events[1].isNoteOff());
}

TEST_F (RecordingTest, RecordingWithTheLoopOffWraps)
{
    auto seq = addFourBars ({ {} });
    seq->signature.normalisedLoopEnd = 0.01;
    player->setAttribute (MidiPlayer::LoopEnabled, 0.0f, dispatch::dontDispatch);
    player->record (0);

    // 20 blocks are 409.6 ticks, so the loop of 153.6 ticks is passed twice.
    for (int block = 0; block < 20; ++block)
        recordBlock();

    // Playing with the loop off stops at the end; recording does not stop there and goes round.
    EXPECT_EQ (player->getPlayState(), MidiPlayer::Record);
    EXPECT_LE (player->getAttribute (MidiPlayer::CurrentPosition), 0.011f);
    // The place in ticks counts on across the wraps, to about 409.6, while the position attribute
    // stays within the loop.
    EXPECT_GT (player->getPlaybackPositionInTicks(), 153.6);
}

TEST_F (RecordingTest, RecordProcessorsMayKeepNotesOutButNotNoteOffs)
{
    struct Veto : public MidiPlayer::EventRecordProcessor
    {
        void processRecordEvent (KobuEvent& e) override
        {
            // The processor asks to drop every note-off and all of note 61. Only the second wish
            // for a note-on is granted.
            if (e.getNoteNumber() == 61 || e.isNoteOff())
                e.ignoreEvent (true);
        }
    } veto;

    addFourBars ({ {} });
    player->addEventRecordProcessor (&veto);
    player->record (0);

    recordBlock (noteOn (60));
    recordBlock (noteOn (61));
    recordBlock (noteOff (60));
    recordBlock (noteOff (61));

    const auto events = trackEvents();
    // Note 60 keeps its end in spite of the processor, as it would never end otherwise. Note 61
    // never came in, so its release finds nothing to close.
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[0].getNoteNumber(), 60);
    EXPECT_TRUE (events[1].isNoteOff());
    player->removeEventRecordProcessor (&veto);
}

TEST_F (RecordingTest, EditsAreUndoable)
{
    auto seq = addFourBars ({ { { 0.0, 48, 480.0 } } });
    juce::UndoManager um;
    player->setUndoManager (&um);
    player->record (0);

    seq->signature.nominator = 4.0;
    const auto before = trackEvents();
    // A copy, taken before the recording, to compare with after the undo.
    const auto signatureBefore = seq->signature;

    recordBlock (noteOn (64));
    recordBlock (noteOff (64));
    // Two events were there and the merge of the recorded note added two. The merge goes through
    // the undo manager as an edit.
    ASSERT_EQ (trackEvents().size(), 4u);

    // The edit changes the time signature too; undo brings back what was there.
    seq->signature.bpm = 77.0;
    // Closes the transaction that holds the merge, so the undo takes back that one as a whole.
    um.beginNewTransaction();
    ASSERT_TRUE (um.undo());

    const auto after = trackEvents();
    ASSERT_EQ (after.size(), before.size());

    for (size_t i = 0; i < after.size(); ++i)
    {
        EXPECT_EQ (after[i].getType(), before[i].getType());
        EXPECT_EQ (after[i].getNoteNumber(), before[i].getNoteNumber());
        EXPECT_EQ (after[i].getTimestamp(), before[i].getTimestamp());
    }

    // The undo restores the signature with the events, so the 77 bpm set after the merge are gone
    // too.
    EXPECT_TRUE (seq->signature == signatureBefore);
    // The undo manager is local to this test and the player outlives it, so the player has to let
    // go of it first.
    player->setUndoManager (nullptr);
}

TEST_F (RecordingTest, AnUndoAfterATrackChangeTakesBackTheTrackThatWasEdited)
{
    // An edit belongs to the track it changed: undone or redone after another track was
    // selected, it neither overwrites the selected track nor leaves its own as it was.
    addFourBars ({ { { 0.0, 48, 480.0 } }, { { 0.0, 50, 480.0 } } });
    juce::UndoManager um;
    player->setUndoManager (&um);
    player->record (0);

    recordBlock (noteOn (64));
    recordBlock (noteOff (64));
    ASSERT_EQ (trackEvents().size(), 4u);
    player->stop (0);

    // Selects the track in order to read it and leaves it selected, so a caller that needs another
    // track afterwards has to choose it again.
    const auto notesOfTrack = [this] (int track)
    {
        player->setAttribute (MidiPlayer::CurrentTrack, (float) track, dispatch::dontDispatch);
        std::vector<int> notes;

        for (const auto& e : trackEvents())
            if (e.isNoteOn())
                notes.push_back (e.getNoteNumber());

        return notes;
    };

    // Another track than the edited one is selected before the undo; with track 1 still chosen a
    // wrong target would go unnoticed.
    player->setAttribute (MidiPlayer::CurrentTrack, 2.0f, dispatch::dontDispatch);
    um.beginNewTransaction();
    ASSERT_TRUE (um.undo());
    EXPECT_EQ (notesOfTrack (2), (std::vector<int> { 50 })) << "the undo overwrote the selected track";
    EXPECT_EQ (notesOfTrack (1), (std::vector<int> { 48 }));

    // Reading track 1 above left it selected, so the redo needs the second track chosen anew.
    player->setAttribute (MidiPlayer::CurrentTrack, 2.0f, dispatch::dontDispatch);
    ASSERT_TRUE (um.redo());
    EXPECT_EQ (notesOfTrack (2), (std::vector<int> { 50 })) << "the redo overwrote the selected track";
    EXPECT_EQ (notesOfTrack (1), (std::vector<int> { 48, 64 }));
    player->setUndoManager (nullptr);
}

TEST_F (RecordingTest, WithoutASequenceTheUpdaterDropsItsListsAndTheConsoleHearsOfIt)
{
    // A note still held and a controller, recorded while a sequence was current; the sequence
    // goes before the merge. Nothing is left to merge them into: they are dropped, and the
    // console says how many, once.
    const auto takeMessages = [this]
    {
        // Taking the messages also empties the console's queue, so each call returns only what
        // came since the last one.
        std::vector<juce::String> texts;
        mc.getConsoleHandler().takeMessages ([&texts] (const MainController::CodeHandler::ConsoleMessage& m) { texts.push_back (m.text); });
        return texts;
    };

    addFourBars ({ {} });
    player->record (0);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 64), 10);
    // Rendered without the updater, so both events are still waiting in the lists when the
    // sequence goes.
    renderBlock (512, midi);
    // The two kinds wait in different lists: the held note among the pending notes, the controller
    // among the overdub events. Together they make the 2 of the message below.
    ASSERT_EQ (player->getNumPendingNotes(), 1);
    ASSERT_EQ (player->getNumOverdubEvents(), 1);
    takeMessages();

    player->setAttribute (MidiPlayer::CurrentSequence, 0.0f, dispatch::dontDispatch);
    player->getOverdubUpdater().dirty.store (true);
    player->getOverdubUpdater().timerCallback();
    EXPECT_EQ (player->getNumPendingNotes(), 0);
    EXPECT_EQ (player->getNumOverdubEvents(), 0);

    const auto messages = takeMessages();
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_TRUE (messages[0].contains ("2 recorded events were lost")) << messages[0];
    EXPECT_TRUE (messages[0].contains ("no current sequence")) << messages[0];

    // Marked dirty again, so that the silence that follows comes from the emptied lists.
    player->getOverdubUpdater().dirty.store (true);
    player->getOverdubUpdater().timerCallback();
    EXPECT_TRUE (takeMessages().empty()) << "told once";
}

TEST_F (RecordingTest, EventsBeyondTheListsAreLostAndTheConsoleHearsOfThemOnce)
{
    // 300 notes, or 300 controllers, recorded before the message thread merges: the lists keep
    // 255 of them, and the next tick of the overdub updater says how many went, once.
    struct Case
    {
        const char* name;
        // The index goes into key and velocity, or controller number and value, so each of the 300
        // events differs from the others although the first number repeats after 100.
        std::function<juce::MidiMessage (int)> make;
        std::function<int()> numKept;
    };

    const Case cases[] = {
        { "notes",       [] (int i) { return juce::MidiMessage::noteOn (1, 10 + i % 100, (juce::uint8) (1 + i / 100)); },
                         [this] { return player->getNumPendingNotes(); } },
        { "controllers", [] (int i) { return juce::MidiMessage::controllerEvent (1, 1 + i % 100, i / 100); },
                         [this] { return player->getNumOverdubEvents(); } },
    };

    const auto takeMessages = [this]
    {
        std::vector<juce::String> texts;
        mc.getConsoleHandler().takeMessages ([&texts] (const MainController::CodeHandler::ConsoleMessage& m) { texts.push_back (m.text); });
        return texts;
    };

    addFourBars ({ {} });
    player->record (0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Empties the lists that the case before filled, since both cases share one running
        // recording.
        player->clearRecordedEvents();
        takeMessages();

        // 6 blocks x 50 events make the 300, one sample apart within each block.
        for (int block = 0; block < 6; ++block)
        {
            juce::MidiBuffer midi;

            for (int i = 0; i < 50; ++i)
                midi.addEvent (c.make (block * 50 + i), i);

            // Not recordBlock: a merge after each block could empty the lists in between, and
            // nothing would overflow.
            renderBlock (512, midi);
        }

        EXPECT_EQ (c.numKept(), MidiPlayer::maxNumRecorded);

        player->getOverdubUpdater().timerCallback();
        const auto first = takeMessages();
        ASSERT_EQ (first.size(), 1u);
        // 300 recorded less the 255 kept leaves 45.
        EXPECT_TRUE (first[0].contains ("45 recorded events were lost")) << first[0];

        // The count is given up once it has been told, so a second tick without new losses says
        // nothing.
        player->getOverdubUpdater().timerCallback();
        EXPECT_TRUE (takeMessages().empty()) << "told once";
    }
}

} // namespace kobu::test
