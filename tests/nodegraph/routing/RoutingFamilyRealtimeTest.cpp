// Every node of the routing family over one table of block sizes and sample rates, as nodes of
// networks (one voice and 256 voices) and, for the types that have one, as compiled objects:
// processing, frames, resets and parameter changes on the audio path give no NaN and touch
// no heap (the heap-call counter in the ordinary build, RealtimeSanitizer in its build).
// Global send and receive take part from block size 2 (frame processing refuses them).

#include "RoutingTestNetwork.h"

#include "core/effects/dynamic_matrix.h"
#include "update/RealtimeContext.h"
#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/routing/GlobalRoutingManager.h"
#include "nodegraph/routing/KobuOSCSender.h"
#include "nodegraph/routing/event_data.h"
#include "support/AllocationCounter.h"

#include <cmath>

namespace vantra::routing_tests::family_realtime
{

// 1 is the size that global send and receive refuse; 7 and 441 are odd sizes between the powers of
// two.
constexpr int blockSizes[] = { 1, 7, 64, 441, 512, 4096, 8192 };
constexpr double sampleRates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };

// The nodes are added and run in this order. The list is kept by hand, so a new type of the family
// is covered only once it is entered here.
const char* const nodeTypes[] = {
    "matrix", "send", "receive", "ms_encode", "ms_decode", "public_mod", "selector", "global_send",
    "global_receive", "global_cable", "local_cable", "local_cable_unscaled", "event_data_reader", "event_data_writer",
};

bool allFinite (const std::vector<std::vector<float>>& audio)
{
    for (const auto& c : audio)
        for (auto s : c)
            if (! std::isfinite (s))
                return false;

    return true;
}

/** Processes the block through the nodes, changes each parameter, then frames and a reset. */
void runAudioPath (std::vector<NodeBase*>& nodes, std::vector<std::vector<float>>& audio, int blockSize)
{
    // This function runs while heap calls are counted, so it works with plain arrays on the stack
    // and takes the list of nodes by reference.
    float* channels[] = { audio[0].data(), audio[1].data() };
    ProcessData d;
    d.channels = channels;
    d.numChannels = 2;
    d.numSamples = blockSize;

    // Two different values, so the second pass brings a real change after the nodes have already
    // processed with the first.
    for (const double value : { 0.25, 0.75 })
    {
        for (auto* n : nodes)
        {
            // Values go through setValueAsync, the call for the audio thread, and not through the
            // value tree. An index without a parameter object is skipped.
            for (int i = 0; i < n->getNumParameters(); ++i)
                if (auto* p = n->getParameter (i))
                    p->setValueAsync (value);

            n->process (d);
        }
    }

    float frame[2] = { 0.5f, -0.5f };

    // The same frame passes from node to node, first with both channels and then with one,
    // although the nodes were prepared for two.
    for (auto* n : nodes)
    {
        n->processFrame (frame, 2);
        n->processFrame (frame, 1);
        n->reset();
    }
}

TEST (RoutingFamilyRealtime, EveryNodeOfNetworksOverTheTableOfSpecs)
{
    ControllerHolder holder;
    NodePropertyRegistry::ScopedReference registry;
    // The matrix type is registered here by hand, before the first network asks for
    // "routing.matrix".
    routing::dynamic_matrix::registerNodeType();
    // Held over both passes, so the two networks use slot names of their own, busM and busP.
    auto manager = routing::GlobalRoutingManager::getOrCreate (holder.mc);

    for (const bool poly : { false, true })
    {
        RoutingTestNetwork n (poly, &holder, poly ? "poly" : "mono");
        std::vector<NodeBase*> nodes;

        for (auto* type : nodeTypes)
        {
            auto* node = n.add (juce::String ("routing.") + type, type);
            ASSERT_NE (node, nullptr) << type;
            nodes.push_back (node);

            // Connected nodes: the slot, the cables and the groups are in use.
            node->setNodeProperty ("Connection", juce::String ("bus") + (poly ? "P" : "M"));
            // Set on every node without asking its type; it puts the two kinds of local cable
            // under one id.
            node->setNodeProperty ("LocalId", "mod");
        }

        for (const int blockSize : blockSizes)
        {
            for (const double rate : sampleRates)
            {
                SCOPED_TRACE (testing::Message() << (poly ? "256 voices, " : "one voice, ") << blockSize << " samples at " << rate);
                // The same nodes are prepared again for each of the 7 * 5 = 35 specs, so changes
                // from a large block to a small one and back up in the next pass are covered too.
                n.prepare (rate, blockSize, 2);

                // Collected anew for each spec, because a node refused at block size 1 can run at
                // size 7. Of the 14 nodes at least 10 must run in one voice at size 1 and 12 at
                // other sizes; with 256 voices it is 12 and 14.
                std::vector<NodeBase*> running;

                for (auto* node : nodes)
                    if (n.network.getErrors (node).isEmpty())
                        running.push_back (node);

                // Only the frame-refusing global nodes (and the event data nodes without a
                // MIDI context in one voice) sit out.
                EXPECT_GE ((int) running.size(), (int) nodes.size() - (blockSize == 1 ? 2 : 0) - (poly ? 0 : 2));

                auto audio = std::vector<std::vector<float>> (2, std::vector<float> ((size_t) blockSize, 0.5f));
                // Starts after the buffers and the node list are built, so that only the audio
                // path is counted.
                kobu::test::ScopedAllocationCounter allocations;

                {
                    // The inner scope ends the realtime context before the checks, which may
                    // allocate when they report a failure.
                    kobu::ScopedRealtimeContext realtime;
                    runAudioPath (running, audio, blockSize);
                }

                if (kobu::test::ScopedAllocationCounter::canCount())
                {
                    EXPECT_EQ (allocations.getCount(), 0);
                }

                EXPECT_TRUE (allFinite (audio));
            }
        }
    }
}

