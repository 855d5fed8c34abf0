// The global routing nodes inside networks of one instance: signal slots shared by a send and
// receives (their connection results, block pieces, gains, colours, slots of many channels),
// global cable nodes, the slots' and cables' target lists, and the manager's cable target lists
// (copies, owned targets, values at the ends of the range and refused ones).

#include "RoutingTestNetwork.h"

#include "nodegraph/routing/GlobalCableNode.h"
#include "nodegraph/routing/GlobalReceiveNode.h"
#include "nodegraph/routing/GlobalSendNode.h"

#include <cmath>

namespace vantra::routing_tests::global
{

using Manager = routing::GlobalRoutingManager;

// Places global send, receive and cable nodes in two networks that share one controller, so that
// signal and values cross from one network to the other through the manager's slots. A node joins
// a slot when its Connection property is set, and prepare brings the specs that a signal slot
// compares. A send writes its block into the slot and receives add pieces of it to their own
// audio, while cable nodes pass on numbers between 0 and 1. Some tests skip the nodes and use the
// manager's slots directly, to reach offsets, ownership and list copies.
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
    // The cast result is used without a check, so the node has to be a global routing node.
    return *dynamic_cast<routing::GlobalRoutingNodeBase*> (n);
}

void setConnection (NodeBase* n, const juce::String& id)
{
    // The property change takes effect at once: the tests read the connection result straight
    // afterwards.
    n->setNodeProperty ("Connection", id);
}

std::vector<std::vector<float>> constantBlock (int numChannels, int numSamples, float value)
{
    return std::vector<std::vector<float>> ((size_t) numChannels, std::vector<float> ((size_t) numSamples, value));
}

// Both networks are built on the same holder and therefore reach the same manager. The holder is
// declared first, so it is built before the networks and destroyed after them.
struct TwoNetworks
{
    ControllerHolder holder;
    NodePropertyRegistry::ScopedReference registry;
    RoutingTestNetwork a { false, &holder, "a" };
    RoutingTestNetwork b { false, &holder, "b" };

    // A fresh controller has no manager, and the result is not checked. The tests call this once a
    // cable node has been added.
    Manager& manager() { return *dynamic_cast<Manager*> (holder.mc.getGlobalRoutingManager()); }
};

TEST (GlobalRoutingNodes, ConnectionResultsFollowTheSlotsSendNodeAndSpecs)
{
    TwoNetworks n;
    auto* receive = n.b.add ("routing.global_receive", "r", {});
    setConnection (receive, "bus");
    // A receive may name a slot before any send does. It stays in the slot and is checked again
    // when its network is prepared.
    EXPECT_EQ (globalNode (receive).getConnectionResult(), "Unconnected") << "a receive without a send";

    auto* send = n.a.add ("routing.global_send", "s");
    setConnection (send, "bus");
    n.a.prepare (48000.0, 512, 2);
    EXPECT_EQ (globalNode (send).getConnectionResult(), "");

    auto* second = n.a.add ("routing.global_send", "s2");
    setConnection (second, "bus");
    EXPECT_EQ (globalNode (second).getConnectionResult(), "Slot already has a send node");

    // The receive's block of 128 is smaller than the send's 512, which is allowed. Only a larger
    // block would be a mismatch.
    n.b.prepare (48000.0, 128, 2);
    EXPECT_EQ (globalNode (receive).getConnectionResult(), "");

    // Nodes on one slot share a colour; the empty id has none.
    EXPECT_EQ (send->getValueTree()["NodeColour"], receive->getValueTree()["NodeColour"]);
    // Two missing properties would also compare equal, so the shared colour must be shown to be
    // set.
    EXPECT_NE ((juce::int64) send->getValueTree()["NodeColour"], 0);
    setConnection (second, "");
    EXPECT_EQ ((juce::int64) second->getValueTree()["NodeColour"], 0);
    EXPECT_EQ (globalNode (second).getConnectionResult(), "Unconnected");

    // Once the first send is gone the second one takes the slot.
    n.a.remove (send);
    // The id was emptied above, so setting it now is a real change and makes the node try the slot
    // again.
    setConnection (second, "bus");
    EXPECT_EQ (globalNode (second).getConnectionResult(), "");
}

