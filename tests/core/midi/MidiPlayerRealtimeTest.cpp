// The MIDI player's audio path: sixteen players, each on its own track of a 16-track sequence,
// play and record through the audio callback at every block size and sample rate without
// allocating (and, in the sanitizer build, without locking or waiting), while the overdub
// updaters merge on the message thread between the blocks.

#include "core/midi/MidiPlayerTestHelpers.h"

#include "support/AllocationCounter.h"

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

} // namespace kobu::test