// Turns the type into a plain function pointer, so that objects of different types fit into one
// table.
template <typename T>
void createIn (OpaqueNode& n)       { n.create<T>(); }

TEST (RoutingFamilyRealtime, CompiledMatrixAndEventDataObjectsOverTheTableOfSpecs)
{
    NodePropertyRegistry::ScopedReference registry;
    // Owns the event data storage whose address the syncer passes on, so it is declared first and
    // destroyed last.
    routing::GlobalRoutingManager manager;
    brel::Types::DllBoundaryTempoSyncer syncer;
    syncer.setEventDataStorage (&manager.getEventDataStorage());

    const struct { const char* name; void (*create) (OpaqueNode&); } types[] = {
        { "matrix", createIn<routing::dynamic_matrix> },
        { "event_data_writer", createIn<routing::event_data_writer<1>> },
        { "event_data_writer, 256 voices", createIn<routing::event_data_writer<256>> },
        { "event_data_reader", createIn<routing::event_data_reader<1>> },
        { "event_data_reader, 256 voices", createIn<routing::event_data_reader<256>> },
    };

    for (const auto& type : types)
    {
        OpaqueNode node;
        type.create (node);
        // There is no network behind these objects, so they are initialised without a node.
        node.initialise (nullptr);

        for (const int blockSize : blockSizes)
        {
            for (const double rate : sampleRates)
            {
                SCOPED_TRACE (testing::Message() << type.name << ", " << blockSize << " samples at " << rate);
                brel::Types::PolyHandler voice { true };
                voice.setVoiceIndex (3);
                // A polyphonic object gets the handler with voice 3 current, the others get none.
                // The syncer carries the event data storage to the readers and writers.
                node.prepare ({ rate, blockSize, 2, node.isPoly ? &voice : nullptr, &syncer });

                auto audio = std::vector<std::vector<float>> (2, std::vector<float> ((size_t) blockSize, 0.5f));
                float* channels[] = { audio[0].data(), audio[1].data() };
                kobu::test::ScopedAllocationCounter allocations;

                {
                    kobu::ScopedRealtimeContext realtime;

                    // The upper end of each range, where an index taken from a parameter is at its
                    // largest.
                    for (const auto& p : node.getParameterList())
                        p.callSetter (p.descriptor.max);

                    ProcessData d;
                    d.channels = channels;
                    d.numChannels = 2;
                    d.numSamples = blockSize;
                    node.process (d);

                    double value = 0.0;
                    // The result is not looked at; the call is here for its heap use alone.
                    node.handleModulation (value);

                    span<2> stereo { 0.5f, 0.25f };
                    span<1> mono { 0.5f };
                    // Both frame widths run on an object prepared for two channels.
                    node.processFrame (stereo);
                    node.processFrame (mono);
                    node.reset();
                }

                if (kobu::test::ScopedAllocationCounter::canCount())
                {
                    EXPECT_EQ (allocations.getCount(), 0);
                }

                EXPECT_TRUE (allFinite (audio));
            }
        }
    }
}

} // namespace vantra::routing_tests::family_realtime

namespace vantra::routing_tests::family_realtime
{

TEST (RoutingFamilyRealtime, CableValuesForOSCAreQueuedWithoutTheHeap)
{
    // The sender's socket is only opened towards the loopback address; nothing needs to
    // listen there.
    routing::GlobalRoutingManager manager;
    // Built before the counter starts, as is the cable's target, because opening the socket and
    // creating the target are setup and not part of the audio path.
    routing::KobuOSCSender sender ("/kobu_osc_receiver", "127.0.0.1", 9);
    auto* cable = dynamic_cast<routing::GlobalRoutingManager::Cable*> (manager.getSlotBase ("/value", routing::GlobalRoutingManager::SlotType::Cable).get());
    cable->addOwnedTarget (sender.createTarget ("/value", {}));

    kobu::test::ScopedAllocationCounter allocations;

    {
        kobu::ScopedRealtimeContext realtime;

        // Sends 0.00 to 0.99 in quick succession, so the queue has to take many values without
        // growing on the heap.
        for (int i = 0; i < 100; ++i)
            cable->sendValue (nullptr, (double) i / 100.0);
    }

    if (kobu::test::ScopedAllocationCounter::canCount())
    {
        EXPECT_EQ (allocations.getCount(), 0);
    }

    // The last value is 99 / 100. This checks the value kept by the cable, not the arrival of a
    // message.
    EXPECT_DOUBLE_EQ (cable->getValue(), 0.99);
}

} // namespace vantra::routing_tests::family_realtime
