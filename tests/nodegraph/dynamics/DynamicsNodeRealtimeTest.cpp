// The audio path of the dynamics nodes and the shaper behind their opaque node: once prepared
// and connected to a display buffer, processing by block (one, two and four channels, also
// longer than prepared) and frame, resets, modulation queries (which write the display) and
// parameter changes never touch the heap (the heap-call counter in the ordinary build,
// RealtimeSanitizer in its build).

#include "frontend/controller/NodePropertyRegistry.h"
#include "update/RealtimeContext.h"
#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/core/brel_shaper.h"
#include "nodegraph/dynamics/dynamics_wrapper.h"
#include "nodegraph/dynamics/envelope_follower.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vantra::dynamics_tests
{

namespace
{
    // Each instantiation is an ordinary function with the same signature, so unrelated node
    // classes can sit in one table and go through one test loop.
    template <typename T>
    void createInOpaqueNode (OpaqueNode& n)   { n.create<T>(); }

    /** A soft clipper, the kind of expression the shaper runs. */
    struct SoftClip
    {
        // The denominator is at least 1, so no input divides by zero. An input of 0.8 gives 2.4 /
        // 2.6, about 0.92, and finite inputs stay within 1.5 either way.
        float op (int, float x) noexcept    { return 3.0f * x / (1.0f + 2.0f * std::abs (x)); }
    };

    const struct { const char* name; void (*create) (OpaqueNode&); } dynamicsNodeTypes[] = {
        { "gate", createInOpaqueNode<dynamics::dynamics_wrapper<chunkware_simple::SimpleGate>> },
        { "comp", createInOpaqueNode<dynamics::dynamics_wrapper<chunkware_simple::SimpleComp>> },
        { "limiter", createInOpaqueNode<dynamics::dynamics_wrapper<chunkware_simple::SimpleLimit>> },
        { "envelope_follower", createInOpaqueNode<dynamics::envelope_follower<1>> },
        { "envelope_follower, 256 voices", createInOpaqueNode<dynamics::envelope_follower<256>> },
        { "brel_shaper", createInOpaqueNode<core::brel_shaper<SoftClip>> },
    };
} // namespace

TEST (DynamicsNodeRealtime, PreparedNodesProcessWithoutTheHeap)
{
    NodePropertyRegistry::ScopedReference registry;
    constexpr int preparedBlockSize = 512;

    // Twice the prepared length, because the longest block below is 1024 samples and must still
    // lie inside the buffers.
    std::vector<std::vector<float>> buffers (4, std::vector<float> (2 * preparedBlockSize));
    float* channels[4];

    for (size_t c = 0; c < buffers.size(); ++c)
    {
        // Filled once for all node types: processing works in place, so later blocks run on
        // whatever earlier ones left behind.
        for (size_t i = 0; i < buffers[c].size(); ++i)
            buffers[c][i] = 0.8f * std::sin (0.01f * (float) ((c + 1) * i));

        channels[c] = buffers[c].data();
    }

    for (const auto& type : dynamicsNodeTypes)
    {
        SCOPED_TRACE (type.name);

        kobu::SimpleRingBuffer::Ptr ring (new kobu::SimpleRingBuffer());
        brel::ExternalData block (ring.get());

        // Declared before the node, which is given a pointer to it in prepare, and so destroyed
        // after it.
        brel::Types::PolyHandler voice { true };
        OpaqueNode node;
        type.create (node);
        node.setExternalData (&block, 0);
        node.prepare ({ 48000.0, preparedBlockSize, 2, &voice });

        // Counting starts only now: creating, connecting and preparing the node may allocate, the
        // calls below may not.
        kobu::test::ScopedAllocationCounter allocations;

        {
            // The braces end this context before the expectations and the disconnecting, which are
            // not bound by its rules.
            kobu::ScopedRealtimeContext realtime;

            // Index -1 stands for no voice in scope, where setters and reset of a polyphonic node
            // reach all voices. Index 3 narrows them to one.
            for (const int v : { -1, 3 })
            {
                voice.setVoiceIndex (v);
                node.reset();

                for (const bool upperEnd : { false, true })
                {
                    // First the middle of each range, then its upper end: a range of 0 to 100 is
                    // set to 50, then 100.
                    for (const auto& p : node.getParameterList())
                        p.callSetter (upperEnd ? p.descriptor.max : 0.5 * (p.descriptor.min + p.descriptor.max));

                    for (const int numChannels : { 1, 2, 4 })
                    {
                        for (const int numSamples : { preparedBlockSize, 37, 2 * preparedBlockSize, 1 })
                        {
                            ProcessData d;
                            d.channels = channels;
                            d.numChannels = numChannels;
                            d.numSamples = numSamples;
                            node.process (d);

                            double value = 0.0;
                            // Called after each block because the envelope follower writes its
                            // display here and not in process.
                            node.handleModulation (value);
                        }
                    }

                    span<2> stereo { 0.5f, -0.5f };
                    span<1> mono { 0.5f };

                    for (int i = 0; i < 64; ++i)
                    {
                        node.processFrame (stereo);
                        node.processFrame (mono);

                        double value = 0.0;
                        node.handleModulation (value);
                    }
                }
            }
        }

        // A build that cannot count has no number to compare. There the realtime context above
        // does the checking during the run.
        if (kobu::test::ScopedAllocationCounter::canCount())
        {
            EXPECT_EQ (allocations.getCount(), 0);
        }

        // Disconnects the node while both it and the ring buffer still exist.
        node.setExternalData (nullptr, 0);
    }
}

} // namespace vantra::dynamics_tests
