// The MIDI player's audio path: sixteen players, each on its own track of a 16-track sequence,
// play and record through the audio callback at every block size and sample rate without
// allocating (and, in the sanitizer build, without locking or waiting), while the overdub
// updaters merge on the message thread between the blocks. A recording player never waits for
// the locks that the message thread holds (a merge of the recording lists, a change of the
// sequence list or of the record processors), and no note that it records meanwhile is lost.
// Nor does a playing player wait for a change of the sequence list, of its sequence or of its
// playback listeners: it keeps time, plays every note and leaves none hanging.

#include "core/midi/MidiPlayerTestHelpers.h"

#include "support/AllocationCounter.h"
#include "support/AudioThreadWhileHeld.h"

namespace kobu::test
{

class MidiPlayerRealtimeTest : public PlayerTest
{
protected:
    void addPlayers()
    {
        std::vector<std::vector<TestNote>> tracks (16);

        for (int t = 0; t < 16; ++t)
            for (int n = 0; n < 64; ++n)
                tracks[(size_t) t].push_back ({ n * 240.0, 36 + t + (n % 12), n * 240.0 + 200.0 });

        players.push_back (player);
        auto* chain = synth->getMidiProcessorChain();
        auto* factory = chain->getFactoryType();

        while (players.size() < 16)
        {
            auto* p = dynamic_cast<MidiPlayer*> (factory->createProcessor (factory->getProcessorTypeIndex ("MidiPlayer"), "Player" + juce::String (players.size())));
            chain->getHandler()->add (p, nullptr);
            players.push_back (p);
        }

        for (size_t i = 0; i < players.size(); ++i)
        {
            auto seq = makeSequence (tracks, 15360.0);
            seq->signature.normalisedLoopEnd = 0.25;
            players[i]->addSequence (seq, true);
            players[i]->setAttribute (MidiPlayer::CurrentTrack, (float) (i + 1), dispatch::dontDispatch);
            players[i]->setAttribute (MidiPlayer::PlaybackSpeed, 4.0f, dispatch::dontDispatch);
        }
    }

    std::vector<MidiPlayer*> players;
};

TEST_F (MidiPlayerRealtimeTest, PlayingAndRecordingSixteenTracksNeverAllocates)
{
    const int blockSizes[] = { 1, 7, 64, 441, 512, 4096, 8192 };
    const double rates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };

    addPlayers();

    for (const double rate : rates)
    {
        for (const int blockSize : blockSizes)
        {
            prepare (rate, blockSize);

            for (size_t i = 0; i < players.size(); ++i)
            {
                if (i % 2 == 0)
                    players[i]->play (0);
                else
                    players[i]->record (0);
            }

            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            midi.ensureSize ((size_t) BlockRasterAdapter::midiRoomBytes);

            // A quarter of a second, but at least 12 blocks and at most 1500.
            const int numBlocks = juce::jlimit (12, 1500, (int) (rate * 0.25) / blockSize);
            int heapCalls = 0, numEvents = 0;

            for (int block = 0; block < numBlocks; ++block)
            {
                midi.clear();
                const auto note = 60 + (block / 8) % 12;

                if (block % 8 == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 90), 0);

                if (block % 8 == 3)
                    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, block % 128), blockSize / 2);

                if (block % 8 == 5)
                    midi.addEvent (juce::MidiMessage::noteOff (1, note), blockSize - 1);

                synth->numRecorded = 0;

                {
                    // The host's block: the engine renders it in blocks of at most 512.
                    ScopedAllocationCounter allocations;
                    mc.getBlockRasterAdapter().processHostBlock (buffer, midi);
                    heapCalls += allocations.getCount();
                }

                numEvents += synth->numRecorded;

                if (block % 32 == 31)
                    for (auto* p : players)
                        p->getOverdubUpdater().timerCallback();
            }

            EXPECT_GT (numEvents, 0) << rate << " Hz, " << blockSize;

            if (ScopedAllocationCounter::canCount())
            {
                EXPECT_EQ (heapCalls, 0) << rate << " Hz, " << blockSize;
            }

            for (auto* p : players)
                p->stop (0);

            dispatchPendingMessages();
        }
    }
}

