// The runtime targets of compiled networks in the hosts that load them: a network's global
// cable node plays what the instance's cable carries, a pitch pickup follows the pitch chain of
// the sound generator that holds the host, a host connects a node to every source of the
// instance and of the tree (cables, global modulation, neural networks, the pitch chain, its own
// extra modulation chains) in that order, and the node leaves them all when it goes.

#include "RuntimeTargetTree.h"

#include "core/modules/RuntimeTargetConnector.h"
#include "modules/generators/GlobalModulatorContainer.h"
#include "modules/generators/HardcodedSynthesiser.h"
#include "modules/modulators/PitchwheelModulator.h"
#include "neural/NeuralNetwork.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace kobu::test
{

namespace
{
    /** (connect, kind, hash) of every connection message a network received. */
    using Message = std::tuple<bool, int, int>;
    std::vector<Message> messages;

    /** A stereo network that records the connection messages of the sources instead of
        following one.
    */
    struct Recorder
    {
        static constexpr int NumChannels = 2;

        void prepare (vantra::PrepareSpecs) {}
        void reset() noexcept {}
        template <typename PD> void process (PD&) noexcept {}
        template <typename FD> void processFrame (FD&) noexcept {}

        void connectToRuntimeTarget (bool shouldAdd, const runtime_target::connection& c)
        {
            messages.emplace_back (shouldAdd, c.source->getType(), c.source->getRuntimeHash());
        }
    };

    class RecordingFactory : public runtimenets::Factory
    {
    public:
        RecordingFactory()      { registerNode<Recorder> ("Recorder"); }
    };

    constexpr int pitchChainHash = 90001, extraChainsHash = 5000;
    const int depthHash = vantra::routing::hashCableId (runtimenets::cableId);

    /** A closed controller: its connections are refused, as while the instance is destroyed. */
    struct ClosedController : public MainController
    {
        ClosedController()      { shutdown(); }
    };
} // namespace

class HardcodedRuntimeTargets : public ::testing::Test
{
protected:
    void SetUp() override       { messages.clear(); }

    MainController mc;
};

TEST_F (HardcodedRuntimeTargets, AGlobalCableNodeInsideTheNetworkPlaysTheCablesValues)
{
    RuntimeTargetTree tree (mc);
    ASSERT_TRUE (tree.slot->setEffect ("Cable", false));
    EXPECT_EQ (tree.getNumCableNodes(), 1);

    for (double v : { 0.25, 0.75, 1.5 })
    {
        tree.cable->sendValue (nullptr, v);
        tree.render();
        EXPECT_FLOAT_EQ (tree.render(), (float) juce::jlimit (0.0, 1.0, v));
    }

    // Another network leaves the cable; the cable's values no longer reach the slot.
    ASSERT_TRUE (tree.slot->setEffect ("Plain", false));
    EXPECT_EQ (tree.getNumCableNodes(), 0);
    tree.cable->sendValue (nullptr, 0.5);
    EXPECT_FLOAT_EQ (tree.render(), 0.0f);
}

TEST_F (HardcodedRuntimeTargets, ACableMadeAfterTheLoadIsReachedWhenTheHolderConnectsAgain)
{
    RuntimeTargetTree tree (mc, 512, false);
    ASSERT_TRUE (tree.slot->setEffect ("Cable", false));

    tree.cable = tree.makeCableNow();
    tree.cable->sendValue (nullptr, 0.5);
    EXPECT_FLOAT_EQ (tree.render(), 0.0f);
    EXPECT_EQ (tree.getNumCableNodes(), 0);

    tree.slot->connectRuntimeTargets (*tree.slot);
    tree.cable->sendValue (nullptr, 0.5);
    EXPECT_FLOAT_EQ (tree.render(), 0.5f);

    // Connecting again adds nothing: the node stays listed once.
    tree.slot->connectRuntimeTargets (*tree.slot);
    EXPECT_EQ (tree.getNumCableNodes(), 1);
}

TEST_F (HardcodedRuntimeTargets, APitchPickupFollowsThePitchChainOfTheGeneratorThatHoldsTheSlot)
{
    RuntimeTargetTree tree (mc);

    auto* pitchChain = tree.generator->getPitchChain();
    auto* wheel = tree.addPitchWheel();
    wheel->setAttribute (PitchwheelModulator::SmoothTime, 0.0f, dispatch::dontDispatch);
    wheel->setIntensity (1.0f);     // an octave
    mc.prepareToPlay (48000.0, 512);

    ASSERT_TRUE (tree.slot->setEffect ("Pitch", false));
    EXPECT_EQ (pitchChain->getRuntimeTargetSource().getNumConnections(), 1);

    const auto play = [&tree] (int bend)
    {
        KobuEvent e (KobuEvent::Type::PitchBend, 1, 0, 0);
        e.setPitchBendValue (bend);

        KobuEventBuffer events;
        events.addEvent (e);

        juce::AudioBuffer<float> out (2, 512);

        for (int i = 0; i < 4; ++i)
        {
            out.clear();
            tree.root->renderWithModulators (out, events);
            events.clear();
        }

        return out.getSample (0, 511);
    };

    // The wheel in the middle leaves the pitch as it is; at either end it moves an octave.
    EXPECT_NEAR (play (8192), 1.0f, 1.0e-3f);
    EXPECT_NEAR (play (16383), 2.0f, 2.0e-3f);
    EXPECT_NEAR (play (0), 0.5f, 1.0e-3f);

    ASSERT_TRUE (tree.slot->setEffect ("Plain", false));
    EXPECT_EQ (pitchChain->getRuntimeTargetSource().getNumConnections(), 0);
}

TEST_F (HardcodedRuntimeTargets, AHostConnectsToEverySourceInOrderAndLeavesThemAgain)
{
    RuntimeTargetTree tree (mc);
    tree.slot->setNetworkFactory (std::make_unique<RecordingFactory>());

    auto* container = new GlobalModulatorContainer (&mc, "Globals", 8);
    tree.root->getHandler()->add (container, nullptr);

    auto* neural = NeuralNetwork::Holder::getOrCreate (&mc);
    neural->getOrCreateNeuralNetwork ("Amp");
    const int ampHash = NeuralNetwork::getRuntimeHash ("Amp");

    ASSERT_TRUE (tree.slot->setEffect ("Recorder", false));

    EXPECT_EQ (messages, (std::vector<Message> { { true, 2, depthHash }, { true, 4, 1 }, { true, 3, ampHash },
                                                 { true, 5, pitchChainHash }, { true, 5, extraChainsHash } }));

    messages.clear();
    tree.slot->disconnectRuntimeTargets (*tree.slot);

    EXPECT_EQ (messages, (std::vector<Message> { { false, 2, depthHash }, { false, 4, 1 }, { false, 3, ampHash },
                                                 { false, 5, pitchChainHash }, { false, 5, extraChainsHash } }));

    // Unloading the network disconnects it once more before it goes.
    messages.clear();
    ASSERT_TRUE (tree.slot->setEffect ("Plain", false));
    EXPECT_EQ (messages.size(), 5u);
    EXPECT_FALSE (std::get<0> (messages.front()));
}

TEST_F (HardcodedRuntimeTargets, ASynthesiserConnectsItsOwnPitchChainAndExtraChains)
{
    RuntimeTargetTree tree (mc);

    auto* synth = new HardcodedSynthesiser (&mc, "Synth", 4);
    tree.root->getHandler()->add (synth, nullptr);
    synth->setNetworkFactory (std::make_unique<RecordingFactory>());
    mc.prepareToPlay (48000.0, 512);

    ASSERT_TRUE (synth->setEffect ("Recorder", false));

    EXPECT_EQ (messages, (std::vector<Message> { { true, 2, depthHash }, { true, 5, pitchChainHash }, { true, 5, extraChainsHash } }));
}

TEST_F (HardcodedRuntimeTargets, ClearingTheTreeDisconnectsAndUnloadsTheNetworksBeforeTheModulesGo)
{
    RuntimeTargetTree tree (mc);
    ASSERT_TRUE (tree.slot->setEffect ("Cable", false));

    /** What the slot held when the deletion of its generator started. */
    struct Watcher : public Processor::DeleteListener
    {
        Watcher (RuntimeTargetTree& t) : tree (t) {}

        void processorDeleted (Processor*) override
        {
            told = true;
            networkLoaded = tree.slot->hasLoadedNetwork();
            cableNodes = tree.getNumCableNodes();
        }

        void rebuildRequested (bool) override {}

        RuntimeTargetTree& tree;
        bool told = false, networkLoaded = true;
        int cableNodes = -1;
    } watcher (tree);

    tree.generator->addDeleteListener (&watcher);
    mc.clearPreset (juce::dontSendNotification);
    dispatchPendingMessages();

    ASSERT_TRUE (watcher.told);
    EXPECT_FALSE (watcher.networkLoaded);
    EXPECT_EQ (watcher.cableNodes, 0);
    EXPECT_EQ (tree.getNumCableNodes(), 0);
}

TEST_F (HardcodedRuntimeTargets, AClosedControllerConnectsNothing)
{
    ClosedController closed;
    RuntimeTargetTree::GlobalRoutingManager::getOrCreate (closed)->getSlotBase ("Depth", RuntimeTargetTree::GlobalRoutingManager::SlotType::Cable);

    vantra::OpaqueNode node;
    node.create<Recorder>();

    RuntimeTargetConnector::connectToRuntimeTargets (&closed, node, true);
    EXPECT_TRUE (messages.empty());

    // The same node in a working controller hears the cable once.
    RuntimeTargetTree::GlobalRoutingManager::getOrCreate (mc)->getSlotBase ("Depth", RuntimeTargetTree::GlobalRoutingManager::SlotType::Cable);
    RuntimeTargetConnector::connectToRuntimeTargets (&mc, node, true);
    EXPECT_EQ (messages, (std::vector<Message> { { true, 2, depthHash } }));
}

} // namespace kobu::test
