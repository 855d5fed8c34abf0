// The global send, receive and cable nodes while other threads read their connection and
// their slot, as the nodes' editors do on their timers (the node under its connection lock,
// the slot's list of nodes under the slot's lock): readers share those locks, so no block the
// send writes, no block a receive mixes in and no cable value may be lost beside them. Run
// under ThreadSanitizer in the stress leg.

#include "RoutingTestNetwork.h"

#include "nodegraph/routing/GlobalCableNode.h"
#include "nodegraph/routing/GlobalReceiveNode.h"
#include "nodegraph/routing/GlobalRoutingNodeBase.h"
#include "nodegraph/routing/GlobalSendNode.h"
#include "support/ReadersBeside.h"

#include <functional>

namespace vantra::routing_tests::global_beside
{

using Manager = routing::GlobalRoutingManager;

struct Networks
{
    Networks()
    {
        send = a.add ("routing.global_send", "s");
        receive = b.add ("routing.global_receive", "r");
        cableNode = a.add ("routing.global_cable", "c");

        for (auto* n : { send, receive })
            n->setNodeProperty ("Connection", "bus");

        cableNode->setNodeProperty ("Connection", "mod");
        a.prepare (48000.0, 64, 2);
        b.prepare (48000.0, 64, 2);
    }

    routing::GlobalRoutingNodeBase& node (NodeBase* n)   { return *dynamic_cast<routing::GlobalRoutingNodeBase*> (n); }
    Manager& manager()                                   { return *dynamic_cast<Manager*> (holder.mc.getGlobalRoutingManager()); }
    Manager::Signal& slot()                              { return *node (send).getCurrentSlot(); }

    Manager::Cable& cable()
    {
        return *dynamic_cast<Manager::Cable*> (manager().getSlotBase ("mod", Manager::SlotType::Cable).get());
    }

    ControllerHolder holder;
    NodePropertyRegistry::ScopedReference registry;
    RoutingTestNetwork a { false, &holder, "a" };
    RoutingTestNetwork b { false, &holder, "b" };
    NodeBase* send = nullptr;
    NodeBase* receive = nullptr;
    NodeBase* cableNode = nullptr;
};

TEST (GlobalRoutingNodesStress, NoBlockOrValueIsLostBesideTheEditorsReads)
{
    Networks n;
    ASSERT_EQ (n.node (n.send).getConnectionResult(), "");
    ASSERT_EQ (n.node (n.receive).getConnectionResult(), "");

    auto sentOf = [] (int round) { return round % 2 == 0 ? 0.25f : 0.5f; };

    const struct
    {
        const char* what;
        NodeBase* node;
        std::function<bool (int)> isLost;
    } cases[] = {
        { "a block the send writes into the slot", n.send, [&] (int round)
          {
              auto block = std::vector<std::vector<float>> (2, std::vector<float> (64, sentOf (round)));
              n.a.process (block, 64);
              return n.slot().getChannel (1)[63] != sentOf (round);
          } },
        { "a block a receive mixes in", n.receive, [&] (int)
          {
              // The slot holds the last block the send wrote.
              auto block = std::vector<std::vector<float>> (2, std::vector<float> (64, 1.0f));
              n.b.process (block, 64);
              return block[1][63] == 1.0f;
          } },
        { "a value of the cable node", n.cableNode, [&] (int round)
          {
              RoutingTestNetwork::setParameter (*n.cableNode, "Value", sentOf (round));
              return n.cable().getValue() != (double) sentOf (round);
          } },
    };

    for (const auto& c : cases)
    {
        auto* slot = &n.slot();
        auto* connectionLock = c.node == n.cableNode ? &dynamic_cast<routing::GlobalCableNode*> (c.node)->getConnectionLock()
                                                     : &n.node (c.node).getConnectionLock();

        kobu::test::ReadersBeside editors ([slot, connectionLock]
        {
            kobu::ReadWriteSpinLock::ScopedReadLock sl (*connectionLock);
            juce::ignoreUnused (slot->getTargetList());
        });

        const auto losses = editors.countLosses (c.isLost, 100000, 200000);
        ASSERT_TRUE (losses.readersRan) << c.what << ": the editors did not read";
        EXPECT_EQ (losses.numLost, 0) << c.what << ": " << losses;
    }
}

} // namespace vantra::routing_tests::global_beside