TEST (GlobalRoutingNodes, ASlotListsItsLiveReceiversFirstAndItsSendNodeLast)
{
    TwoNetworks n;
    auto* send = n.a.add ("routing.global_send", "s");
    auto* first = n.b.add ("routing.global_receive", "r1");
    auto* second = n.b.add ("routing.global_receive", "r2");

    // The send joins first here, yet it is listed last, so the list's order does not simply follow
    // the order of joining.
    for (auto* node : { send, first, second })
        setConnection (node, "bus");

    n.a.prepare (48000.0, 512, 2);
    n.b.prepare (48000.0, 512, 2);

    auto* slot = globalNode (send).getCurrentSlot();
    ASSERT_NE (slot, nullptr);

    // The list is fetched anew on each call, so the same lambda shows the slot before and after
    // nodes come and go.
    const auto idsOf = [slot]
    {
        juce::StringArray ids;

        for (const auto& t : slot->getTargetList())
            ids.add (t != nullptr ? t->getTargetId() : juce::String ("(none)"));

        return ids;
    };

    EXPECT_EQ (idsOf(), juce::StringArray ({ "b.r1 (Node)", "b.r2 (Node)", "a.s (Node)" }));

    // A receiving node that stands in for a routing node (no target of its own) gives an
    // empty entry; one that is gone is left out.
    {
        auto* plain = n.b.add ("math.mul", "m");
        // The slot accepts any node as a receiver, but this one is no selectable target, so its
        // entry is null and reads "(none)".
        slot->connectReceiveNode (plain, { 48000.0, 512, 2 });
        EXPECT_EQ (idsOf(), juce::StringArray ({ "b.r1 (Node)", "b.r2 (Node)", "(none)", "a.s (Node)" }));
        // Removing the node from its network is enough. Nothing here disconnects it from the slot
        // by hand.
        n.b.remove (plain);
    }

    EXPECT_EQ (idsOf(), juce::StringArray ({ "b.r1 (Node)", "b.r2 (Node)", "a.s (Node)" }));

    n.b.remove (first);
    EXPECT_EQ (idsOf(), juce::StringArray ({ "b.r2 (Node)", "a.s (Node)" }));

    // The node pointer is cast to the target base first, because the list holds that type and
    // NodeBase does not lead to it by itself.
    EXPECT_EQ (slot->getTargetList().getLast().get(), dynamic_cast<Manager::SelectableTargetBase*> (send));
}

TEST (GlobalRoutingNodes, PlusAndMinusInfinityAreTheEndsOfACablesRange)
{
    // A cable node of a network is a target of the cable: it receives what the cable keeps.
    TwoNetworks n;
    auto* cableNode = n.a.add ("routing.global_cable", "c");
    setConnection (cableNode, "mod");
    // The node has already created the slot "mod", so this finds the same cable.
    auto* cable = dynamic_cast<Manager::Cable*> (n.manager().getSlotBase ("mod", Manager::SlotType::Cable).get());
    ASSERT_NE (cable, nullptr);

    RecordingTarget listener;
    cable->addTarget (&listener);

    // The row that is not a number comes after 0.6 on purpose: a kept value of 0.6 cannot be
    // mistaken for either end of the range.
    const struct { double sent, kept; } cases[] = {
        { 0.25, 0.25 },
        { std::numeric_limits<double>::infinity(), 1.0 },
        { -std::numeric_limits<double>::infinity(), 0.0 },
        { 0.6, 0.6 },
        { std::nan (""), 0.6 },    // no number: the cable keeps its value and sends nothing
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sent);
        // Adding the listener already delivered one value, so sends are counted from the size
        // before each one.
        const auto numValues = listener.values.size();
        cable->sendValue (nullptr, c.sent);
        EXPECT_EQ (cable->getValue(), c.kept);

        if (std::isnan (c.sent))
        {
            EXPECT_EQ (listener.values.size(), numValues);
        }
        else
        {
            ASSERT_EQ (listener.values.size(), numValues + 1);
            EXPECT_EQ (listener.values.back(), c.kept);
        }
    }

    // A target that is gone keeps its place in the list until the cleanup.
    {
        RecordingTarget shortLived;
        cable->addTarget (&shortLived);
    }

    // The entries follow the order of joining: the node, the listener, and a null for the target
    // that was destroyed.
    const auto list = cable->getTargetList();
    ASSERT_EQ (list.size(), 3);
    EXPECT_EQ (list[0].get(), dynamic_cast<Manager::SelectableTargetBase*> (cableNode));
    EXPECT_EQ (list[1].get(), &listener);
    EXPECT_EQ (list[2].get(), nullptr);

    cable->cleanup();
    EXPECT_EQ (cable->getTargetList().size(), 2);
    // The listener is destroyed before the networks and their manager, so it leaves the cable
    // while both still exist.
    cable->removeTarget (&listener);
}

