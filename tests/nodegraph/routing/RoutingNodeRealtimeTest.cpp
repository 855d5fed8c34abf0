// The audio path of the routing nodes: once prepared and connected, sends, receives (by
// block, longer than prepared, and by frame), selectors, the mid/side nodes and the public
// modulation node process, reset and take parameter changes without touching the heap (the
// heap-call counter in the ordinary build, RealtimeSanitizer in its build), in the one-voice
// and the 256-voice forms.

#include "frontend/controller/NodePropertyRegistry.h"
#include "update/RealtimeContext.h"
#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/network/DllBoundaryTempoSyncer.h"
#include "nodegraph/routing/ms_decode.h"
#include "nodegraph/routing/ms_encode.h"
#include "nodegraph/routing/public_mod.h"
#include "nodegraph/routing/receive.h"
#include "nodegraph/routing/selector.h"
#include "nodegraph/routing/send.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantra::routing_tests::realtime
{

// Runs first before second for every block and frame. The caller swaps the two to cover both
// orders of send and receive, so nothing here may depend on which is which.
template <int NV>
void runSendReceivePair (OpaqueNode& first, OpaqueNode& second, float* const* channels, brel::Types::PolyHandler& voice)
{
    // -1 is the state outside a voice, 3 a single voice being rendered. In the one-voice form the
    // nodes are prepared without the handler, so both passes do the same.
    for (const int v : { -1, 3 })
    {
        voice.setVoiceIndex (v);
        // The index is set before the resets, so that they act in the state the blocks then run
        // in.
        first.reset();
        second.reset();

        // With the receive as second this sets its feedback to 0.5. In the swapped call second is
        // the send, which has no parameters, and the loop does nothing.
        for (const auto& p : second.getParameterList())
            p.callSetter (0.5);

        // The prepared size, a shorter block, twice the prepared size and a single sample. 1024 is
        // also the length of the caller's buffers, so a longer block needs longer buffers there.
        for (const int numSamples : { 512, 37, 1024, 1 })
        {
            ProcessData d;
            d.channels = channels;
            d.numChannels = 2;
            d.numSamples = numSamples;
            first.process (d);
            second.process (d);
        }

        span<2> stereo { 0.5f, 0.5f };
        span<1> mono { 0.5f };

        // Changes between two channels and one on every step, so the pair has to cope with a frame
        // narrower than the prepared two channels.
        for (int i = 0; i < 64; ++i)
        {
            first.processFrame (stereo);
            second.processFrame (stereo);
            first.processFrame (mono);
            second.processFrame (mono);
        }
    }
}

template <int NV>
void expectSendAndReceiveWithoutTheHeap (float* const* channels)
{
    using Send = routing::send<NV, cable::dynamic_cable<NV>>;
    using Receive = routing::receive<NV, cable::dynamic_cable<NV>>;

    // Declared before the nodes, which are given its address in prepare, so it is destroyed after
    // them.
    brel::Types::PolyHandler voice { true };
    OpaqueNode sendNode, receiveNode;
    sendNode.create<Send>();
    receiveNode.create<Receive>();

    const PrepareSpecs specs { 48000.0, 512, 2, NV > 1 ? &voice : nullptr };
    sendNode.prepare (specs);
    receiveNode.prepare (specs);

    // The casts are valid because the nodes were created with exactly these types; the pointers
    // stay usable as long as the nodes live.
    auto* s = static_cast<Send*> (sendNode.getObjectPtr());
    auto* r = static_cast<Receive*> (receiveNode.getObjectPtr());
    // Connected after both are prepared and before the count starts, since making the connection
    // is not audio work and may allocate.
    s->getCable().connect (*r);
    // Without a connection the run would pass while testing little, so the test stops here.
    ASSERT_TRUE (r->isConnected());

    kobu::test::ScopedAllocationCounter allocations;

    {
        kobu::ScopedRealtimeContext realtime;

        // Receive after send, then before it.
        runSendReceivePair<NV> (sendNode, receiveNode, channels, voice);
        runSendReceivePair<NV> (receiveNode, sendNode, channels, voice);
    }

    if (kobu::test::ScopedAllocationCounter::canCount())
    {
        EXPECT_EQ (allocations.getCount(), 0);
    }
}

TEST (RoutingNodeRealtime, SendsAndReceivesProcessWithoutTheHeap)
{
    NodePropertyRegistry::ScopedReference registry;
    // Shared by both forms and overwritten in place. The levels are not checked, so the second
    // form may start from what the first left behind.
    std::vector<float> left (1024, 0.25f), right (1024, -0.25f);
    float* channels[] = { left.data(), right.data() };

    {
        SCOPED_TRACE ("one voice");
        expectSendAndReceiveWithoutTheHeap<1> (channels);
    }
    {
        SCOPED_TRACE ("256 voices");
        expectSendAndReceiveWithoutTheHeap<256> (channels);
    }
}

// Gives each type a function of the same signature for the table.
template <typename T>
void createIn (OpaqueNode& n)       { n.create<T>(); }

TEST (RoutingNodeRealtime, SelectorsMidSideAndPublicModProcessWithoutTheHeap)
{
    NodePropertyRegistry::ScopedReference registry;

    const struct { const char* name; void (*create) (OpaqueNode&); } types[] = {
        { "selector", createIn<routing::selector<1>> },
        { "selector, 256 voices", createIn<routing::selector<256>> },
        { "ms_encode", createIn<routing::ms_encode> },
        { "ms_decode", createIn<routing::ms_decode> },
        { "public_mod", createIn<routing::public_mod> },
    };

    // Four channels to match the prepared count; the loop below also runs with one and two of
    // them.
    std::vector<std::vector<float>> samples (4, std::vector<float> (512, 0.5f));
    float* channels[] = { samples[0].data(), samples[1].data(), samples[2].data(), samples[3].data() };

    brel::Types::DllBoundaryTempoSyncer syncer;
    routing::PublicModSlot slot;
    // The slot gives public_mod a place for its value; the syncer reaches the node through the
    // specs.
    syncer.setPublicModSlot (&slot);

    for (const auto& type : types)
    {
        SCOPED_TRACE (type.name);
        brel::Types::PolyHandler voice { true };
        OpaqueNode node;
        type.create (node);

        // Only the 256-voice selector gets the handler, as isPoly is known once the object has
        // been created.
        PrepareSpecs specs { 48000.0, 512, 4, node.isPoly ? &voice : nullptr };
        specs.tempoSyncer = &syncer;
        node.prepare (specs);

        kobu::test::ScopedAllocationCounter allocations;

        {
            kobu::ScopedRealtimeContext realtime;

            for (const int v : { -1, 3 })
            {
                voice.setVoiceIndex (v);
                node.reset();

                for (const double value : { 0.0, 0.5, 1.0 })
                {
                    // Maps 0 to 1 onto the parameter's own range: 0.0 gives its minimum, 0.5 the
                    // middle and 1.0 its maximum, so both ends are covered.
                    for (const auto& p : node.getParameterList())
                        p.callSetter (p.descriptor.min + value * (p.descriptor.max - p.descriptor.min));

                    // Changes the channel count without a new prepare, so a selector may be asked
                    // for a channel that this block does not have.
                    for (const int numChannels : { 1, 2, 4 })
                    {
                        ProcessData d;
                        d.channels = channels;
                        d.numChannels = numChannels;
                        d.numSamples = 512;
                        node.process (d);
                    }

                    span<2> stereo { 0.5f, 0.25f };
                    span<1> mono { 0.5f };
                    node.processFrame (stereo);
                    node.processFrame (mono);
                }
            }
        }

        // Read after the realtime scope has closed; where heap calls cannot be counted, a count of
        // 0 would prove nothing.
        if (kobu::test::ScopedAllocationCounter::canCount())
        {
            EXPECT_EQ (allocations.getCount(), 0);
        }
    }
}

} // namespace vantra::routing_tests::realtime
