// The Wobble, Width, Tone, Saturation and Reverb networks on the audio path: once prepared,
// parameter changes over their whole ranges, note-ons, resets and processing by block and
// frame never touch the heap (the heap-call counter in the ordinary build,
// RealtimeSanitizer in its build).

#include "EffectNetworkFixture.h"
#include "update/events/KobuEvent.h"
#include "update/RealtimeContext.h"
#include "support/AllocationCounter.h"

namespace project::network_tests
{

TEST (EffectNetworkRealtime, ParameterSweepsAndNoteOnsStayOffTheHeap)
{
    constexpr int blockSize = 256;

    for (const char* id : { "Wobble", "Width", "Tone", "Saturation", "Reverb" })
    {
        SCOPED_TRACE (id);
        EffectNetwork n (id);
        n.prepare (44100.0, blockSize);

        StereoBuffer b (blockSize);
        b.fillNoise (1);
        kobu::KobuEvent noteOn (kobu::KobuEvent::Type::NoteOn, 1, 60, 100);

        const auto& list = n.node.getParameterList();

        kobu::test::ScopedAllocationCounter allocations;

        {
            kobu::ScopedRealtimeContext realtime;

            for (int step = 0; step <= 4; ++step)
            {
                for (const auto& p : list)
                    n.node.setParameter (p.descriptor.index, p.descriptor.min + (p.descriptor.max - p.descriptor.min) * step / 4.0);

                auto d = b.data (0, blockSize);
                n.node.process (d);

                vantra::span<2> frame { 0.25f, -0.25f };
                n.node.processFrame (frame);
            }

            n.node.handleKobuEvent (noteOn);
            n.node.reset();

            auto d = b.data (0, 17);
            n.node.process (d);
        }

        if (kobu::test::ScopedAllocationCounter::canCount())
        {
            EXPECT_EQ (allocations.getCount(), 0);
        }
    }
}

} // namespace project::network_tests
