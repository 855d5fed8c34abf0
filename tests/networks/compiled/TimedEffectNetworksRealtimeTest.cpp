// The Gate, Filter, Delay and Chorus networks on the audio thread, registered with the tempo
// source of their host: once prepared, processing by block and frame, tempo changes, events,
// resets and parameter changes never touch the heap (the heap-call counter in the ordinary
// build, RealtimeSanitizer in its build).

#include "update/RealtimeContext.h"
#include "networks/compiled/StereoNetworkRig.h"
#include "support/AllocationCounter.h"

namespace project::network_tests
{

TEST (TimedEffectNetworksRealtime, ProcessAndFollowTheTempoWithoutTheHeap)
{
    constexpr int preparedBlockSize = 512;
    StereoSignal audio (2 * preparedBlockSize, 0.25f);
    float* channels[] = { audio.left.data(), audio.right.data() };
    kobu::KobuEvent events[2];
    events[1].setTimestamp (300);

    for (const auto* id : { "Gate", "Filter", "Delay", "Chorus" })
    {
        SCOPED_TRACE (id);
        StereoNetworkRig rig (id);
        ASSERT_TRUE (rig.loaded);
        rig.prepare (48000.0, preparedBlockSize);

        kobu::test::ScopedAllocationCounter allocations;

        {
            kobu::ScopedRealtimeContext realtime;

            for (const double bpm : { 90.0, 177.0, 0.0 })
            {
                rig.tempo.tempoChanged (bpm);
                rig.node.reset();

                for (int p = 0; p < rig.node.getNumParameters(); ++p)
                {
                    const auto& d = rig.node.getParameterList()[p].descriptor;
                    rig.node.setParameter (p, d.min + 0.7 * (d.max - d.min));
                }

                // A whole block, a short one, and one longer than prepared.
                for (const int numSamples : { preparedBlockSize, 37, 2 * preparedBlockSize })
                {
                    vantra::ProcessData d;
                    d.channels = channels;
                    d.numChannels = 2;
                    d.numSamples = numSamples;
                    d.events = events;
                    d.numEvents = 2;
                    rig.node.process (d);
                }

                for (int i = 0; i < 100; ++i)
                {
                    vantra::span<2> frame { 0.5f, -0.5f };
                    rig.node.processFrame (frame);
                }

                rig.node.handleKobuEvent (events[0]);

                double value = 0.0;
                rig.node.handleModulation (value);
            }
        }

        if (kobu::test::ScopedAllocationCounter::canCount())
        {
            EXPECT_EQ (allocations.getCount(), 0);
        }
    }
}

} // namespace project::network_tests
