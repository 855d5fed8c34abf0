// The clone holder rebuilt, disconnected and connected again on one thread while another
// thread sends through its node: a send must never reach a target that a rebuild replaces
// or a disconnect drops (run under ThreadSanitizer in the stress leg; in the ordinary build a
// use after free shows as a crash or garbage values). Also senders on several threads at once:
// they share the holder's lock, so none of their values may be lost.

#include "../container/ContainerNetwork.h"

#include "nodegraph/control/clone/clone_cable.h"
#include "nodegraph/control/clone/clone_holder.h"
#include "nodegraph/control/duplilogic/dynamic.h"
#include "nodegraph/interpreted/InterpretedCableNode.h"
#include "nodegraph/parameter/DefinitionBuilder.h"
#include "support/MessageLoop.h"
#include "support/ReadersBeside.h"

#include <atomic>
#include <thread>

namespace vantra::cloneholderstresstest
{

namespace
{
    using Cable = control::clone_cable<parameter::clone_holder, duplilogic::dynamic>;

    /** "stress.target": a node whose "Value" is stored atomically, so that two threads may set
        it (the sender and the rebuild, which sends the last values again).
    */
    struct AtomicTarget : public NodeBase
    {
        using NodeBase::NodeBase;

        juce::Array<parameter::Definition> createInternalParameterList() const override
        {
            juce::Array<parameter::Definition> list;
            parameter::DefinitionBuilder<AtomicTarget> b (*const_cast<AtomicTarget*> (this), list);
            b.add<0> ("Value", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
            return list;
        }

        template <int P>
        void setParameter (double v)
        {
            value.store (v);
            received.fetch_add (1);
        }

        void process (ProcessData&) override        {}
        void processFrame (float*, int) override    {}
        void reset() override                       {}

        std::atomic<double> value { 0.0 };
        std::atomic<int> received { 0 };
    };

    struct StressFamily : public NodeFactory
    {
        explicit StressFamily (DspNetwork* n) : NodeFactory (n)
        {
            registerNode ("target", [] (DspNetwork* network, juce::ValueTree t) -> NodeBase*
            {
                auto* node = new AtomicTarget (network, t);
                node->createParameters (node->createInternalParameterList());
                return node;
            });
        }

        juce::Identifier getId() const override         { return "stress"; }
    };

    struct StressHolder : public modeltest::TestHolder
    {
        void addExtraFactories (DspNetwork& network) override   { network.addFactory (new StressFamily (&network)); }
    };

    juce::String networkXml (int numClones)
    {
        juce::String clones;

        for (int i = 0; i < numClones; ++i)
            clones << "<Node ID=\"c" << i << "\" FactoryPath=\"container.chain\"><Nodes><Node ID=\"t" << i
                   << "\" FactoryPath=\"stress.target\"/></Nodes></Node>";

        return "<Network ID=\"n\"><Node ID=\"n\" FactoryPath=\"container.chain\"><Nodes>"
               "<Node ID=\"clone\" FactoryPath=\"container.clone\"><Parameters>"
               "<Parameter ID=\"NumClones\" MinValue=\"1.0\" MaxValue=\"" + juce::String (numClones) + "\" StepSize=\"1.0\" Value=\""
               + juce::String (numClones) + "\"/>"
               "<Parameter ID=\"SplitSignal\" MinValue=\"0.0\" MaxValue=\"2.0\" StepSize=\"1.0\" Value=\"0\"/>"
               "</Parameters><Nodes>" + clones + "</Nodes></Node>"
               "<Node ID=\"src\" FactoryPath=\"control.clone_cable\"><Properties><Property ID=\"Mode\" Value=\"Fixed\"/></Properties>"
               "<ModulationTargets><Connection NodeId=\"t0\" ParameterId=\"Value\"/></ModulationTargets></Node>"
               "</Nodes></Node></Network>";
    }

