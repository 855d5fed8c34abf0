// The audio path of compiled networks behind their opaque node: once prepared, processing by
// block and frame, events, resets, modulation queries and parameter changes never touch the
// heap (the heap-call counter in the ordinary build, RealtimeSanitizer in its build).

#include "update/events/KobuEvent.h"
#include "update/RealtimeContext.h"
#include "networks/compiled/Factory.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

namespace project::realtime_tests
{

TEST (CompiledNetworkRealtime, PreparedNetworksProcessWithoutTheHeap)
{
    auto factory = createStaticNetworkFactory();
    constexpr int preparedBlockSize = 512;

    std::vector<float> left (2 * preparedBlockSize, 0.25f), right (2 * preparedBlockSize, -0.25f);
    float* channels[] = { left.data(), right.data() };
    kobu::KobuEvent events[3];

    for (int i = 0; i < 3; ++i)
        events[i].setTimestamp (i * 200);

    for (int index = 0; index < factory->getNumEntries(); ++index)
    {
        for (const bool polyphonic : { false, true })
        {
            SCOPED_TRACE (factory->getEntryId (index) + (polyphonic ? " (poly)" : ""));

            vantra::OpaqueNode node;
            ASSERT_TRUE (factory->initialiseNode (&node, index, polyphonic));

            try
            {
                node.prepare ({ 48000.0, preparedBlockSize, 2 });
            }
            catch (const vantra::Error&)
            {
                ASSERT_TRUE (polyphonic);   // only the placeholders refuse
            }

            kobu::test::ScopedAllocationCounter allocations;

            {
                kobu::ScopedRealtimeContext realtime;

                node.reset();

                for (int p = 0; p < node.getNumParameters(); ++p)
                    node.setParameter (p, 0.5);

                // A whole block, an odd short one, and one longer than prepared.
                for (const int numSamples : { preparedBlockSize, 37, 2 * preparedBlockSize })
                {
                    vantra::ProcessData d;
                    d.channels = channels;
                    d.numChannels = 2;
                    d.numSamples = numSamples;
                    d.events = events;
                    d.numEvents = 3;
                    node.process (d);
                }

                vantra::span<2> stereo { 0.5f, 0.5f };
                vantra::span<1> mono { 0.5f };

                for (int i = 0; i < 64; ++i)
                {
                    node.processFrame (stereo);
                    node.processFrame (mono);
                }

                node.handleKobuEvent (events[0]);

                double value = 0.0;
                node.handleModulation (value);
            }

            if (kobu::test::ScopedAllocationCounter::canCount())
            {
                EXPECT_EQ (allocations.getCount(), 0);
            }
        }
    }
}

} // namespace project::realtime_tests
