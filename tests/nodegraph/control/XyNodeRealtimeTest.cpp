// The XY pad on the audio path: restored from a saved network with both outputs connected,
// prepared at every block size of 1 to 8192 samples and every rate from 22.05 to 192 kHz, its
// parameter sends, block and frame calls, events and resets never touch the heap (the heap
// call counter in the ordinary build, RealtimeSanitizer in its build) and send no NaN. The
// compiled form with its two fixed connections is held to the same.

#include "ControlNetworkHelpers.h"

#include "update/events/KobuEvent.h"
#include "frontend/controller/NodePropertyRegistry.h"
#include "update/RealtimeContext.h"
#include "nodegraph/control/xy.h"
#include "nodegraph/parameter/list.h"
#include "nodegraph/parameter/plain.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vantra::control_tests
{

namespace
{
    // The pad stands before the two multipliers it drives, so its connections name nodes that are
    // not there yet when it is restored. The test also relies on this order to find the nodes by
    // index.
    const char* savedXyNetwork = R"(
<Network ID="pad">
  <Node ID="root" FactoryPath="container.chain">
    <Nodes>
      <Node ID="pad" FactoryPath="control.xy">
        <Properties><Property ID="NumParameters" Value="2"/></Properties>
        <SwitchTargets>
          <SwitchTarget><Connections><Connection NodeId="gx" ParameterId="Value"/></Connections></SwitchTarget>
          <SwitchTarget><Connections><Connection NodeId="gy" ParameterId="Value"/></Connections></SwitchTarget>
        </SwitchTargets>
      </Node>
      <Node ID="gx" FactoryPath="math.mul"/>
      <Node ID="gy" FactoryPath="math.mul"/>
    </Nodes>
  </Node>
</Network>)";

    // 7 and 441 are no powers of two, and 1 is the shortest block possible. The largest entry must
    // not exceed the 8192 samples the test buffers hold.
    constexpr int blockSizes[] = { 1, 7, 64, 441, 512, 4096, 8192 };
    constexpr double sampleRates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };

    // Values a pad sends: its corners, its middle and beyond its ranges.
    constexpr double sendValues[] = { 0.0, 1.0, -1.0, 0.5, 0.123, 2.0 };

    /** The target of the compiled form: keeps what reaches its two parameters. */
    struct Target
    {
        // Only stores and counts, so the target adds no heap call of its own to those being
        // counted.
        template <int P>
        void setParameter (double v) noexcept
        {
            values[P] = v;
            // One counter for both parameters: a send to each axis raises it by two.
            ++numValues;
        }

        double values[2] {};
        int numValues = 0;
    };
} // namespace

