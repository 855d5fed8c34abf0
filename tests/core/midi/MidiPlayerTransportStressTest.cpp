// The MIDI player's transport and its readers against a running audio thread. A restart that
// the message thread makes while the blocks wait for a held sequence list starts the playback
// afresh: the waiting stretch from before it never plays after it, so no note comes early.
// The current sequence's numbers, read from several threads while the current sequence
// changes and the list is held, are always those of one sequence. A play that meets a block
// of the stopped player taking its place back is never undone, the loop range can be moved
// while the blocks play it, edits of the track that plays and changes of the track leave its notes in order, and a
// restart made while the block of the restart before it runs is never lost.

#include "core/midi/MidiPlayerTestHelpers.h"

#include <functional>
#include <thread>

namespace kobu::test
{

class MidiPlayerTransportStressTest : public PlayerTest
{
protected:
    static constexpr int blockSize = 256;

    /** Renders blocks on its own thread until it is stopped, and logs the player's note-ons
        with the block they came in.
    */
    struct AudioThread
    {
        struct NoteOn
        {
            int block, timestamp, number;
        };

        explicit AudioThread (MidiPlayerTransportStressTest& t) : test (t)
        {
            log.resize (1 << 20);
            thread = std::thread ([this] { run(); });
        }

        ~AudioThread()
        {
            quit.store (true);
            thread.join();
        }

        void run()
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            midi.ensureSize ((size_t) BlockRasterAdapter::midiRoomBytes);

            for (int block = 0; ! quit.load(); ++block)
            {
                // Rendered far faster than in real time, the blocks held up by one writer
                // would soon pass the late stretch they keep, and let notes go by design.
                if (auto* held = waitForWriterOf.load())
                    while (! ReadWriteSpinLock::ScopedReadUnlessWritingLock (*held).isLocked())
                        std::this_thread::yield();

                midi.clear();
                test.synth->numRecorded = 0;
                test.mc.processAudioBlock (buffer, midi);

                auto numLogged = numInLog.load (std::memory_order_relaxed);

                for (int i = 0; i < test.synth->numRecorded; ++i)
                {
                    const auto& e = test.synth->recorded[i].event;

                    if (e.isArtificial() && e.isNoteOn() && numLogged < (int) log.size())
                        log[(size_t) numLogged++] = { block, e.getTimestamp(), e.getNoteNumber() };
                }

                numInLog.store (numLogged, std::memory_order_release);
                blocks.store (block + 1);
            }
        }

        ::testing::AssertionResult waitForBlocks (int numBlocks, const std::string& what)
        {
            const auto target = blocks.load() + numBlocks;
            return waitUntil ("the audio thread to render " + std::to_string (numBlocks) + " blocks " + what,
                              [&] { return blocks.load() >= target; });
        }

        MidiPlayerTransportStressTest& test;
        std::vector<NoteOn> log;
        std::atomic<int> numInLog { 0 }, blocks { 0 };
        std::atomic<bool> quit { false };

        // A lock whose writer each block waits for before it starts (null: none).
        std::atomic<ReadWriteSpinLock*> waitForWriterOf { nullptr };
        std::thread thread;
    };

    /** Renders while the change is made 4,000 times from the message thread (the blocks wait for
        the sequence's writer, as in real time), then checks that the notes of notesRoundTheLoop()
        came round the loop in order, none repeated or dropped.
    */
    static void expectTheNotesInOrderBeside (AudioThread& audio, const KobuMidiSequence& seq, const std::function<void (int)>& change)
    {
        audio.waitForWriterOf.store (&seq.getLock());
        ::testing::AssertionResult result = ::testing::AssertionSuccess();

        for (int i = 0; i < 4000 && result; ++i)
        {
            change (i);

            if (i % 4 == 0)
                result = audio.waitForBlocks (1, "between the changes");
        }

        ASSERT_TRUE (result);
        audio.quit.store (true);
        audio.thread.join();
        audio.thread = std::thread ([] {});

        const auto numLogged = audio.numInLog.load();
        ASSERT_GT (numLogged, 64) << "the notes did not come round the loop";

        for (int i = 1; i < numLogged; ++i)
        {
            const auto& before = audio.log[(size_t) i - 1];
            const auto& e = audio.log[(size_t) i];
            ASSERT_EQ (e.number, 40 + (before.number - 40 + 1) % 64)
                << "note " << before.number << " (block " << before.block << ") was followed by note " << e.number
                << " (block " << e.block << ")";
        }
    }
};

