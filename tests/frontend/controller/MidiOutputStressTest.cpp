// The host's MIDI output while other threads queue events for it and look at the queue: every
// queued event reaches the host once, and the block that hands the due events over is the
// only one that changes the queue while it does. Run under ThreadSanitizer in CI.

#include "ControllerTestHelpers.h"

#include <atomic>
#include <thread>

namespace kobu::test
{

class MidiOutputStress : public ControllerTest {};

TEST_F (MidiOutputStress, EveryQueuedEventReachesTheHostWhileOtherThreadsCountTheQueue)
{
    constexpr int numEvents = 3000;
    std::atomic<bool> running { true };
    std::atomic<int> received { 0 }, blocks { 0 };

    std::thread audioThread ([&]
    {
        juce::AudioBuffer<float> out (2, 512);
        juce::MidiBuffer midi;
        midi.ensureSize ((size_t) BlockRasterAdapter::midiRoomBytes);

        while (running.load())
        {
            midi.clear();
            out.clear();
            mc.processAudioBlock (out, midi);

            for (const auto m : midi)
                if (m.getMessage().isNoteOn())
                    received.fetch_add (1);

            blocks.fetch_add (1);
            std::this_thread::yield();
        }
    });

    // Two threads that only look at the queue, as an interface that shows its length does.
    std::atomic<bool> counting { true };
    std::vector<std::thread> counters;

    for (int i = 0; i < 2; ++i)
    {
        counters.emplace_back ([&]
        {
            while (counting.load())
                EXPECT_LE (mc.getNumOutgoingMidiEvents(), 256);
        });
    }

    // A script's sender: the queue never holds more than it can, so that nothing is dropped.
    for (int i = 0; i < numEvents; ++i)
    {
        ASSERT_TRUE (waitUntil ("room in the MIDI output queue", [&] { return mc.getNumOutgoingMidiEvents() < 200; }));

        KobuEvent e (KobuEvent::Type::NoteOn, 1, (uint8_t) (i % 128), 100);
        e.setTimestamp (i % 64);
        mc.addOutgoingMidiEvent (e);
    }

    EXPECT_TRUE (waitUntil ("every queued event to reach the host", [&] { return received.load() == numEvents; }))
        << received.load() << " of " << numEvents << " after " << blocks.load() << " blocks";

    counting = false;

    for (auto& t : counters)
        t.join();

    running = false;
    audioThread.join();

    EXPECT_EQ (mc.getNumOutgoingMidiEvents(), 0);
}

} // namespace kobu::test
