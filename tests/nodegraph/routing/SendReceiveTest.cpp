// Send and receive nodes: the delay of a receive before its send and none after it, the
// feedback, receives sharing one cable, the "Connection" text they keep, its restore, the
// spec checks shown on the send node, the 256-voice forms, frames, and a receive whose send
// goes away.

#include "RoutingTestNetwork.h"
#include "../core/NodeTestBuffer.h"

#include <limits>
#include <memory>

namespace vantra::routing_tests::send_receive
{

using node_tests::NodeTestBuffer;

/** An impulse of 1 at sample 0, on every channel. */
std::vector<std::vector<float>> impulse (int numChannels, int numSamples)
{
    std::vector<std::vector<float>> c ((size_t) numChannels, std::vector<float> ((size_t) numSamples, 0.0f));

    for (auto& ch : c)
        ch[0] = 1.0f;

    return c;
}

/** The positions and values of the samples that are not zero. */
std::vector<std::pair<int, float>> nonZero (const std::vector<float>& samples)
{
    std::vector<std::pair<int, float>> result;

    for (size_t i = 0; i < samples.size(); ++i)
        if (samples[i] != 0.0f)
            result.push_back ({ (int) i, samples[i] });

    return result;
}

TEST (SendReceive, AReceiveBeforeItsSendDelaysByThePreparedBlockAndOneAfterItDoesNot)
{
    using Hits = std::vector<std::pair<int, float>>;

    const struct { const char* name; bool receiveFirst; int processedBlock; Hits expected; } cases[] = {
        // The send writes what the receive put out: the delayed impulse comes round again.
        { "receive first, blocks of 256", true, 256, { { 0, 1.0f }, { 512, 0.5f }, { 1024, 0.25f } } },
        { "receive first, blocks of 512", true, 512, { { 0, 1.0f }, { 512, 0.5f }, { 1024, 0.25f } } },
        { "receive first, blocks of 100", true, 100, { { 0, 1.0f }, { 512, 0.5f }, { 1024, 0.25f } } },
        { "receive after the send, blocks of 256", false, 256, { { 0, 1.5f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RoutingTestNetwork n;

        if (c.receiveFirst)
        {
            auto* r = n.add ("routing.receive", "r");
            n.add ("routing.send", "s", "r");
            n.setParameter (*r, "Feedback", 0.5);
        }
        else
        {
            n.add ("routing.send", "s", "r");
            n.setParameter (*n.add ("routing.receive", "r"), "Feedback", 0.5);
        }

        n.prepare (48000.0, 512, 2);

        auto audio = impulse (2, 1536);
        n.process (audio, c.processedBlock);

        EXPECT_EQ (nonZero (audio[0]), c.expected);
        EXPECT_EQ (nonZero (audio[1]), c.expected);
    }
}

TEST (SendReceive, FeedbackIsClampedAndUnconnectedOrSilentReceivesChangeNothing)
{
    NodePropertyRegistry::ScopedReference registry;

    const struct { double value; float stored; } feedbacks[] = {
        { 1.7, 1.0f }, { -0.2, 0.0f }, { 0.25, 0.25f },
        { std::numeric_limits<double>::quiet_NaN(), 0.0f },
    };

    for (const auto& f : feedbacks)
    {
        MonoReceive r;
        r.setFeedback (f.value);
        EXPECT_EQ (r.getFeedback(), f.stored) << f.value;
    }

    // Unconnected with feedback 1, and connected with the default feedback 0.
    for (const bool connected : { false, true })
    {
        SCOPED_TRACE (connected ? "connected, feedback 0" : "unconnected, feedback 1");
        MonoSend s;
        MonoReceive r;
        s.prepare ({ 48000.0, 8, 1 });
        s.reset();
        r.prepare ({ 48000.0, 8, 1 });

        if (connected)
            s.getCable().connect (r);
        else
            r.setFeedback (1.0);

        EXPECT_EQ (r.isConnected(), connected);

        NodeTestBuffer in (1, 8, 0.5f);
        in.processWith (s);

        NodeTestBuffer out (1, 8, 0.25f);
        out.processWith (r);
        EXPECT_EQ (out[0], std::vector<float> (8, 0.25f));
    }
}

TEST (SendReceive, ReceivesOnOneCableShareItsReadPosition)
{
    NodePropertyRegistry::ScopedReference registry;

    // Blocks that span the whole ring: both receives add the same samples; shorter blocks:
    // the second receive adds the samples that follow those the first added.
    const struct { int processed; float firstOfSecond; } cases[] = { { 512, 0.0f }, { 256, 256.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.processed);
        MonoSend s;
        MonoReceive r1, r2;
        s.prepare ({ 48000.0, 512, 1 });
        s.reset();
        r1.prepare ({ 48000.0, 512, 1 });
        r2.prepare ({ 48000.0, 512, 1 });
        s.getCable().connect (r1);
        s.getCable().connect (r2);
        r1.setFeedback (1.0);
        r2.setFeedback (1.0);

        // One whole ring written, then read in blocks of the size under test.
        NodeTestBuffer ramp (1, 512);

        for (int i = 0; i < 512; ++i)
            ramp[0][(size_t) i] = (float) i;

        ramp.processWith (s);

        NodeTestBuffer a (1, c.processed), b (1, c.processed);
        a.processWith (r1);
        b.processWith (r2);

        EXPECT_EQ (a[0][1], 1.0f);
        EXPECT_EQ (b[0][0], c.firstOfSecond);
    }
}

TEST (SendReceive, ConnectionsKeepASortedListOfReceiveIds)
{
    const struct { const char* name; const char* stored; const char* receive; bool add; const char* expected; } cases[] = {
        { "a new id is appended after sorting", "a;c", "b", true, "a;c;b" },
        { "an id already there sorts the list", "a;c;b", "a", true, "a;b;c" },
        { "removing drops every entry and the doubles", "b;b;a", "b", false, "a" },
        { "blank entries are dropped", "c; ;a", "d", true, "a;c;d" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RoutingTestNetwork n;
        auto* sendNode = n.add ("routing.send", "s");
        auto* receiveNode = n.add ("routing.receive", c.receive);
        n.prepare (48000.0, 64, 2);

        auto* r = routing::getReceiveOfNode (*receiveNode);
        ASSERT_NE (r, nullptr);

        // The stored text the connection starts from (the restore it queues is not run).
        sendNode->getValueTree().getChildWithName ("Properties").getChildWithProperty ("ID", "Connection")
                .setProperty ("Value", c.stored, nullptr);
        auto& cable = sendOf (*sendNode)->getCable();

        if (c.add)
            cable.connect (*r);
        else
            cable.disconnect (*r);

        EXPECT_EQ (n.connectionTextOf (*sendNode), c.expected);
        EXPECT_EQ (r->isConnected(), c.add);
    }
}

TEST (SendReceive, StoredConnectionsAreRestoredOnceTheReceivesExist)
{
    RoutingTestNetwork n;

    // The text names b twice, a blank entry, a, and " c" (which matches no receive "c").
    auto* sendNode = n.add ("routing.send", "s", "b; ;a;b; c");
    n.network.runPendingCallbacks();
    EXPECT_EQ (n.network.getNumPendingCallbacks(), 1) << "the restore waits while none of its receives exists";

    // The restore ends with the first run that connects a receive it names; one that comes
    // later is not connected by it, and the id that matches nothing keeps nothing pending.
    auto* c = routing::getReceiveOfNode (*n.add ("routing.receive", "c"));
    EXPECT_EQ (n.network.getNumPendingCallbacks(), 1) << "\" c\" does not name c";
    auto* a = routing::getReceiveOfNode (*n.add ("routing.receive", "a"));
    EXPECT_TRUE (a->isConnected());
    EXPECT_EQ (n.network.getNumPendingCallbacks(), 0) << "the restore is done once a receive connects";
    auto* b = routing::getReceiveOfNode (*n.add ("routing.receive", "b"));
    n.network.runPendingCallbacks();

    EXPECT_TRUE (a->isConnected());
    EXPECT_FALSE (b->isConnected());
    EXPECT_FALSE (c->isConnected());
    EXPECT_EQ (a->getConnectedCable(), &sendOf (*sendNode)->getCable());

    // A new text restores b as well.
    sendNode->getValueTree().getChildWithName ("Properties").getChildWithProperty ("ID", "Connection")
            .setProperty ("Value", "a;b", nullptr);
    n.network.runPendingCallbacks();
    EXPECT_TRUE (a->isConnected());
    EXPECT_TRUE (b->isConnected());

    // A receive that the new text leaves out is disconnected by the restore.
    sendNode->getValueTree().getChildWithName ("Properties").getChildWithProperty ("ID", "Connection")
            .setProperty ("Value", "b", nullptr);
    n.network.runPendingCallbacks();
    EXPECT_FALSE (a->isConnected());
    EXPECT_TRUE (b->isConnected());
    EXPECT_EQ (n.network.getNumPendingCallbacks(), 0) << "the restore of the replaced text is dropped";
}

/** A stored network: sends "s1" (whose "Connection" text names the receives) and "s2", and a
    container below them that holds the receives.
*/
juce::ValueTree storedNetworkWithTwoSends (const juce::String& connection, const juce::StringArray& receives)
{
    juce::String nodes;

    for (auto& id : receives)
        nodes << "<Node ID=\"" << id << "\" FactoryPath=\"routing.receive\"/>";

    return juce::ValueTree::fromXml (
        "<Network ID=\"net\"><Node ID=\"net\" FactoryPath=\"container.chain\"><Nodes>"
        "<Node ID=\"s1\" FactoryPath=\"routing.send\"><Properties><Property ID=\"Connection\" Value=\"" + connection + "\"/></Properties></Node>"
        "<Node ID=\"s2\" FactoryPath=\"routing.send\"/>"
        "<Node ID=\"inner\" FactoryPath=\"container.chain\"><Nodes>" + nodes + "</Nodes></Node>"
        "</Nodes></Node></Network>");
}

TEST (SendReceive, AStoredNetworkConnectsTheReceivesItsSendNames)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (storedNetworkWithTwoSends ("b;a;gone", { "a", "b", "c" }), nullptr, false);
    ASSERT_TRUE (network.getCreationErrors().isEmpty());
    network.setNumChannels (2);
    network.prepareToPlay (48000.0, 64);

    auto& s1 = sendOf (*network.getNodeWithId ("s1"))->getCable();

    for (const auto& [id, connected] : { std::pair { "a", true }, { "b", true }, { "c", false } })
    {
        auto* r = routing::getReceiveOfNode (*network.getNodeWithId (id));
        ASSERT_NE (r, nullptr) << id;
        EXPECT_EQ (r->getConnectedCable() == &s1, connected) << id;
    }

    EXPECT_EQ (network.getNumPendingCallbacks(), 0) << "an id that names no receive keeps nothing pending";
}

TEST (SendReceive, AReceiveMovedToAnotherSendStaysThereWhenTheNetworkIsPreparedAgain)
{
    NodePropertyRegistry::ScopedReference registry;

    // The first send's text names an id that no node of the network has.
    DspNetwork network (storedNetworkWithTwoSends ("r;gone", { "r" }), nullptr, false);
    ASSERT_TRUE (network.getCreationErrors().isEmpty());
    network.setNumChannels (2);
    network.prepareToPlay (48000.0, 64);

    auto* r = routing::getReceiveOfNode (*network.getNodeWithId ("r"));
    auto& s1 = sendOf (*network.getNodeWithId ("s1"))->getCable();
    auto& s2 = sendOf (*network.getNodeWithId ("s2"))->getCable();
    ASSERT_EQ (r->getConnectedCable(), &s1);

    // The user drops the receive on the second send, as the cable editor does.
    s2.connect (*r);
    ASSERT_EQ (r->getConnectedCable(), &s2);

    for (int i = 0; i < 3; ++i)
    {
        network.prepareToPlay (48000.0, 64);
        EXPECT_EQ (r->getConnectedCable(), &s2) << "prepare " << i;
    }
}

TEST (SendReceive, MismatchedSpecsShowAnErrorOnTheSendUntilTheyAgree)
{
    const struct { const char* name; PrepareSpecs sendSpecs, receiveSpecs; int code, expected, actual; } cases[] = {
        { "channels", { 48000.0, 64, 2 }, { 48000.0, 64, 1 }, Error::ChannelCountDiffers, 2, 1 },
        { "sample rates, whole numbers", { 48000.0, 64, 2 }, { 44100.7, 64, 2 }, Error::SampleRateDiffers, 48000, 44100 },
        { "block sizes", { 48000.0, 64, 2 }, { 48000.0, 32, 2 }, Error::BlockSizeDiffers, 64, 32 },
        { "channels before rates", { 48000.0, 64, 2 }, { 44100.0, 32, 1 }, Error::ChannelCountDiffers, 2, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RoutingTestNetwork n;
        auto* sendNode = n.add ("routing.send", "s", "r");
        auto* receiveNode = n.add ("routing.receive", "r");
        n.network.runPendingCallbacks();

        sendNode->prepare (c.sendSpecs);
        receiveNode->prepare (c.receiveSpecs);
        n.network.runPendingCallbacks();

        auto errors = n.network.getErrors (sendNode);
        ASSERT_EQ (errors.size(), 1);
        EXPECT_EQ (errors[0].code, c.code);
        EXPECT_EQ (errors[0].expected, c.expected);
        EXPECT_EQ (errors[0].actual, c.actual);

        // Both prepared alike: the next run clears the error and ends the check.
        receiveNode->prepare (c.sendSpecs);
        n.network.runPendingCallbacks();
        EXPECT_TRUE (n.network.getErrors (sendNode).isEmpty());
        EXPECT_EQ (n.network.getNumPendingCallbacks(), 0);
    }
}

TEST (SendReceive, ThePolyphonicFormsKeepStatePerVoice)
{
    NodePropertyRegistry::ScopedReference registry;
    brel::Types::PolyHandler voice { true };
    PolySend s;
    PolyReceive r;
    s.prepare ({ 48000.0, 4, 1, &voice });
    s.reset();
    r.prepare ({ 48000.0, 4, 1, &voice });
    s.getCable().connect (r);

    // Outside a voice every slot; in voice 3 only its own.
    r.setFeedback (0.5);
    voice.setVoiceIndex (3);
    r.setFeedback (1.0);

    // Each voice writes its own ring and reads it with its own feedback.
    const struct { int voice; float written; float expected; } voices[] = {
        { 3, 2.0f, 2.0f }, { 5, 2.0f, 1.0f }, { 0, 4.0f, 2.0f },
    };

    for (const auto& v : voices)
    {
        voice.setVoiceIndex (v.voice);
        NodeTestBuffer in (1, 4, v.written);
        in.processWith (s);
    }

    for (const auto& v : voices)
    {
        voice.setVoiceIndex (v.voice);
        NodeTestBuffer out (1, 4);
        out.processWith (r);
        EXPECT_EQ (out[0][2], v.expected) << "voice " << v.voice;
    }

    voice.setVoiceIndex (-1);
    EXPECT_EQ (r.getFeedback(), 0.5f) << "the first voice's slot";
}

TEST (SendReceive, FramesCarryTheCurrentSampleAndResetClearsWhatTheModeUses)
{
    NodePropertyRegistry::ScopedReference registry;

    for (const int blockSize : { 1, 8 })
    {
        SCOPED_TRACE (blockSize);
        MonoSend s;
        MonoReceive r;
        s.prepare ({ 48000.0, blockSize, 2 });
        s.reset();
        r.prepare ({ 48000.0, blockSize, 2 });
        s.getCable().connect (r);
        r.setFeedback (1.0);

        span<2> frame { 0.5f, -0.25f };
        s.processFrame (frame);
        NodeTestBuffer block (2, 8, 1.0f);
        block.processWith (s);

        s.reset();

        // Frame mode clears the frames and keeps the ring; otherwise the other way round.
        span<2> heard { 0.0f, 0.0f };
        r.processFrame (heard);
        NodeTestBuffer readBack (2, 8);
        readBack.processWith (r);

        const bool frameMode = blockSize == 1;
        EXPECT_EQ (heard[0], frameMode ? 0.0f : 0.5f);
        EXPECT_EQ (heard[1], frameMode ? 0.0f : -0.25f);
        EXPECT_EQ (readBack[0][0], frameMode ? 1.0f : 0.0f);
        EXPECT_EQ (readBack[1][7], frameMode ? 1.0f : 0.0f);
    }
}

TEST (SendReceive, AReceiveWhoseSendIsDestroyedReadsItsOwnEmptyCableAgain)
{
    NodePropertyRegistry::ScopedReference registry;

    auto s = std::make_unique<MonoSend>();
    MonoReceive r1, r2;
    s->prepare ({ 48000.0, 8, 1 });
    s->reset();

    for (auto* r : { &r1, &r2 })
    {
        r->prepare ({ 48000.0, 8, 1 });
        r->setFeedback (1.0);
        s->getCable().connect (*r);
    }

    NodeTestBuffer in (1, 8, 0.5f);
    in.processWith (*s);

    s.reset();

    for (auto* r : { &r1, &r2 })
    {
        EXPECT_FALSE (r->isConnected());
        EXPECT_EQ (r->getConnectedCable(), &r->getNullCable());

        NodeTestBuffer out (1, 8, 0.25f);
        out.processWith (*r);
        EXPECT_EQ (out[0], std::vector<float> (8, 0.25f));
    }
}

TEST (SendReceive, AReceiveMovedToAnotherSendIsForgottenByTheFirst)
{
    NodePropertyRegistry::ScopedReference registry;

    MonoSend first, second;
    auto r = std::make_unique<MonoReceive>();
    first.getCable().connect (*r);
    second.getCable().connect (*r);

    EXPECT_TRUE (first.getCable().getConnectedReceives().isEmpty());
    EXPECT_EQ (second.getCable().getConnectedReceives().size(), 1);

    // A receive destroyed while connected leaves no pointer behind in its cable.
    r.reset();
    EXPECT_TRUE (second.getCable().getConnectedReceives().isEmpty());
}

TEST (SendReceive, BlocksWithMoreChannelsThanTheCableTouchOnlyItsChannels)
{
    NodePropertyRegistry::ScopedReference registry;

    MonoSend s;
    MonoReceive r;
    s.prepare ({ 48000.0, 8, 1 });
    s.reset();
    r.prepare ({ 48000.0, 8, 1 });
    s.getCable().connect (r);
    r.setFeedback (1.0);

    // A send given more channels than it was prepared with writes only the ones it has.
    NodeTestBuffer in (3, 8, 0.5f);
    in.processWith (s);

    NodeTestBuffer out (3, 8, 0.0f);
    out.processWith (r);
    EXPECT_EQ (out[0][3], 0.5f);
    EXPECT_EQ (out[1][3], 0.0f);
    EXPECT_EQ (out[2][3], 0.0f);

    // Unprepared cable: nothing is written or read.
    MonoSend empty;
    MonoReceive listener;
    empty.getCable().connect (listener);
    listener.setFeedback (1.0);
    NodeTestBuffer b (1, 8, 0.5f);
    b.processWith (empty);
    b.processWith (listener);
    EXPECT_EQ (b[0][0], 0.5f);
}

} // namespace vantra::routing_tests::send_receive
