// The send paths of the control nodes once prepared: parameter changes, processing, polls,
// tempo changes and the crossfader's sends through its outputs to other nodes never touch the
// heap (the heap-call counter in the ordinary build, RealtimeSanitizer in its build). The
// crossfader is restored from a saved network: its node tree, with its stored outputs and
// connections, is read from XML text and the network creates its nodes from it.

#include "ControlNetworkHelpers.h"

#include "frontend/controller/NodePropertyRegistry.h"
#include "update/RealtimeContext.h"
#include "nodegraph/control/brel_timer.h"
#include "nodegraph/control/tempo_sync.h"
#include "nodegraph/control/timer.h"
#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/interpreted/InterpretedCableNode.h"
#include "nodegraph/network/DspNetwork.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantra::control_realtime_tests
{

// The order of the nodes is part of the test: it reaches them by position, xf at 0, dry at 1,
// tempo at 3 and timer at 4, so a node inserted among them shifts those indices. The three
// SwitchTarget entries match NumParameters and cover an output with one connection, one with two
// and one with none.
const char* savedNetwork = R"(
<Network ID="saved">
  <Node ID="root" FactoryPath="container.chain">
    <Nodes>
      <Node ID="xf" FactoryPath="control.xfader">
        <Properties>
          <Property ID="Mode" Value="Cosine"/>
          <Property ID="NumParameters" Value="3"/>
        </Properties>
        <SwitchTargets>
          <SwitchTarget><Connections><Connection NodeId="dry" ParameterId="Value"/></Connections></SwitchTarget>
          <SwitchTarget><Connections><Connection NodeId="wet" ParameterId="Value"/><Connection NodeId="dry" ParameterId="Value"/></Connections></SwitchTarget>
          <SwitchTarget><Connections/></SwitchTarget>
        </SwitchTargets>
        <Parameters><Parameter ID="Value" MinValue="0.0" MaxValue="1.0" Value="0.3"/></Parameters>
      </Node>
      <Node ID="dry" FactoryPath="math.mul"/>
      <Node ID="wet" FactoryPath="math.mul"/>
      <Node ID="tempo" FactoryPath="control.tempo_sync"/>
      <Node ID="timer" FactoryPath="control.timer"/>
    </Nodes>
  </Node>
</Network>)";

TEST (ControlNodeRealtime, ARestoredNetworkSendsWithoutTheHeap)
{
    control_tests::RestoredNetwork restored (savedNetwork, true);
    ASSERT_TRUE (restored.isComplete());

    auto& network = restored.network;
    auto& nodes = restored.nodes;

    network.prepareToPlay (48000.0, 512);
    // Unresolved connections would leave the crossfader without receivers, and the heap check
    // would then pass without its sends reaching dry and wet.
    ASSERT_EQ (network.getNumPendingCallbacks(), 0) << "the stored connections resolved";

    auto& xf = dynamic_cast<InterpretedCableNode*> (nodes[0])->getOpaqueNode();
    auto* dry = nodes[1];
    auto* tempo = nodes[3];
    auto* timer = nodes[4];

    // 1024 samples cover the longest block below. Both buffers are made before counting starts,
    // since a vector takes its memory from the heap.
    std::vector<float> left (1024, 1.0f), right (1024, 1.0f);
    float* channels[] = { left.data(), right.data() };

    kobu::test::ScopedAllocationCounter allocations;

    {
        // Ends with the inner braces, so the check of the count runs outside the real-time
        // context.
        kobu::ScopedRealtimeContext realtime;

        for (const double x : { 0.0, 0.25, 0.7, 1.0 })
        {
            xf.setParameter (0, x);

            // The four values of x give 60, 85, 130 and 160, so every pass reports a tempo unlike
            // the one before.
            tempo->getRootNetwork()->getTempoSyncer().tempoChanged (60.0 + 100.0 * x);

            // 512 is the prepared block size; 37 and 1 are shorter, and 1024 is twice that length.
            for (const int numSamples : { 512, 37, 1024, 1 })
            {
                ProcessData d;
                d.channels = channels;
                d.numChannels = 2;
                d.numSamples = numSamples;

                dry->process (d);
                tempo->process (d);
                timer->process (d);
            }

            float frame[2] { 1.0f, 1.0f };
            tempo->processFrame (frame, 2);
            timer->processFrame (frame, 2);
            tempo->reset();
            timer->reset();
        }
    }

    // Where the counter cannot count, everything above still runs; only the comparison is left
    // out.
    if (kobu::test::ScopedAllocationCounter::canCount())
    {
        EXPECT_EQ (allocations.getCount(), 0);
    }
}

// Drives a prepared node through parameters, blocks, polls and a frame. The voice handler has to
// be the one in the node's PrepareSpecs, and samples must hold at least 1024 floats, the longest
// block used here.
template <typename T>
void exercise (T& node, brel::Types::PolyHandler* voice, std::vector<float>& samples)
{
    float* channels[] = { samples.data() };
    double v = 0.0;

    // The first pass runs outside a voice (-1), the second as voice 5, an index within the range
    // of the 256-voice nodes.
    for (const int vi : { -1, 5 })
    {
        voice->setVoiceIndex (vi);
        node.reset();
        node.template setParameter<0> (1.0);
        node.template setParameter<1> (1.0);

        for (const int numSamples : { 512, 37, 1024, 1 })
        {
            ProcessData d;
            d.channels = channels;
            d.numChannels = 1;
            d.numSamples = numSamples;
            node.process (d);
            // The result and v are ignored: the poll is made for its heap use, not for what it
            // reports.
            node.handleModulation (v);
        }

        std::array<float, 1> frame {};
        node.processFrame (frame);
        node.handleModulation (v);
    }
}

TEST (ControlNodeRealtime, TimingNodesProcessWithoutTheHeap)
{
    NodePropertyRegistry::ScopedReference registry;
    // The syncer and the voice handler are declared before the nodes, which get their addresses
    // through the specs; locals are destroyed in reverse order, so the nodes go first.
    brel::Types::DllBoundaryTempoSyncer syncer;
    brel::Types::PolyHandler voice { true };

    control::tempo_sync<1> tempo1;
    control::tempo_sync<256> tempo256;
    control::timer<1, control::brel_timer> timer1;
    control::timer<256, control::brel_timer> timer256;
    control::timer<1, timer_logic::toggle<1>> toggle;

    const PrepareSpecs specs { 44100.0, 512, 1, &voice, &syncer };
    tempo1.prepare (specs);
    tempo256.prepare (specs);
    timer1.prepare (specs);
    timer256.prepare (specs);
    toggle.prepare (specs);

    std::vector<float> samples (1024, 0.5f);
    kobu::test::ScopedAllocationCounter allocations;

    {
        kobu::ScopedRealtimeContext realtime;

        syncer.tempoChanged (133.0);
        exercise (tempo1, &voice, samples);
        exercise (tempo256, &voice, samples);
        exercise (timer1, &voice, samples);
        exercise (timer256, &voice, samples);
        exercise (toggle, &voice, samples);
    }

    if (kobu::test::ScopedAllocationCounter::canCount())
    {
        EXPECT_EQ (allocations.getCount(), 0);
    }
}

} // namespace vantra::control_realtime_tests
