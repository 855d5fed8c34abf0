// The audio path of the jdsp nodes and the reverb behind their opaque node: once prepared,
// processing by block (also longer than prepared) and frame, resets and parameter changes
// (a new delay limit among them) never touch the heap (the heap-call counter in the ordinary
// build, RealtimeSanitizer in its build), in the one-voice and the 256-voice forms.

#include "JdspNodeTypes.h"
#include "update/RealtimeContext.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantra::jdsp_tests
{

TEST (JdspNodeRealtime, PreparedNodesProcessWithoutTheHeap)
{
    NodePropertyRegistry::ScopedReference registry;
    constexpr int preparedBlockSize = 512;

    std::vector<float> left (2 * preparedBlockSize, 0.25f), right (2 * preparedBlockSize, -0.25f);
    float* channels[] = { left.data(), right.data() };

    for (const auto& type : jdspNodeTypes)
    {
        SCOPED_TRACE (type.name);

        brel::Types::PolyHandler voice { true };
        OpaqueNode node;
        type.create (node);
        node.prepare ({ 48000.0, preparedBlockSize, 2, node.isPoly ? &voice : nullptr });

        kobu::test::ScopedAllocationCounter allocations;

        {
            kobu::ScopedRealtimeContext realtime;

            for (const int v : { -1, 3 })
            {
                voice.setVoiceIndex (v);
                node.reset();

                // The middle of every range, then its upper end: a delay's limit grows to the
                // whole room it was prepared with.
                for (const bool upperEnd : { false, true })
                {
                    for (const auto& p : node.getParameterList())
                        p.callSetter (upperEnd ? p.descriptor.max : 0.5 * (p.descriptor.min + p.descriptor.max));

                    // A whole block, an odd short one, one longer than prepared, and one sample.
                    for (const int numSamples : { preparedBlockSize, 37, 2 * preparedBlockSize, 1 })
                    {
                        ProcessData d;
                        d.channels = channels;
                        d.numChannels = 2;
                        d.numSamples = numSamples;
                        node.process (d);
                    }

                    span<2> stereo { 0.5f, 0.5f };
                    span<1> mono { 0.5f };

                    for (int i = 0; i < 64; ++i)
                    {
                        node.processFrame (stereo);
                        node.processFrame (mono);
                    }
                }

                double value = 0.0;
                node.handleModulation (value);
            }
        }

        if (kobu::test::ScopedAllocationCounter::canCount())
        {
            EXPECT_EQ (allocations.getCount(), 0);
        }
    }
}

} // namespace vantra::jdsp_tests