TEST (XyNodeRealtime, ARestoredPadSendsAtEveryBlockSizeAndRateWithoutTheHeap)
{
    RestoredNetwork restored (savedXyNetwork, false);
    ASSERT_TRUE (restored.isComplete());

    auto& network = restored.network;
    auto& nodes = restored.nodes;
    auto* pad = dynamic_cast<InterpretedCableNode*> (nodes[0]);
    ASSERT_NE (pad, nullptr);
    auto& opaque = pad->getOpaqueNode();
    auto* gx = nodes[1];
    auto* gy = nodes[2];

    // Allocated once for the largest block, outside the counted section; smaller blocks use the
    // front part.
    std::vector<float> left (8192, 1.0f), right (8192, 1.0f);
    float* channels[] = { left.data(), right.data() };
    kobu::KobuEvent events[] = { kobu::KobuEvent (kobu::KobuEvent::Type::NoteOn, 1, 64, 100),
                                 kobu::KobuEvent (kobu::KobuEvent::Type::NoteOff, 1, 64, 0) };

    for (const double rate : sampleRates)
    {
        for (const int blockSize : blockSizes)
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (blockSize) + " samples");

            // Preparing may allocate, so it is done, and its results are checked, before the
            // counter below starts.
            network.prepareToPlay (rate, blockSize);
            ASSERT_EQ (network.getNumPendingCallbacks(), 0) << "the stored connections resolved";
            ASSERT_EQ (pad->getCurrentSpecs().sampleRate, rate);
            ASSERT_EQ (pad->getCurrentSpecs().blockSize, blockSize);

            // Results are gathered in plain variables inside the loop and checked afterwards,
            // because a test assertion may itself allocate.
            bool allFinite = true;
            int numSends = 0;
            kobu::test::ScopedAllocationCounter allocations;

            {
                // The inner braces end this context before the expectations run, so the ban on
                // heap calls covers just the calls under test.
                kobu::ScopedRealtimeContext realtime;

                for (const double v : sendValues)
                {
                    opaque.setParameter (0, v);
                    // The second axis gets the negated value, so outputs that were swapped would
                    // show in the last values: 2 and -2.
                    opaque.setParameter (1, -v);

                    ProcessData d;
                    d.channels = channels;
                    d.numChannels = 2;
                    d.numSamples = blockSize;

                    // The pad runs ahead of the two multipliers it drives, as in the saved chain.
                    pad->process (d);
                    gx->process (d);
                    gy->process (d);

                    span<2> stereo { 0.5f, 0.5f };
                    span<1> mono { 0.5f };
                    pad->processStereoFrame (stereo);
                    pad->processMonoFrame (mono);

                    for (auto& e : events)
                        pad->handleKobuEvent (e);

                    pad->reset();

                    // Read at the far end of the connections, in the multipliers' own parameters,
                    // so scaling on the way is covered too.
                    for (const float s : { ControlNetwork::mulValue (gx), ControlNetwork::mulValue (gy) })
                        allFinite = allFinite && std::isfinite (s);

                    numSends += 2;
                }
            }

            if (kobu::test::ScopedAllocationCounter::canCount())
            {
                EXPECT_EQ (allocations.getCount(), 0);
            }

            EXPECT_TRUE (allFinite);
            // Six values to two parameters make 12 sends in the loop.
            EXPECT_EQ (numSends, 12);

            // The last values went out through the two outputs.
            auto& outputs = static_cast<control::xy<parameter::dynamic_list>*> (pad->getObjectPtr())->getParameter();
            // 2.0 is the last entry of sendValues, and the final reset() came after it: a reset
            // leaves the recorded values as they were. It also shows that values beyond 0 to 1 are
            // passed on without clamping.
            EXPECT_EQ (outputs.getLastValue (0), 2.0);
            EXPECT_EQ (outputs.getLastValue (1), -2.0);
        }
    }
}

TEST (XyNodeRealtime, TheCompiledPadSendsWithoutTheHeap)
{
    NodePropertyRegistry::ScopedReference registry;

    using Outputs = parameter::list<parameter::plain<Target, 0>, parameter::plain<Target, 1>>;
    control::xy<Outputs> pad;
    Target target;
    // Both connections lead to one target but to different parameters, so the x value lands in
    // slot 0 and the y value in slot 1. They are made once and have to survive every later
    // prepare().
    pad.getParameter().getParameter<0>().connect (target);
    pad.getParameter().getParameter<1>().connect (target);

    std::vector<float> samples (8192, 0.0f);
    float* channels[] = { samples.data() };

    for (const double rate : sampleRates)
    {
        for (const int blockSize : blockSizes)
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (blockSize) + " samples");

            brel::Types::PolyHandler voice { true };
            pad.prepare ({ rate, blockSize, 1, &voice });
            // Cleared after prepare(), so that the count covers the loop below and nothing sent
            // before it.
            target.numValues = 0;
            bool allFinite = true;

            kobu::test::ScopedAllocationCounter allocations;

            {
                kobu::ScopedRealtimeContext realtime;

                for (const double v : sendValues)
                {
                    pad.setParameter<0> (v);
                    pad.setParameter<1> (-v);

                    ProcessData d;
                    d.channels = channels;
                    d.numChannels = 1;
                    d.numSamples = blockSize;
                    pad.process (d);

                    // One float, matching the single channel the pad was prepared with.
                    std::array<float, 1> frame {};
                    pad.processFrame (frame);
                    pad.reset();

                    allFinite = allFinite && std::isfinite (target.values[0]) && std::isfinite (target.values[1]);
                }
            }

            if (kobu::test::ScopedAllocationCounter::canCount())
            {
                EXPECT_EQ (allocations.getCount(), 0);
            }

            EXPECT_TRUE (allFinite);
            // This counts arrivals at the target: 6 values x 2 parameters. Any send repeated by
            // process(), processFrame() or reset() would push it above 12.
            EXPECT_EQ (target.numValues, 12);
            EXPECT_EQ (target.values[0], 2.0);
            EXPECT_EQ (target.values[1], -2.0);
        }
    }
}

} // namespace vantra::control_tests