TEST_F (MidiPlayerTransportStressTest, ARestartWhileTheBlocksWaitPlaysNothingOfTheStretchBeforeIt)
{
    // At 48 kHz and 120 bpm a tick lasts 25 samples: note k (number 40 + k) starts 3,000
    // samples after the sequence start plus 6,000 samples a note.
    std::vector<TestNote> notes;

    for (int k = 0; k < 32; ++k)
        notes.push_back ({ 120.0 + 240.0 * k, 40 + k, 180.0 + 240.0 * k });

    addFourBars ({ notes });
    player->play (0);

    AudioThread audio (*this);
    auto& listLock = MidiPlayerTestAccess::getSequenceListLock (*player);
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    int numChecked = 0, numSeen = 0;

    for (int i = 0; i < 300 && result; ++i)
    {
        int firstBlockHeld = 0, blockOfRestart = 0;

        {
            // While the list is held the blocks wait (past the bound, the oldest of them is
            // skipped); the restart meets them waiting.
            ReadWriteSpinLock::ScopedWriteLock sl (listLock);
            firstBlockHeld = audio.blocks.load() + 1;
            result = audio.waitForBlocks (20 + i % 5, "while the list is held");
            blockOfRestart = audio.blocks.load();

            if (i % 3 == 2)
                player->stop (0);

            player->play (0);
        }

        if (result)
            result = audio.waitForBlocks (40, "after the restart");

        if (! result)
            break;

        // Every note of a block that began after the list was taken was played after the
        // restart, from the sequence start: none may come before its time from there.
        const auto numLogged = audio.numInLog.load (std::memory_order_acquire);

        for (; numSeen < numLogged; ++numSeen)
        {
            const auto& on = audio.log[(size_t) numSeen];

            if (on.block < firstBlockHeld)
                continue;

            const auto earliest = blockOfRestart * blockSize + 3000 + 6000 * (on.number - 40);
            const auto at = on.block * blockSize + on.timestamp;

            if (at < earliest)
            {
                result = ::testing::AssertionFailure() << "restart " << i << ": note " << on.number << " came at sample "
                                                       << at << ", " << earliest - at << " samples before its time after the restart";
                break;
            }

            ++numChecked;
        }
    }

    ASSERT_TRUE (result);
    EXPECT_GT (numChecked, 0);
}

TEST_F (MidiPlayerTransportStressTest, TheSequenceInfoIsOneSequencesWhileTheCurrentSequenceChanges)
{
    using Info = MidiPlaybackSource::SequenceInfo;

    addFourBars ({ { { 0.0, 60, 480.0 } } });

    auto other = makeSequence ({ { { 0.0, 62, 480.0 } } }, 0.0);
    other->signature.nominator = 3.0;
    other->signature.denominator = 8.0;
    other->signature.numBars = 2.0;
    player->addSequence (other, false);

    const Info expected[] = { { true, 4.0, 4.0, 16.0 }, { true, 3.0, 8.0, 3.0 } };

    const auto isOneSequences = [&] (const Info& info)
    {
        for (const auto& e : expected)
            if (info.hasSequence == e.hasSequence && info.numerator == e.numerator
                && info.denominator == e.denominator && info.lengthInQuarters == e.lengthInQuarters)
                return true;

        return false;
    };

    std::atomic<bool> quit { false };
    std::atomic<int> numReads { 0 }, numMixed { 0 };
    Info firstMixed;

    // The metronome reads on the audio thread; a second reader (another metronome on another
    // thread) makes the cached reading meet a writer.
    const auto read = [&]
    {
        while (! quit.load())
        {
            const auto info = player->getPlaybackSource().getCurrentSequenceInfo();

            if (! isOneSequences (info) && numMixed.fetch_add (1) == 0)
                firstMixed = info;

            numReads.fetch_add (1);
        }
    };

    std::thread first (read), second (read);
    auto& listLock = MidiPlayerTestAccess::getSequenceListLock (*player);
    ::testing::AssertionResult result = ::testing::AssertionSuccess();

    for (int i = 0; i < 2000 && result && numMixed.load() == 0; ++i)
    {
        player->setAttribute (MidiPlayer::CurrentSequence, (float) (1 + i % 2), dispatch::dontDispatch);

        const auto target = numReads.load() + 200;
        result = waitUntil ("the readers to read 200 times", [&] { return numReads.load() >= target; });

        if (result && i % 4 == 3)
        {
            // Held, the readers get what the last reading found.
            ReadWriteSpinLock::ScopedWriteLock sl (listLock);
            const auto heldTarget = numReads.load() + 200;
            result = waitUntil ("the readers to read 200 times while the list is held", [&] { return numReads.load() >= heldTarget; });
        }
    }

    quit.store (true);
    first.join();
    second.join();

    ASSERT_TRUE (result);
    EXPECT_EQ (numMixed.load(), 0) << "a reading mixed two sequences: numerator " << firstMixed.numerator << ", denominator "
                                   << firstMixed.denominator << ", " << firstMixed.lengthInQuarters << " quarters";
}

TEST_F (MidiPlayerTransportStressTest, APlayThatMeetsABlockOfTheStoppedPlayerPlays)
{
    // A place set while the player is stopped is taken back by the next block; a play that
    // comes while that block runs must still start the playback.
    addFourBars ({ { { 0.0, 60, 480.0 } } });

    AudioThread audio (*this);
    juce::Random random (4711);
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    int numSilent = 0, firstSilent = -1;

    for (int i = 0; i < 3000 && result && numSilent == 0; ++i)
    {
        player->stop (0);
        player->setAttribute (MidiPlayer::CurrentPosition, 0.25f, dispatch::dontDispatch);

        // Somewhere in the block that finds the place set.
        std::atomic<int> spin { random.nextInt (400) };

        while (spin.load (std::memory_order_relaxed) > 0)
            spin.store (spin.load (std::memory_order_relaxed) - 1, std::memory_order_relaxed);

        player->play (0);
        result = audio.waitForBlocks (2, "after the play");

        if (result && player->getPlayState() == MidiPlayer::Play && MidiPlayerTestAccess::getPosition (*player) == -1.0)
        {
            ++numSilent;
            firstSilent = i;
        }
    }

    ASSERT_TRUE (result);
    EXPECT_EQ (numSilent, 0) << "play " << firstSilent << " was undone: the player plays with no place";
}