TEST (GlobalRoutingNodes, FrameProcessingIsRefused)
{
    TwoNetworks n;
    auto* send = n.a.add ("routing.global_send", "s");
    // A block size of 1 means frame processing, which the send refuses in prepare.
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
    // The send's gain applies on writing and the receive's on reading, so together they scale the
    // signal by 0.5 * 0.5 = 0.25.
    RoutingTestNetwork::setParameter (*send, "Value", 0.5);
    RoutingTestNetwork::setParameter (*receive, "Value", 0.5);
    n.a.prepare (48000.0, 512, 2);
    n.b.prepare (48000.0, 128, 2);

    auto sent = constantBlock (2, 512, 0.0f);

    // Each sample holds its own index, so the received audio tells which part of the slot was
    // read.
    for (int i = 0; i < 512; ++i)
        sent[0][(size_t) i] = sent[1][(size_t) i] = (float) i;

    const auto input = sent;
    n.a.process (sent, 512);
    EXPECT_EQ (sent, input) << "the send leaves its audio alone";

    auto& r = *dynamic_cast<routing::GlobalReceiveNode<1>*> (receive);
    std::vector<int> offsets;

    for (int block = 0; block < 5; ++block)
    {
        // Taken before process, this is the position at which the coming block starts to read.
        offsets.push_back (r.getReadOffset());
        // The input is 1 rather than silence, to show that the receive adds to its audio instead
        // of replacing it.
        auto audio = constantBlock (2, 128, 1.0f);
        n.b.process (audio, 128);

        const int start = (block * 128) % 512;
        // In block 1 the piece starts at 128, so sample 5 is 1 + 0.25 * 133 = 34.25. Block 4 would
        // start at 512 and is back at 0.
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

        // Ten channels on both sides agree, so that connection reports no error although no audio
        // passes. An empty result does not by itself mean that the slot has a buffer.
        if (receiveChannels == 1)
            EXPECT_NE (globalNode (receive).getConnectionResult(), "");
        else
            EXPECT_EQ (globalNode (receive).getConnectionResult(), "");

        auto sent = constantBlock (sendChannels, 64, 0.5f);
        n.a.process (sent, 64);
        auto audio = constantBlock (receiveChannels, 64, 0.25f);
        n.b.process (audio, 64);
        // The receive's input comes out unchanged in both cases: nothing is added and nothing is
        // cleared.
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
    // The slot needs a send node to get its size, and any node will do as the owner. This one
    // gives it 64 samples for each of two channels.
    EXPECT_EQ (s->connectSendNode (sendNode, { 48000.0, 64, 2 }), "");

    auto slotAudio = constantBlock (2, 64, 1.0f);
    float* channels[] = { slotAudio[0].data(), slotAudio[1].data() };
    ProcessData in;
    in.channels = channels;
    in.numChannels = 2;
    in.numSamples = 64;
    // The slot is filled with ones at full gain, so whatever piece is read later has the same
    // level.
    s->writeFrom (in, 1.0f);

    // An offset near the end with a partial block, an offset past the slot and a block
    // longer than the slot never read beyond it (AddressSanitizer watches the buffer).
    const struct { int offset, numSamples, expectedNext; } cases[] = {
        { 60, 16, 16 }, { 1000, 8, 8 }, { -3, 8, 8 }, { 0, 64, 0 }, { 10, 200, 0 },
    };

    // A block that does not fit behind its offset is read from 0 instead of being split: 60 + 16
    // passes 64, so the next offset is 16 and not 12. The offsets 1000 and -3 also start over at 0
    // and give 8. A full block of 64 ends at the end of the slot and returns 0, as does the block
    // of 200.
    for (const auto& c : cases)
    {
        auto audio = constantBlock (2, 200, 0.0f);
        float* out[] = { audio[0].data(), audio[1].data() };
        ProcessData d;
        d.channels = out;
        d.numChannels = 2;
        d.numSamples = c.numSamples;
        // The block size in the specs is capped at the slot's 64, since a larger one would count
        // as a mismatch. The 200 samples of the last case are passed in the data alone.
        EXPECT_EQ (s->mixInto (d, c.offset, 0.5f, { 48000.0, juce::jmin (64, c.numSamples), 2 }), c.expectedNext) << c.offset << " " << c.numSamples;
        // One at a gain of 0.5 added to silence gives 0.5. Just the first sample is checked, as
        // the longest block exceeds what the slot holds.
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
    // Setting the connection registered each node as a target, so both are counted without any
    // addTarget call here.
    ASSERT_EQ (cable->getNumTargets(), 2);

    // The node keeps 1.5 as its own last value, while the cable clamps it to 1.0 and sends that to
    // the other node's output.
    RoutingTestNetwork::setParameter (*first, "Value", 1.5);
    auto& c1 = *dynamic_cast<routing::GlobalCableNode*> (first);
    auto& c2 = *dynamic_cast<routing::GlobalCableNode*> (second);
    EXPECT_EQ (cable->getValue(), 1.0);
    EXPECT_EQ (c1.getLastValue(), 1.5f);
    EXPECT_EQ (c2.getParameterHolder()->getDisplayValue(), 1.0);

    // A value from elsewhere reaches both outputs; the nodes' own values stay.
    cable->sendValue (nullptr, 0.25);
    // The parameter holder shows what came out of the cable, also on the node that sent the
    // earlier value. It is separate from getLastValue, which is what went in.
    EXPECT_EQ (c1.getParameterHolder()->getDisplayValue(), 0.25);
    EXPECT_EQ (c2.getParameterHolder()->getDisplayValue(), 0.25);
    EXPECT_EQ (c1.getLastValue(), 1.5f);

    n.b.remove (second);
    EXPECT_EQ (cable->getNumTargets(), 1);
    // The slot goes together with its last node, so the cable pointer must not be used after this
    // line.
    n.a.remove (first);
    EXPECT_FALSE (m.getIdList (Manager::SlotType::Cable).contains ("mod")) << "the last user removed it";
}

TEST (GlobalRoutingManagerCables, TargetListsAreCopiedAndOwnedTargetsDeletedOnRemoval)
{
    Manager m;
    auto* cable = dynamic_cast<Manager::Cable*> (m.getSlotBase ("c", Manager::SlotType::Cable).get());
    int destroyed = 0;

    // The cable takes over the target, and the returned pointer is just for looking at it. The
    // static cast fits because the object was made as a RecordingTarget in the same call.
    auto* owned = static_cast<RecordingTarget*> (cable->addOwnedTarget (std::make_unique<RecordingTarget> (&destroyed)));
    RecordingTarget plain;
    cable->addTarget (&plain);

    const auto before = cable->getTargetList();
    cable->sendValue (nullptr, 0.75);
    cable->sendValue (nullptr, std::nan (""));
    EXPECT_EQ (cable->getValue(), 0.75) << "a value that is not a number is refused";
    EXPECT_EQ (owned->values.back(), 0.75);
    // The two values are the 0 told on joining and the 0.75. The refused send added none.
    EXPECT_EQ (plain.values.size(), 2u);

    // For an owned target removal also means deletion, so owned is not touched again.
    cable->removeTarget (owned);
    EXPECT_EQ (destroyed, 1);
    const auto after = cable->getTargetList();
    ASSERT_EQ (after.size(), 1);
    EXPECT_EQ (after[0].get(), &plain);
    EXPECT_EQ (before.size(), 2) << "a list taken earlier is a copy";

    // Owned targets still registered go with the cable.
    cable->addOwnedTarget (std::make_unique<RecordingTarget> (&destroyed));
    // With plain gone, the second owned target is the cable's one remaining connection.
    cable->removeTarget (&plain);
    m.removeUnconnectedSlots (Manager::SlotType::Cable);
    EXPECT_EQ (destroyed, 1) << "the owned target keeps the cable connected";
    // The condition accepts every target, so the owned one is removed and deleted, which raises
    // the count from 1 to 2.
    cable->removeTargetsIf ([] (Manager::CableTargetBase&) { return true; });
    EXPECT_EQ (destroyed, 2);
}

} // namespace vantra::routing_tests::global