    /** The prepared network of numClones clones and its clone cable "src". */
    struct CloneNetwork
    {
        explicit CloneNetwork (int numClones)
            : network (holder.addNetwork (modeltest::parseNetwork (networkXml (numClones).toRawUTF8())))
        {
            if (network == nullptr)
                return;

            network->setNumChannels (1);
            network->prepareToPlay (44100.0, 512);
            src = dynamic_cast<InterpretedCableNode*> (network->getNodeWithId ("src"));
        }

        parameter::clone_holder& holderOfSource() const { return dynamic_cast<parameter::clone_holder&> (*src->getParameterHolder()); }
        AtomicTarget* target (int clone) const          { return dynamic_cast<AtomicTarget*> (network->getNodeWithId ("t" + juce::String (clone))); }

        NodePropertyRegistry::ScopedReference registry;
        StressHolder holder;
        DspNetwork* network = nullptr;
        InterpretedCableNode* src = nullptr;
    };
} // namespace

TEST (CloneHolderStress, TargetsAreReplacedWhileAnotherThreadSends)
{
    constexpr int numClones = 8;

    CloneNetwork n (numClones);
    ASSERT_NE (n.src, nullptr);
    auto* src = n.src;
    auto& cable = *static_cast<Cable*> (src->getObjectPtr());
    auto& h = n.holderOfSource();
    ASSERT_EQ (h.getNumCloneTargets(), numClones);

    auto* last = n.target (numClones - 1);
    ASSERT_NE (last, nullptr);

    auto targets = src->getValueTree().getChildWithName ("ModulationTargets");
    const auto connection = targets.getChild (0).createCopy();

    std::atomic<bool> stop { false };
    std::atomic<int> sends { 0 };

    std::thread sender ([&]
    {
        for (int i = 0; ! stop.load(); ++i)
        {
            cable.setValue ((double) (i % 100) * 0.01);
            sends.fetch_add (1);
        }
    });

    for (int round = 0; round < 50; ++round)
    {
        const int before = sends.load();
        ASSERT_TRUE (kobu::test::waitUntil ("the sender to send again", [&] { return sends.load() > before + 2; }));

        switch (round % 3)
        {
            case 0:  h.rebuildCloneTargets (nullptr); break;
            case 1:  targets.removeAllChildren (nullptr); targets.appendChild (connection.createCopy(), nullptr); break;
            default: cable.numClonesChanged (1 + round % numClones); break;
        }
    }

    // Disconnected, no send reaches the clones any more.
    targets.removeAllChildren (nullptr);
    EXPECT_EQ (h.getNumCloneTargets(), 0);

    const int receivedAfterDisconnect = last->received.load();
    const int before = sends.load();
    ASSERT_TRUE (kobu::test::waitUntil ("the sender to send after the disconnection", [&] { return sends.load() > before + 100; }));

    stop.store (true);
    sender.join();

    EXPECT_EQ (last->received.load(), receivedAfterDisconnect);
}

TEST (CloneHolderStress, EverySendArrivesBesideSendersOnOtherThreads)
{
    constexpr int numClones = 2;

    CloneNetwork n (numClones);
    ASSERT_NE (n.src, nullptr);
    auto& h = n.holderOfSource();
    ASSERT_EQ (h.getNumCloneTargets(), numClones);

    auto* first = n.target (0);
    ASSERT_NE (first, nullptr);

    // The other senders drive the second clone, as a slider on the message thread does while
    // the audio thread modulates the first.
    kobu::test::ReadersBeside otherSenders ([&h] { h.callEachClone (1, 0.5); });

    const auto losses = otherSenders.countLosses ([&] (int round)
    {
        const double value = round % 2 == 0 ? 0.25 : 0.75;
        h.callEachClone (0, value);
        return first->value.load() != value;
    }, 200000, 200000);

    ASSERT_TRUE (losses.readersRan) << "the other senders did not run";
    EXPECT_EQ (losses.numLost, 0) << losses;
}

} // namespace vantra::cloneholderstresstest
