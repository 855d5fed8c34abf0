// The MIDI player's lists against a running audio thread: playback listeners and record
// processors come and go (and are deleted) while the audio thread tells them of transport
// changes and recorded events, and sequences are cleared and added while it plays them. The
// audio thread never sees a list half-changed, never calls a listener that is gone, and never
// frees a sequence. It records without waiting for the merges of the message thread or for
// changes of the record processors, and no note it records is lost to them, each passing the
// record processors once; nor does an event recorded before a clear of the recording come back
// after it. Playing and recording go on, without waiting, while the message thread edits the
// sequences (new event lists, another track, merges of the recording, locks held across
// blocks), and every note played ends.

#include "core/midi/MidiPlayerTestHelpers.h"

#include <thread>

namespace kobu::test
{

namespace playerStress
{
    struct CountingListener : public MidiPlayer::PlaybackListener
    {
        void playbackChanged (int, MidiPlayer::PlayState) override   { calls.fetch_add (1); }
        std::atomic<int> calls { 0 };
    };

    struct CountingProcessor : public MidiPlayer::EventRecordProcessor
    {
        void processRecordEvent (KobuEvent&) override                { calls.fetch_add (1); }
        std::atomic<int> calls { 0 };
    };

    /** Where the sequences of the test were destroyed. */
    struct Destructions
    {
        std::atomic<juce::Thread::ThreadID> audioThread { nullptr };
        std::atomic<int> total { 0 }, onTheAudioThread { 0 };
    };

    /** A sequence that notes the thread it is destroyed on. */
    struct TrackedSequence : public KobuMidiSequence
    {
        explicit TrackedSequence (Destructions& d) : destructions (d) {}

        ~TrackedSequence() override
        {
            destructions.total.fetch_add (1);

            if (juce::Thread::getCurrentThreadId() == destructions.audioThread.load())
                destructions.onTheAudioThread.fetch_add (1);
        }

        Destructions& destructions;
    };
}

class MidiPlayerStressTest : public PlayerTest
{
protected:
    KobuMidiSequence::Ptr makeTrackedSequence()
    {
        using namespace playerStress;

        juce::MidiFile file;
        file.setTicksPerQuarterNote (960);
        juce::MidiMessageSequence track;

        for (int n = 0; n < 32; ++n)
        {
            track.addEvent (juce::MidiMessage::noteOn (1, 40 + n, (juce::uint8) 100), n * 3.0);
            track.addEvent (juce::MidiMessage::noteOff (1, 40 + n), n * 3.0 + 2.0);
        }

        track.updateMatchedPairs();
        file.addTrack (track);

        KobuMidiSequence::Ptr seq = new TrackedSequence (destructions);
        seq->loadFromMidiFile (file);
        seq->signature.numBars = 4.0;
        seq->fixLengthToTimeSignature();
        seq->signature.normalisedLoopEnd = 0.0005;    // 7.68 ticks: three blocks
        return seq;
    }

    playerStress::Destructions destructions;
};

TEST_F (MidiPlayerStressTest, ListsChangeWhileTheAudioThreadWalksThem)
{
    using namespace playerStress;

    player->addSequence (makeTrackedSequence(), true);
    player->setAttribute (MidiPlayer::LoopEnabled, 0.0f, dispatch::dontDispatch);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        destructions.audioThread.store (juce::Thread::getCurrentThreadId());
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        midi.ensureSize ((size_t) BlockRasterAdapter::midiRoomBytes);

        for (int block = 0; running.load(); ++block)
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 60 + block % 12, (juce::uint8) 90), 0);
            midi.addEvent (juce::MidiMessage::noteOff (1, 60 + (block + 11) % 12), 32);
            synth->numRecorded = 0;
            mc.processAudioBlock (buffer, midi);
            blocks.fetch_add (1);
        }
    });

    int listenerCalls = 0, processorCalls = 0;

    for (int i = 0; i < 400; ++i)
    {
        auto listener = std::make_unique<CountingListener>();
        auto processor = std::make_unique<CountingProcessor>();
        player->addPlaybackListener (listener.get());
        player->addEventRecordProcessor (processor.get());

        if (i % 2 == 0)
            player->play (0);
        else
            player->record (0);

        const auto target = blocks.load() + 2;
        ASSERT_TRUE (waitUntil ("the audio thread to render two more blocks", [&] { return blocks.load() >= target; }));

        if (i % 50 == 49)
        {
            player->clearSequences (true);
            player->addSequence (makeTrackedSequence(), true);
        }

        player->removePlaybackListener (listener.get());
        player->removeEventRecordProcessor (processor.get());

        // Removed: the audio thread can no longer reach them, so they may go.
        listenerCalls += listener->calls.load();
        processorCalls += processor->calls.load();
    }

    running.store (false);
    audio.join();

    EXPECT_GT (listenerCalls, 0);
    EXPECT_GT (processorCalls, 0);
    EXPECT_EQ (destructions.total.load(), 8);
    EXPECT_EQ (destructions.onTheAudioThread.load(), 0);
}

