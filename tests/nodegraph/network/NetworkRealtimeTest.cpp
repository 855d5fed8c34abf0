// A network built from its stored tree, once prepared, processes blocks, frames and events,
// takes parameter values and resets without touching the heap (the heap-call counter in the
// ordinary build, RealtimeSanitizer in its build): the chains, a container parameter driving
// two nodes, a modulation source driving a parameter, filters, gains and math nodes.

#include "NetworkModelHelpers.h"

#include "update/events/KobuEvent.h"
#include "update/RealtimeContext.h"
#include "support/AllocationCounter.h"

#include <vector>

namespace vantra
{

using namespace modeltest;

namespace
{
    // Level and follower both target the Value of right, so that parameter is written by a
    // connection from the container and by a modulation source. The two targets of Level also sit
    // at different depths: left is inside the inner chain, right is a direct child of the root.
    const char* storedNetwork = R"(
<Network ID="rt">
  <Node ID="rt" FactoryPath="container.chain">
    <Parameters>
      <Parameter ID="Level" MinValue="0.0" MaxValue="1.0" Value="0.5">
        <Connections>
          <Connection NodeId="left" ParameterId="Value"/>
          <Connection NodeId="right" ParameterId="Value"/>
        </Connections>
      </Parameter>
    </Parameters>
    <Nodes>
      <Node ID="gain" FactoryPath="core.gain"/>
      <Node ID="inner" FactoryPath="container.chain">
        <Nodes>
          <Node ID="filter" FactoryPath="filters.svf"/>
          <Node ID="left" FactoryPath="math.mul"/>
          <Node ID="follower" FactoryPath="core.peak">
            <ModulationTargets><Connection NodeId="right" ParameterId="Value"/></ModulationTargets>
          </Node>
        </Nodes>
      </Node>
      <Node ID="right" FactoryPath="math.mul"/>
      <Node ID="shape" FactoryPath="math.tanh"/>
      <Node ID="osc" FactoryPath="core.oscillator"/>
    </Nodes>
  </Node>
</Network>)";
} // namespace

TEST (NetworkRealtime, APreparedStoredNetworkProcessesWithoutTheHeap)
{
    // Declared first, so it is destroyed last and the registry reference outlives the holder and
    // its network.
    NodePropertyRegistry::ScopedReference registry;
    TestHolder holder;
    auto* network = holder.addNetwork (parseNetwork (storedNetwork));
    ASSERT_NE (network, nullptr);
    ASSERT_TRUE (network->getCreationErrors().isEmpty());

    // The setup that may allocate ends here: the channel count, the prepare for up to 512 samples
    // and any pending callbacks are settled before counting starts.
    network->setNumChannels (2);
    network->prepareToPlay (48000.0, 512);
    ASSERT_TRUE (network->getErrors (nullptr).isEmpty());
    ASSERT_EQ (network->getNumPendingCallbacks(), 0);

    // The vectors allocate their storage, so they must exist before the counter does.
    std::vector<float> left (512, 0.25f), right (512, 0.25f);
    float* channels[] = { left.data(), right.data() };
    kobu::KobuEvent events[] = { kobu::KobuEvent (kobu::KobuEvent::Type::NoteOn, 1, 64, 100),
                                 kobu::KobuEvent (kobu::KobuEvent::Type::NoteOff, 1, 64, 0) };
    auto& handler = network->getParameterHandler();
    auto* root = network->getRootNode();
    int processed = 0;

    kobu::test::ScopedAllocationCounter allocations;

    {
        kobu::ScopedRealtimeContext realtime;

        // No size exceeds the prepared 512. The run goes from a full block to a single sample, an
        // odd length, a half block and back to full.
        for (const int numSamples : { 512, 1, 37, 256, 512 })
        {
            // The value changes with the block size and stays inside the 0 to 1 range of Level:
            // 512 samples give 0.1, 256 give 0.05.
            handler.setParameter (0, 0.1f * (float) numSamples / 512.0f);

            ProcessData d;
            d.channels = channels;
            d.numChannels = 2;
            d.numSamples = numSamples;
            d.events = events;
            d.numEvents = 2;

            // Successes are tallied and checked after the scope, which keeps the assertion macros
            // out of the realtime section. Five blocks must give 5.
            processed += network->process (d) ? 1 : 0;

            float frame[2] { 0.5f, -0.5f };
            root->processFrame (frame, 2);
            // The same nodes take a one-channel frame right after a two-channel one, although the
            // network was prepared for two.
            root->processFrame (frame, 1);
            root->handleKobuEvent (events[0]);
        }

        root->reset();
    }

    // The count means something only in a build whose counter can see heap calls.
    if (kobu::test::ScopedAllocationCounter::canCount())
    {
        EXPECT_EQ (allocations.getCount(), 0);
    }

    EXPECT_EQ (processed, 5);
    EXPECT_NE (network->getNodeWithId ("right")->getParameterValue (0), 1.0) << "the follower drives its target";
}

} // namespace vantra