//==============================================================================
class MidiPlayerRecordingRealtimeTest : public PlayerTest
{
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        midi.ensureSize ((size_t) BlockRasterAdapter::midiRoomBytes);
        buffer.clear();
    }

    /** A block of the engine with the host's MIDI, into buffers made beforehand. */
    void renderHostBlock()
    {
        buffer.clear();
        mc.processAudioBlock (buffer, midi);
        midi.clear();
    }

    std::vector<KobuEvent> trackEvents() const
    {
        const auto list = player->getCurrentSequence()->getEventList (KobuMidiSequence::Ticks, 48000.0, 120.0);
        return { list.begin(), list.end() };
    }

    juce::AudioBuffer<float> buffer { 2, 512 };
    juce::MidiBuffer midi;
};

TEST_F (MidiPlayerRecordingRealtimeTest, NotesRecordedWhileTheMessageThreadHoldsALockArriveWhole)
{
    // Raises every recorded note by an octave.
    struct Transposer : public MidiPlayer::EventRecordProcessor
    {
        void processRecordEvent (KobuEvent& e) override     { e.setNoteNumber (e.getNoteNumber() + 12); }
    } transposer;

    enum class Delivery
    {
        hostBlock,      // the note comes with the host's block
        chainEvents     // the note passes the MIDI chain on its own (the block is past)
    };

    struct Case
    {
        const char* held;
        ReadWriteSpinLock& (*lock) (MidiPlayer&);
        Delivery delivery;
    };

    const Case cases[] = {
        { "the recording lists, by a merge", &MidiPlayerTestAccess::getOverdubLock, Delivery::hostBlock },
        { "the record processors, by a change of the list", &MidiPlayerTestAccess::getRecordProcessorLock, Delivery::hostBlock },
        { "the sequence list, by a change of the list", &MidiPlayerTestAccess::getSequenceListLock, Delivery::chainEvents },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.held);

        player->clearSequences (false);
        addFourBars ({ {} });
        player->addEventRecordProcessor (&transposer);
        player->record (0);

        KobuEvent on (KobuEvent::Type::NoteOn, 1, 64, 100), off (KobuEvent::Type::NoteOff, 1, 64, 0);
        on.setEventId (9001);
        off.setEventId (9001);
        off.setTimestamp (256);

        if (c.delivery == Delivery::hostBlock)
        {
            midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0);
            midi.addEvent (juce::MidiMessage::noteOff (1, 64), 256);
            ASSERT_TRUE (runOnAudioThreadWhileHeld (mc, c.lock (*player), [&] { renderHostBlock(); }));
        }
        else
        {
            renderHostBlock();
            auto* chain = synth->getMidiProcessorChain();
            ASSERT_TRUE (runOnAudioThreadWhileHeld (mc, c.lock (*player), [&] { chain->processKobuEvent (on); chain->processKobuEvent (off); }));
        }

        renderHostBlock();
        player->getOverdubUpdater().timerCallback();

        // Struck at the start of the first block, which had advanced 20.48 ticks, and released
        // 256 samples (10.24 ticks) later, as without a lock held.
        const auto events = trackEvents();
        ASSERT_EQ (events.size(), 2u);
        EXPECT_TRUE (events[0].isNoteOn());
        EXPECT_EQ (events[0].getNoteNumber(), 76) << "the record processors saw the note";
        EXPECT_EQ (events[0].getTimestamp(), 20);
        EXPECT_TRUE (events[1].isNoteOff());
        EXPECT_EQ (events[1].getTimestamp(), 30);
        EXPECT_EQ (player->getNumPendingNotes(), 0);

        player->stop (0);
        player->removeEventRecordProcessor (&transposer);
    }
}

TEST_F (MidiPlayerRecordingRealtimeTest, ANoteHeldAcrossALoopEndThatMeetsAMergeEndsBeforeTheLoopEnd)
{
    auto seq = addFourBars ({ {} });
    seq->signature.normalisedLoopEnd = 0.1;     // loop end at tick 1536
    player->record (0);

    midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0);
    renderHostBlock();

    while (player->getPlaybackPositionInTicks() <= 1536.0)
    {
        renderHostBlock();
        player->getOverdubUpdater().timerCallback();
    }

    // The block after the loop end meets the lists held by a merge.
    ASSERT_TRUE (runOnAudioThreadWhileHeld (mc, MidiPlayerTestAccess::getOverdubLock (*player), [&] { renderHostBlock(); }));

    for (int block = 0; block < 3; ++block)
    {
        renderHostBlock();
        player->getOverdubUpdater().timerCallback();
    }

    const auto events = trackEvents();
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[0].getTimestamp(), 20);
    EXPECT_TRUE (events[1].isNoteOff());
    EXPECT_EQ (events[1].getTimestamp(), 1535);
    EXPECT_EQ (player->getNumPendingNotes(), 0);
}

