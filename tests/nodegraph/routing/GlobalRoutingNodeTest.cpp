// The global routing nodes inside networks of one instance: signal slots shared by a send and
// receives (their connection results, block pieces, gains, colours, slots of many channels),
// global cable nodes, and the manager's cable target lists (copies, owned targets, refused
// values).

#include "RoutingTestNetwork.h"

#include "nodegraph/routing/GlobalCableNode.h"
#include "nodegraph/routing/GlobalReceiveNode.h"
#include "nodegraph/routing/GlobalSendNode.h"

#include <cmath>

namespace vantra::routing_tests::global
{

using Manager = routing::GlobalRoutingManager;

struct RecordingTarget : public Manager::CableTargetBase
{
    explicit RecordingTarget (int* destroyedCounter = nullptr) : destroyed (destroyedCounter) {}
    ~RecordingTarget() override                     { if (destroyed != nullptr) ++*destroyed; }

    juce::String getTargetId() const override       { return "recorder"; }
    void sendValue (double v) override              { values.push_back (v); }

    std::vector<double> values;
    int* destroyed = nullptr;
};

routing::GlobalRoutingNodeBase& globalNode (NodeBase* n)
{
    return *dynamic_cast<routing::GlobalRoutingNodeBase*> (n);
}

void setConnection (NodeBase* n, const juce::String& id)
{
    n->setNodeProperty ("Connection", id);
}

std::vector<std::vector<float>> constantBlock (int numChannels, int numSamples, float value)
{
    return std::vector<std::vector<float>> ((size_t) numChannels, std::vector<float> ((size_t) numSamples, value));
}

struct TwoNetworks
{
    ControllerHolder holder;
    NodePropertyRegistry::ScopedReference registry;
    RoutingTestNetwork a { false, &holder, "a" };
    RoutingTestNetwork b { false, &holder, "b" };

