// Local cables: groups of nodes with one "LocalId" share values, store them per id, follow id
// changes and deletions, and keep the group's ranges equal.

#include "RoutingTestNetwork.h"

#include "nodegraph/interpreted/InterpretedCableNode.h"
#include "nodegraph/routing/local_cable.h"
#include "support/MessageLoop.h"

namespace vantra::routing_tests::local
{

routing::local_cable_base& cableOf (NodeBase* n)
{
    return *static_cast<routing::local_cable_base*> (static_cast<InterpretedCableNode*> (n)->getObjectPtr());
}

double outputOf (NodeBase* n)
{
    return static_cast<InterpretedCableNode*> (n)->getParameterHolder()->getDisplayValue();
}

struct LocalNetwork : public RoutingTestNetwork
{
    using RoutingTestNetwork::RoutingTestNetwork;

    NodeBase* addCable (const juce::String& nodeId, const juce::String& localId)
    {
        auto* n = add ("routing.local_cable", nodeId);
        n->setNodeProperty ("LocalId", localId);
        return n;
    }

    /** Waits until the message thread delivered the id changes. */
    void settle (const std::function<bool()>& condition)
    {
        ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the groups to be rebuilt", condition));
    }

    routing::local_cable_base::Manager& manager()
    {
        return *dynamic_cast<routing::local_cable_base::Manager*> (network.getLocalCableManager().getObject());
    }
};

TEST (LocalCables, AValueReachesTheGroupTheTargetsAndTheSlot)
{
    LocalNetwork n;
    auto* a = n.addCable ("a", "mod");
    auto* b = n.addCable ("b", "mod");
    auto* c = n.addCable ("c", "mod");
    n.settle ([&] { return cableOf (a).getNumConnectedNodes() == 2 && cableOf (c).getNumConnectedNodes() == 2; });

    RoutingTestNetwork::setParameter (*a, "Value", 0.3);

    for (auto* node : { a, b, c })
    {
        EXPECT_DOUBLE_EQ (node->getParameterValue (0), 0.3) << node->getId();
        EXPECT_DOUBLE_EQ (outputOf (node), 0.3) << node->getId();
    }

    EXPECT_EQ (cableOf (b).getSlotIndex(), 0);
    EXPECT_DOUBLE_EQ (n.manager().getStoredValue (0), 0.3);
    EXPECT_EQ (a->getValueTree()["NodeColour"], c->getValueTree()["NodeColour"]);
}

TEST (LocalCables, SlotIndexesFollowTheNameListAfterAnIdGoes)
{
    LocalNetwork n;
    auto* first = n.addCable ("first", "a");
    auto* b1 = n.addCable ("b1", "b");
    auto* b2 = n.addCable ("b2", "b");
    n.settle ([&] { return cableOf (b1).getNumConnectedNodes() == 1; });
    EXPECT_EQ (cableOf (b1).getSlotIndex(), 1);

    // "a" disappears: "b" moves to slot 0, and a value set now is stored there and comes back
    // at the next rebuild (a kept index 1 would store it where the rebuild does not read).
    n.remove (first);
    EXPECT_EQ (cableOf (b1).getSlotIndex(), 0);
    EXPECT_EQ (cableOf (b2).getSlotIndex(), 0);

    RoutingTestNetwork::setParameter (*b1, "Value", 0.7);
    EXPECT_DOUBLE_EQ (n.manager().getStoredValue (0), 0.7);
    RoutingTestNetwork::setParameter (*b2, "Value", 0.1);
    n.manager().refresh ({});
    EXPECT_DOUBLE_EQ (b1->getParameterValue (0), 0.1);
}

TEST (LocalCables, IdChangesMoveTheNodeAndRangesFollowTheGroup)
{
    LocalNetwork n;
    auto* a = n.addCable ("a", "x");
    auto* b = n.addCable ("b", "x");
    auto* other = n.addCable ("o", "y");
    n.settle ([&] { return cableOf (a).getNumConnectedNodes() == 1; });

    b->getParameterTree (0).setProperty ("MaxValue", 4.0, nullptr);
    n.settle ([&] { return (double) a->getParameterTree (0)["MaxValue"] == 4.0; });
    EXPECT_EQ ((double) other->getParameterTree (0)["MaxValue"], 1.0);

    b->setNodeProperty ("LocalId", "y");
    n.settle ([&] { return cableOf (other).getNumConnectedNodes() == 1 && cableOf (a).getNumConnectedNodes() == 0; });
    EXPECT_EQ (b->getValueTree()["NodeColour"], other->getValueTree()["NodeColour"]);

    RoutingTestNetwork::setParameter (*a, "Value", 0.9);
    EXPECT_DOUBLE_EQ (outputOf (a), 0.9) << "a node without peers still feeds its targets";
    EXPECT_NE (b->getParameterValue (0), 0.9);
}

TEST (LocalCables, ARestoredGroupValueReachesEveryVoice)
{
    // A rebuild of the groups (an id change, a deleted member) hands the stored value to the
    // group from the message thread, while the audio thread may be rendering any one voice: the
    // value belongs to every voice, not to the one that happens to be rendered.
    struct VoiceRecorder : public parameter::dynamic_base
    {
        explicit VoiceRecorder (const brel::Types::PolyHandler& h) : handler (h) {}

        void call (double v) noexcept override
        {
            lastValue.store (v, std::memory_order_relaxed);
            voices.push_back (handler.getVoiceIndex());
        }

        const brel::Types::PolyHandler& handler;
        std::vector<int> voices;
    };

    brel::Types::PolyHandler voice { true };
    ControllerHolder holder;
    holder.setVoiceHandler (&voice);

    LocalNetwork n (true, &holder);
    auto* a = n.addCable ("a", "mod");
    auto* b = n.addCable ("b", "mod");
    n.settle ([&] { return cableOf (a).getNumConnectedNodes() == 1 && cableOf (b).getNumConnectedNodes() == 1; });
    RoutingTestNetwork::setParameter (*a, "Value", 0.4);

    juce::ReferenceCountedObjectPtr<VoiceRecorder> recorder (new VoiceRecorder (voice));
    static_cast<InterpretedCableNode*> (b)->getParameterHolder()->setParameter (recorder.get());
    recorder->voices.clear();

    voice.setVoiceIndex (3);
    n.addCable ("c", "mod");
    n.manager().refresh ({});

    ASSERT_FALSE (recorder->voices.empty()) << "the rebuild sends the stored value into the group";

    for (auto v : recorder->voices)
        EXPECT_EQ (v, -1) << "the restored value reached only the voice being rendered";

    EXPECT_DOUBLE_EQ (outputOf (b), 0.4);
    holder.setVoiceHandler (nullptr);
}

} // namespace vantra::routing_tests::local