TEST_F (MidiPlayerTransportStressTest, TheLoopRangeMovesWhileTheBlocksPlayIt)
{
    // The message thread moves the loop range while the blocks read it (under the thread
    // checker a read that is not ordered with the writes shows); the playback goes on.
    std::vector<TestNote> notes;

    for (int k = 0; k < 16; ++k)
        notes.push_back ({ 960.0 * k, 40 + k, 960.0 * k + 480.0 });

    addFourBars ({ notes });
    player->play (0);

    AudioThread audio (*this);
    ::testing::AssertionResult result = ::testing::AssertionSuccess();

    for (int i = 0; i < 400 && result; ++i)
    {
        const auto start = (float) (i % 4) / 16.0f;
        player->setAttribute (MidiPlayer::LoopStart, start, dispatch::dontDispatch);
        player->setAttribute (MidiPlayer::LoopEnd, start + 0.5f, dispatch::dontDispatch);
        result = audio.waitForBlocks (2, "after the loop range moved");
    }

    ASSERT_TRUE (result);
    EXPECT_EQ (player->getPlayState(), MidiPlayer::Play);
    EXPECT_GT (audio.numInLog.load(), 0);
    EXPECT_GE (player->getLoopStart(), 0.0);
    EXPECT_GT (player->getLoopEnd(), player->getLoopStart());
}

/** Note k (number 40 + k) every 240 ticks round the whole loop: each note played is the one
    after the note before it.
*/
static std::vector<TestNote> notesRoundTheLoop()
{
    std::vector<TestNote> notes;

    for (int k = 0; k < 64; ++k)
        notes.push_back ({ 120.0 + 240.0 * k, 40 + k, 180.0 + 240.0 * k });

    return notes;
}

TEST_F (MidiPlayerTransportStressTest, EditsOfThePlayingTrackNeitherRepeatNorDropItsNotes)
{
    auto seq = addFourBars ({ notesRoundTheLoop() });
    player->setUndoManager (nullptr);
    player->play (0);

    // The message thread writes the track back unchanged while the blocks play it, as a merge
    // of the recording or a script's edit does.
    AudioThread audio (*this);
    expectTheNotesInOrderBeside (audio, *seq, [&] (int)
    {
        player->applyEventListEdit (seq->getEventList (KobuMidiSequence::Ticks, 44100.0, 120.0), KobuMidiSequence::Ticks, -1);
    });
}

TEST_F (MidiPlayerTransportStressTest, TrackChangesWhileItPlaysNeitherRepeatNorDropItsNotes)
{
    // Two tracks with the same notes: a change of track while the blocks play finds the same
    // place in the other track.
    auto seq = addFourBars ({ notesRoundTheLoop(), notesRoundTheLoop() });
    player->play (0);

    AudioThread audio (*this);
    expectTheNotesInOrderBeside (audio, *seq, [&] (int i)
    {
        player->setAttribute (MidiPlayer::CurrentTrack, (float) (1 + i % 2), dispatch::dontDispatch);
    });
}

TEST_F (MidiPlayerTransportStressTest, ARestartInTheBlockOfTheRestartBeforeItHolds)
{
    // Restarts come one after the other, so that the blocks keep starting from the place a
    // restart sets; the last one, at another offset, comes while such a block runs. The note
    // at the start must sound again at the last restart's offset (the offsets lie on the
    // chain's raster of 8 samples, where the events of a block fall).
    addFourBars ({ { { 0.0, 60, 480.0 } } });

    AudioThread audio (*this);
    juce::Random random (1234);
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    int numLost = 0, firstLost = -1;

    for (int i = 0; i < 1000 && result; ++i)
    {
        player->stop (0);
        result = audio.waitForBlocks (1, "after the stop");
        const auto firstInRound = audio.numInLog.load();

        for (int k = random.nextInt ({ 1, 40 }); --k >= 0;)
            player->play (8);

        player->play (200);

        if (result)
            result = audio.waitForBlocks (4, "after the last restart");

        const auto numLogged = audio.numInLog.load (std::memory_order_acquire);
        bool struck = false;

        for (int k = firstInRound; k < numLogged && ! struck; ++k)
            struck = audio.log[(size_t) k].number == 60 && audio.log[(size_t) k].timestamp == 200;

        if (result && ! struck && numLost++ == 0)
            firstLost = i;
    }

    ASSERT_TRUE (result);
    EXPECT_EQ (numLost, 0) << numLost << " last restarts were lost, the first in round " << firstLost;
}

} // namespace kobu::test