TEST_F (MidiPlayerRecordingRealtimeTest, ANoteStruckWhileALockIsHeldAndHeldAcrossTheLoopEndEndsBeforeTheLoopEnd)
{
    struct Case
    {
        const char* held;
        ReadWriteSpinLock& (*lock) (MidiPlayer&);
    };

    // The note is struck while the lock is held and the loop end passes before it is let go:
    // the note-on still waits in the player when the loop wraps.
    const Case cases[] = {
        { "the recording lists, by a merge", &MidiPlayerTestAccess::getOverdubLock },
        { "the record processors, by a change of the list", &MidiPlayerTestAccess::getRecordProcessorLock },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.held);

        player->clearSequences (false);
        auto seq = addFourBars ({ {} });
        seq->signature.normalisedLoopEnd = 0.1;     // loop end at tick 1536
        player->record (0);

        while (player->getPlaybackPositionInTicks() < 1000.0)
        {
            renderHostBlock();
            player->getOverdubUpdater().timerCallback();
        }

        {
            // Held around the audio thread's blocks and a merge of the message thread after
            // them, which meets the note still waiting.
            ReadWriteSpinLock::ScopedWriteLock held (c.lock (*player));

            ASSERT_TRUE (runOnAudioThreadWhileHeld (mc, c.lock (*player), [&]
            {
                midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0);
                renderHostBlock();

                while (player->getPlaybackPositionInTicks() <= 1536.0)
                    renderHostBlock();

                renderHostBlock();      // starts past the loop end
            }));

            player->getOverdubUpdater().timerCallback();
        }

        for (int block = 0; block < 3; ++block)
        {
            renderHostBlock();
            player->getOverdubUpdater().timerCallback();
        }

        const auto events = trackEvents();
        ASSERT_EQ (events.size(), 2u);
        EXPECT_TRUE (events[0].isNoteOn());
        EXPECT_LT (events[0].getTimestamp(), 1536 - 192);
        EXPECT_TRUE (events[1].isNoteOff());
        EXPECT_EQ (events[1].getTimestamp(), 1535);
        EXPECT_EQ (player->getNumPendingNotes(), 0);

        player->stop (0);
    }
}

TEST_F (MidiPlayerRecordingRealtimeTest, ANoteThatMeetsAMergeInTheLastRecordingBlockIsMergedAfterPlay)
{
    addFourBars ({ {} });
    player->record (0);

    midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::noteOff (1, 64), 256);
    ASSERT_TRUE (runOnAudioThreadWhileHeld (mc, MidiPlayerTestAccess::getOverdubLock (*player), [&] { renderHostBlock(); }));

    // The merge that held the lists ran; the next one finds them empty, the note still waits.
    player->getOverdubUpdater().timerCallback();
    ASSERT_TRUE (trackEvents().empty());

    // Recording ends, the merges go on: what waited reaches the track.
    ASSERT_TRUE (player->play (0));
    renderHostBlock();
    player->getOverdubUpdater().timerCallback();

    const auto events = trackEvents();
    ASSERT_EQ (events.size(), 2u);
    EXPECT_TRUE (events[0].isNoteOn());
    EXPECT_EQ (events[0].getTimestamp(), 20);
    EXPECT_TRUE (events[1].isNoteOff());
    EXPECT_EQ (events[1].getTimestamp(), 30);
}

//==============================================================================
class MidiPlayerPlaybackRealtimeTest : public MidiPlayerRecordingRealtimeTest
{
protected:
    /** A note event that the generator saw, at its sample counted from the first block. */
    struct Heard
    {
        KobuEvent event;
        int sample;
    };