TEST_F (MidiPlayerStressTest, EveryNoteRecordedWhileTheMessageThreadMergesArrives)
{
    // 200 blocks of 512 samples at 120 bpm: about one of the four bars, so that no note wraps
    // the loop, and fewer notes than the recording lists hold, so that none depends on a merge
    // coming in between.
    constexpr int numNotes = 200;
    static_assert (numNotes <= MidiPlayer::maxNumRecorded);

    // Every recorded event passes the record processors once, also while the message thread
    // changes their list: one stays registered, another comes and goes.
    playerStress::CountingProcessor staying, coming;

    addFourBars ({ {} });
    player->addEventRecordProcessor (&staying);
    player->record (0);
    ASSERT_EQ (player->getPlayState(), MidiPlayer::Record);

    // A host calls back once a block, in real time: 16 blocks of 512 samples last a sixth of a
    // second, in which a message thread merges many times. This thread renders back to back, so
    // every 16 blocks it hands over to the message thread and waits for its answer; the message
    // thread answers at the end of a round and then leaves the lists alone until the next block
    // has moved what waited for them over. However slowly the machine runs either thread, no
    // more than 16 blocks' notes wait for the lists at a time, far fewer than the backlog keeps.
    constexpr int blocksPerRound = 16;
    static_assert (2 * blocksPerRound < MidiPlayer::recordListSize);

    std::atomic<int> blocks { 0 }, asked { 0 }, answered { 0 };
    std::atomic<bool> audioDone { false };
    std::string audioFailure, messageFailure;

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        midi.ensureSize ((size_t) BlockRasterAdapter::midiRoomBytes);

        for (int block = 0; block < numNotes; ++block)
        {
            if (block > 0 && block % blocksPerRound == 0)
            {
                const auto round = block / blocksPerRound;
                asked.store (round);

                if (const auto r = waitUntil ("the message thread to answer before block " + std::to_string (block),
                                              [&] { return answered.load() >= round; });
                    ! r)
                {
                    audioFailure = r.message();
                    break;
                }
            }

            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 20 + block % 80, (juce::uint8) 90), 0);
            midi.addEvent (juce::MidiMessage::noteOff (1, 20 + block % 80), 256);
            synth->numRecorded = 0;
            mc.processAudioBlock (buffer, midi);
            blocks.fetch_add (1);
        }

        audioDone.store (true);
    });

    // The message thread merges and copies the recording lists, and changes the record
    // processors, while the notes come in.
    while (! audioDone.load())
    {
        player->getOverdubUpdater().timerCallback();
        player->getRecordedEvents();
        player->addEventRecordProcessor (&coming);
        player->removeEventRecordProcessor (&coming);

        if (const auto round = asked.load(); round > answered.load())
        {
            // The audio thread waits before its next block: that block finds the lists free.
            const auto blocksBefore = blocks.load();
            answered.store (round);

            if (const auto r = waitUntil ("the audio thread's block after round " + std::to_string (round),
                                          [&] { return blocks.load() > blocksBefore || audioDone.load(); });
                ! r)
            {
                messageFailure = r.message();
                break;
            }
        }
    }

    audio.join();
    ASSERT_TRUE (audioFailure.empty()) << audioFailure;
    ASSERT_TRUE (messageFailure.empty()) << messageFailure;
    ASSERT_EQ (blocks.load(), numNotes);

    // A block after the last note moves over what still waited for the lists.
    renderBlock();
    player->getOverdubUpdater().timerCallback();

    const auto events = player->getCurrentSequence()->getEventList (KobuMidiSequence::Ticks, 48000.0, 120.0);
    int numOn = 0, numOff = 0;

    for (const auto& e : events)
    {
        numOn += e.isNoteOn() ? 1 : 0;
        numOff += e.isNoteOff() ? 1 : 0;
    }

    EXPECT_EQ (numOn, numNotes);
    EXPECT_EQ (numOff, numNotes);
    EXPECT_EQ (player->getNumPendingNotes(), 0);
    EXPECT_EQ (staying.calls.load(), 2 * numNotes) << "each recorded event met the record processors once";
    player->removeEventRecordProcessor (&staying);
}