    Manager& manager() { return *dynamic_cast<Manager*> (holder.mc.getGlobalRoutingManager()); }
};

TEST (GlobalRoutingNodes, ConnectionResultsFollowTheSlotsSendNodeAndSpecs)
{
    TwoNetworks n;
    auto* receive = n.b.add ("routing.global_receive", "r", {});
    setConnection (receive, "bus");
    EXPECT_EQ (globalNode (receive).getConnectionResult(), "Unconnected") << "a receive without a send";

    auto* send = n.a.add ("routing.global_send", "s");
    setConnection (send, "bus");
    n.a.prepare (48000.0, 512, 2);
    EXPECT_EQ (globalNode (send).getConnectionResult(), "");

    auto* second = n.a.add ("routing.global_send", "s2");
    setConnection (second, "bus");
    EXPECT_EQ (globalNode (second).getConnectionResult(), "Slot already has a send node");

    n.b.prepare (48000.0, 128, 2);
    EXPECT_EQ (globalNode (receive).getConnectionResult(), "");

    // Nodes on one slot share a colour; the empty id has none.
    EXPECT_EQ (send->getValueTree()["NodeColour"], receive->getValueTree()["NodeColour"]);
    EXPECT_NE ((juce::int64) send->getValueTree()["NodeColour"], 0);
    setConnection (second, "");
    EXPECT_EQ ((juce::int64) second->getValueTree()["NodeColour"], 0);
    EXPECT_EQ (globalNode (second).getConnectionResult(), "Unconnected");

    // Once the first send is gone the second one takes the slot.
    n.a.remove (send);
    setConnection (second, "bus");
    EXPECT_EQ (globalNode (second).getConnectionResult(), "");
}

TEST (GlobalRoutingNodes, FrameProcessingIsRefused)
{
    TwoNetworks n;
    auto* send = n.a.add ("routing.global_send", "s");
    n.a.prepare (48000.0, 1, 2);

    const auto errors = n.a.network.getErrors (send);
    ASSERT_EQ (errors.size(), 1);
    EXPECT_TRUE (errors[0].toString().contains ("Can't be used in frame processing context"));
}

TEST (GlobalRoutingNodes, ShortBlocksReadTheSlotPieceByPieceWithBothGains)
{
    TwoNetworks n;
    auto* send = n.a.add ("routing.global_send", "s");
    auto* receive = n.b.add ("routing.global_receive", "r");
    setConnection (send, "bus");
    setConnection (receive, "bus");
    RoutingTestNetwork::setParameter (*send, "Value", 0.5);
    RoutingTestNetwork::setParameter (*receive, "Value", 0.5);
    n.a.prepare (48000.0, 512, 2);
    n.b.prepare (48000.0, 128, 2);

    auto sent = constantBlock (2, 512, 0.0f);

    for (int i = 0; i < 512; ++i)
        sent[0][(size_t) i] = sent[1][(size_t) i] = (float) i;

    const auto input = sent;
    n.a.process (sent, 512);
    EXPECT_EQ (sent, input) << "the send leaves its audio alone";

    auto& r = *dynamic_cast<routing::GlobalReceiveNode<1>*> (receive);
    std::vector<int> offsets;

    for (int block = 0; block < 5; ++block)
    {
        offsets.push_back (r.getReadOffset());
        auto audio = constantBlock (2, 128, 1.0f);
        n.b.process (audio, 128);

        const int start = (block * 128) % 512;
        EXPECT_FLOAT_EQ (audio[1][5], 1.0f + 0.25f * (float) (start + 5)) << "block " << block;
    }

    EXPECT_EQ (offsets, (std::vector<int> { 0, 128, 256, 384, 0 }));
}

TEST (GlobalRoutingNodes, MismatchedReceivesAndWideSlotsAddNothing)
{
    for (const int receiveChannels : { 1, 10 })
    {
        SCOPED_TRACE (receiveChannels);
        TwoNetworks n;
        auto* send = n.a.add ("routing.global_send", "s");
        auto* receive = n.b.add ("routing.global_receive", "r");
        setConnection (send, "bus");
        setConnection (receive, "bus");

        // A 10-channel slot carries no channel buffers; a 1-channel receive on a 2-channel
        // slot reports the mismatch.
        const int sendChannels = receiveChannels == 1 ? 2 : 10;
        n.a.prepare (48000.0, 64, sendChannels);
        n.b.prepare (48000.0, 64, receiveChannels);

        if (receiveChannels == 1)
            EXPECT_NE (globalNode (receive).getConnectionResult(), "");
        else
            EXPECT_EQ (globalNode (receive).getConnectionResult(), "");

        auto sent = constantBlock (sendChannels, 64, 0.5f);
        n.a.process (sent, 64);
        auto audio = constantBlock (receiveChannels, 64, 0.25f);
        n.b.process (audio, 64);
        EXPECT_EQ (audio, constantBlock (receiveChannels, 64, 0.25f));
    }
}

TEST (GlobalRoutingNodes, MixIntoWrapsOffsetsAndPartialBlocksInsideTheSlot)
{
    NodePropertyRegistry::ScopedReference registry;
    Manager m;
    auto* s = dynamic_cast<Manager::Signal*> (m.getSlotBase ("bus", Manager::SlotType::Signal).get());
    RoutingTestNetwork net;
    auto* sendNode = net.add ("core.gain", "owner");
    ASSERT_NE (sendNode, nullptr);
    EXPECT_EQ (s->connectSendNode (sendNode, { 48000.0, 64, 2 }), "");

    auto slotAudio = constantBlock (2, 64, 1.0f);
    float* channels[] = { slotAudio[0].data(), slotAudio[1].data() };
    ProcessData in;
    in.channels = channels;
    in.numChannels = 2;
    in.numSamples = 64;
    s->writeFrom (in, 1.0f);

    // An offset near the end with a partial block, an offset past the slot and a block
    // longer than the slot never read beyond it (AddressSanitizer watches the buffer).
    const struct { int offset, numSamples, expectedNext; } cases[] = {
        { 60, 16, 16 }, { 1000, 8, 8 }, { -3, 8, 8 }, { 0, 64, 0 }, { 10, 200, 0 },
    };

    for (const auto& c : cases)
    {
        auto audio = constantBlock (2, 200, 0.0f);
        float* out[] = { audio[0].data(), audio[1].data() };
        ProcessData d;
        d.channels = out;
        d.numChannels = 2;
        d.numSamples = c.numSamples;
        EXPECT_EQ (s->mixInto (d, c.offset, 0.5f, { 48000.0, juce::jmin (64, c.numSamples), 2 }), c.expectedNext) << c.offset << " " << c.numSamples;
        EXPECT_FLOAT_EQ (audio[0][0], 0.5f);
    }

    s->disconnectSendNode (sendNode);
}

TEST (GlobalCableNodes, ValuesGoIntoTheCableAndComeOutOfTheOthers)
{
    TwoNetworks n;
    auto* first = n.a.add ("routing.global_cable", "c1");
    auto* second = n.b.add ("routing.global_cable", "c2");
    setConnection (first, "mod");
    setConnection (second, "mod");

    auto& m = n.manager();
    auto* cable = dynamic_cast<Manager::Cable*> (m.getSlotBase ("mod", Manager::SlotType::Cable).get());
    ASSERT_EQ (cable->getNumTargets(), 2);

    RoutingTestNetwork::setParameter (*first, "Value", 1.5);
    auto& c1 = *dynamic_cast<routing::GlobalCableNode*> (first);
    auto& c2 = *dynamic_cast<routing::GlobalCableNode*> (second);
    EXPECT_EQ (cable->getValue(), 1.0);
    EXPECT_EQ (c1.getLastValue(), 1.5f);
    EXPECT_EQ (c2.getParameterHolder()->getDisplayValue(), 1.0);

    // A value from elsewhere reaches both outputs; the nodes' own values stay.
    cable->sendValue (nullptr, 0.25);
    EXPECT_EQ (c1.getParameterHolder()->getDisplayValue(), 0.25);
    EXPECT_EQ (c2.getParameterHolder()->getDisplayValue(), 0.25);
    EXPECT_EQ (c1.getLastValue(), 1.5f);

    n.b.remove (second);
    EXPECT_EQ (cable->getNumTargets(), 1);
    n.a.remove (first);
    EXPECT_FALSE (m.getIdList (Manager::SlotType::Cable).contains ("mod")) << "the last user removed it";
}

TEST (GlobalRoutingManagerCables, TargetListsAreCopiedAndOwnedTargetsDeletedOnRemoval)
{
    Manager m;
    auto* cable = dynamic_cast<Manager::Cable*> (m.getSlotBase ("c", Manager::SlotType::Cable).get());
    int destroyed = 0;

    auto* owned = static_cast<RecordingTarget*> (cable->addOwnedTarget (std::make_unique<RecordingTarget> (&destroyed)));
    RecordingTarget plain;
    cable->addTarget (&plain);

    const auto before = cable->getTargetList();
    cable->sendValue (nullptr, 0.75);
    cable->sendValue (nullptr, std::nan (""));
    cable->sendValue (nullptr, std::numeric_limits<double>::infinity());
    EXPECT_EQ (cable->getValue(), 0.75) << "values that are not finite are refused";
    EXPECT_EQ (owned->values.back(), 0.75);
    EXPECT_EQ (plain.values.size(), 2u);

    cable->removeTarget (owned);
    EXPECT_EQ (destroyed, 1);
    EXPECT_EQ (cable->getTargetList(), juce::Array<Manager::CableTargetBase*> { &plain });
    EXPECT_EQ (before.size(), 2) << "a list taken earlier is a copy";

    // Owned targets still registered go with the cable.
    cable->addOwnedTarget (std::make_unique<RecordingTarget> (&destroyed));
    cable->removeTarget (&plain);
    m.removeUnconnectedSlots (Manager::SlotType::Cable);
    EXPECT_EQ (destroyed, 1) << "the owned target keeps the cable connected";
    cable->removeTargetsIf ([] (Manager::CableTargetBase&) { return true; });
    EXPECT_EQ (destroyed, 2);
}

} // namespace vantra::routing_tests::global