    /** Notes the transport changes it is told of, without allocating. */
    struct StateListener : public MidiPlayer::PlaybackListener
    {
        void playbackChanged (int, MidiPlayer::PlayState newState) override
        {
            if (numStates < (int) std::size (states))
                states[numStates++] = newState;
        }

        MidiPlayer::PlayState states[8] {};
        std::atomic<int> numStates { 0 };
    };

    /** Renders a block and keeps its note events. */
    void renderAndListen()
    {
        synth->numRecorded = 0;
        renderHostBlock();

        for (int i = 0; i < synth->numRecorded; ++i)
        {
            const auto& e = synth->recorded[i].event;

            if ((e.isNoteOn() || e.isNoteOff()) && numHeard < (int) std::size (heard))
                heard[numHeard++] = { e, samplesRendered + (int) e.getTimestamp() };
        }

        samplesRendered += buffer.getNumSamples();
    }

    Heard heard[64] {};
    int numHeard = 0, samplesRendered = 0;
};

TEST_F (MidiPlayerPlaybackRealtimeTest, PlayingNeverWaitsForTheMessageThreadAndNoNoteIsLostOrHangs)
{
    struct Case
    {
        const char* held;
        ReadWriteSpinLock& (*lock) (MidiPlayer&);
        int firstNoteSample;    // the first note, struck while the lock was held
    };

    // Four blocks of 512 samples are rendered while the lock is held. A block that meets the
    // sequence list or the sequence being changed plays its notes in the next block, late.
    const Case cases[] = {
        { "the sequence list, by a change of the list", &MidiPlayerTestAccess::getSequenceListLock, 2048 },
        { "the sequence, by an edit or a flush of the recording", &MidiPlayerTestAccess::getCurrentSequenceLock, 2048 },
        { "the playback listeners, by a change of the list", &MidiPlayerTestAccess::getPlaybackListenerLock, 0 },
    };

    // At 48 kHz and 120 bpm a tick lasts 25 samples.
    const TestNote notes[] = { { 0.0, 60, 200.0 }, { 480.0, 62, 680.0 }, { 960.0, 64, 1160.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.held);

        player->clearSequences (false);
        addFourBars ({ { std::begin (notes), std::end (notes) } });
        StateListener listener;
        player->addPlaybackListener (&listener);
        numHeard = 0;
        samplesRendered = 0;

        ASSERT_TRUE (runOnAudioThreadWhileHeld (mc, c.lock (*player), [&]
        {
            player->play (0);

            for (int block = 0; block < 4; ++block)
                renderAndListen();
        }));

        while (player->getPlaybackPositionInTicks() < 1400.0)
            renderAndListen();

        ASSERT_TRUE (runOnAudioThreadWhileHeld (mc, c.lock (*player), [&]
        {
            player->stop (0);
            renderAndListen();
        }));

        const auto stoppedAt = samplesRendered;
        renderAndListen();

        // Each note once, on time but the first, and each with its own note-off at its time.
        std::vector<Heard> ons, offs;

        for (int i = 0; i < numHeard; ++i)
            (heard[i].event.isNoteOn() ? ons : offs).push_back (heard[i]);

        ASSERT_EQ (ons.size(), std::size (notes));
        ASSERT_EQ (offs.size(), std::size (notes)) << "a note hangs";

        for (size_t i = 0; i < std::size (notes); ++i)
        {
            EXPECT_EQ (ons[i].event.getNoteNumber(), notes[i].number);
            EXPECT_EQ (ons[i].sample, i == 0 ? c.firstNoteSample : (int) notes[i].on * 25);
            EXPECT_EQ (offs[i].event.getNoteNumber(), notes[i].number);
            EXPECT_EQ (offs[i].event.getEventId(), ons[i].event.getEventId());
            EXPECT_EQ (offs[i].sample, (int) notes[i].off * 25);
            EXPECT_LT (ons[i].sample, stoppedAt);
        }

        // Told of both changes, in order, once the list was free.
        ASSERT_EQ (listener.numStates.load(), 2);
        EXPECT_EQ (listener.states[0], MidiPlayer::Play);
        EXPECT_EQ (listener.states[1], MidiPlayer::Stop);
        EXPECT_EQ (player->getPlayState(), MidiPlayer::Stop);

        player->removePlaybackListener (&listener);
    }
}

} // namespace kobu::test