TEST_F (MidiPlayerStressTest, NothingRecordedBeforeAClearArrivesAfterIt)
{
    // Each block records one controller that names the block. While the audio thread renders,
    // the message thread copies the recording lists, so that the blocks' events often wait for
    // them; then, with the audio thread idle, it clears the recording, and the next block
    // (which moves over what waits) may bring only its own event.
    constexpr int numRounds = 2500;
    constexpr int blocksPerRound = 3;

    addFourBars ({ {} });
    player->record (0);
    ASSERT_EQ (player->getPlayState(), MidiPlayer::Record);

    std::atomic<int> blocksWanted { 0 }, blocksDone { 0 };
    std::atomic<bool> running { true };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        midi.ensureSize ((size_t) BlockRasterAdapter::midiRoomBytes);

        while (running.load())
        {
            const auto block = blocksDone.load();

            if (block >= blocksWanted.load())
            {
                std::this_thread::yield();
                continue;
            }

            midi.clear();
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 1 + block / 128, block % 128), 0);
            synth->numRecorded = 0;
            mc.processAudioBlock (buffer, midi);
            blocksDone.store (block + 1);
        }
    });

    const auto blockOf = [] (const KobuEvent& e) { return (e.getControllerNumber() - 1) * 128 + e.getControllerValue(); };
    int numStale = 0, firstStaleRound = -1;

    for (int round = 0; round < numRounds; ++round)
    {
        const auto target = blocksDone.load() + blocksPerRound;
        blocksWanted.store (target);

        while (blocksDone.load() < target)
            juce::ignoreUnused (player->getRecordedEvents());

        const auto firstAfterClear = blocksDone.load();
        player->clearRecordedEvents();

        blocksWanted.store (firstAfterClear + 1);
        ASSERT_TRUE (waitUntil ("the block after the clear", [&] { return blocksDone.load() > firstAfterClear; }));

        for (const auto& e : player->getRecordedEvents())
        {
            if (e.isController() && blockOf (e) < firstAfterClear)
            {
                ++numStale;

                if (firstStaleRound < 0)
                    firstStaleRound = round;
            }
        }
    }

    running.store (false);
    audio.join();

    EXPECT_EQ (numStale, 0) << "events recorded before a clear came back after it, first in round " << firstStaleRound;
}

TEST_F (MidiPlayerStressTest, PlaybackGoesOnWhileTheMessageThreadEditsTheSequences)
{
    // Two tracks of short notes in a loop of one bar.
    const auto makeNotes = [] (int first, int numNotes)
    {
        std::vector<TestNote> notes;

        for (int n = 0; n < numNotes; ++n)
            notes.push_back ({ n * 120.0, first + n % 24, n * 120.0 + 60.0 });

        return notes;
    };

    auto seq = addFourBars ({ makeNotes (40, 32), makeNotes (64, 32) });
    seq->signature.normalisedLoopEnd = 0.25;
    player->play (0);

    std::atomic<bool> running { true }, quit { false };
    std::atomic<int> blocks { 0 };
    std::atomic<int> numStarted { 0 }, numSounding { 0 };

    // The audio thread plays, records what the host sends and, now and then, stops and starts
    // again, following the notes the player sends by their event ids (the host's notes carry no
    // artificial flag). A note-off whose note-on found the block's buffer full (a dense
    // recording played late) has nothing to end.
    std::vector<int> soundingById (65536, 0);

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.ensureSize ((size_t) BlockRasterAdapter::midiRoomBytes);

        for (int block = 0; ! quit.load(); ++block)
        {
            midi.clear();

            if (running.load())
            {
                switch (block % 96)
                {
                    case 0:     player->play (0); break;
                    case 32:    player->record (block % 7); break;
                    case 80:    player->stop (block % 5); break;
                    default:    break;
                }

                midi.addEvent (juce::MidiMessage::noteOn (1, 90 + block % 8, (juce::uint8) 90), 0);
                midi.addEvent (juce::MidiMessage::noteOff (1, 90 + block % 8), 128);
            }
            else if (player->getPlayState() != MidiPlayer::Stop)
            {
                player->stop (0);
            }

            synth->numRecorded = 0;
            mc.processAudioBlock (buffer, midi);

            for (int i = 0; i < synth->numRecorded; ++i)
            {
                const auto& e = synth->recorded[i].event;

                if (! e.isArtificial())
                    continue;

                auto& sounding = soundingById[e.getEventId()];

                if (e.isNoteOn())
                {
                    ++sounding;
                    numStarted.fetch_add (1);
                    numSounding.fetch_add (1);
                }
                else if (e.isNoteOff() && sounding > 0)
                {
                    --sounding;
                    numSounding.fetch_sub (1);
                }
            }

            blocks.fetch_add (1);
        }
    });

    const auto waitForBlocks = [&] (int numBlocks, const std::string& what)
    {
        const auto target = blocks.load() + numBlocks;
        return waitUntil ("the audio thread to render " + std::to_string (numBlocks) + " blocks " + what,
                          [&] { return blocks.load() >= target; });
    };

    // A failure ends the edits; the audio thread is stopped before it is reported.
    ::testing::AssertionResult result = ::testing::AssertionSuccess();

    for (int i = 0; i < 300 && result; ++i)
    {
        // A new event list for the selected track, as a script sets it.
        juce::Array<KobuEvent> events;

        for (int n = 0; n < 16; ++n)
        {
            KobuEvent on (KobuEvent::Type::NoteOn, 1, 48 + (n + i) % 24, 100), off (KobuEvent::Type::NoteOff, 1, 48 + (n + i) % 24, 0);
            on.setTimestamp (n * 240 + i % 7);
            off.setTimestamp (n * 240 + 100);
            on.setEventId ((uint16_t) n);
            off.setEventId ((uint16_t) n);
            events.add (on);
            events.add (off);
        }

        player->applyEventListEdit (events, KobuMidiSequence::Ticks, -1);
        player->setAttribute (MidiPlayer::CurrentTrack, (float) (1 + i % 2), dispatch::dontDispatch);
        player->getOverdubUpdater().timerCallback();

        if (i % 50 == 25)
            player->addSequence (makeSequence ({ makeNotes (30, 16) }, 15360.0), false);

        result = waitForBlocks (2, "between the edits");

        // An edit that holds the sequence, or a change of the list, while blocks go by.
        auto current = player->getCurrentSequence();
        auto& held = i % 2 == 0 ? current->getLock() : MidiPlayerTestAccess::getSequenceListLock (*player);

        if (result)
        {
            ReadWriteSpinLock::ScopedWriteLock sl (held);
            result = waitForBlocks (3, i % 2 == 0 ? "while the sequence is held" : "while the list is held");
        }
    }

    // Stopped, the player sends no note-on; the note-offs of the notes sounding follow.
    running.store (false);

    if (result)
        result = waitUntil ("the player to stop", [&] { return player->getPlayState() == MidiPlayer::Stop; });

    if (result)
        result = waitUntil ("every note played to end", [&] { return numSounding.load() == 0; });

    quit.store (true);
    audio.join();

    ASSERT_TRUE (result) << numSounding.load() << " of " << numStarted.load() << " notes hang";
    EXPECT_GT (numStarted.load(), 0);
}

} // namespace kobu::test
