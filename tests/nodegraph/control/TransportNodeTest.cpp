// The transport and ppq nodes: sends at start and stop, the loop fraction of the position with
// the tempo table and the multiplier, the limits of their parameters, the per-voice records of
// the 256-voice forms, and both nodes restored in a network that follows its tempo source.

#include "ControlNodesINetwork.h"

#include "nodegraph/control/transport.h"

namespace vantra::control
{

using namespace controltest;

namespace
{
    /** Polls a node once: the value, or NaN when it reported nothing. */
    template <typename T>
    double poll (T& node)
    {
        // A sent 0.0 is a real result here (it is what a stop sends), so "nothing reported" needs
        // a marker no send can equal; callers test for it with std::isnan, because NaN compares
        // unequal even to itself.
        double v = 0.0;
        return node.handleModulation (v) ? v : std::nan ("");
    }

    // A node with everything it is prepared with. Members are destroyed in reverse order, so the
    // node, declared last, goes before the syncer and the voice handler whose addresses it was
    // given; keep it last.
    template <typename T>
    struct Prepared
    {
        // The body runs after all members are built, so the addresses passed here already point to
        // live objects.
        Prepared()                                  { node.prepare ({ 48000.0, 512, 2, &voice, &syncer }); }

        NodePropertyRegistry::ScopedReference registry;
        brel::Types::DllBoundaryTempoSyncer syncer;
        brel::Types::PolyHandler voice { true };
        T node;
    };
} // namespace

TEST (TransportNode, SendsOneAtStartAndZeroAtStopOncePerChange)
{
    Prepared<transport<1>> t;
    EXPECT_TRUE (std::isnan (poll (t.node))) << "made while stopped: nothing until the first start";

    t.syncer.onTransportChange (true, 3.0);
    EXPECT_EQ (poll (t.node), 1.0);
    EXPECT_TRUE (std::isnan (poll (t.node)));

    // The position moved from 3 to 4 but the state did not, and only a change of state counts as
    // news for this node.
    t.syncer.onTransportChange (true, 4.0);
    EXPECT_TRUE (std::isnan (poll (t.node))) << "the same state again sends nothing";

    t.syncer.onTransportChange (false, 4.0);
    EXPECT_EQ (poll (t.node), 0.0);
    EXPECT_TRUE (std::isnan (poll (t.node)));
}

TEST (PpqNode, SendsThePositionWithinItsLoop)
{
    // The result is fmod (position, loop) / loop, with loop = table quarters x multiplier. For
    // 10.0 in "1/1" x 2 the loop is 4 x 2 = 8, so 2 / 8 = 0.25. A multiplier of 100 is cut to 64:
    // 96 leaves 32, and 32 / 64 = 0.5, where an uncut 100 would give 0.96. Index -4 gives 0.75 as
    // a quarter note; clamped to index 0 it would give 2.75 / 4 = 0.6875.
    const struct { double tempo; double multiplier; double position; double expected; } cases[] = {
        { 5, 1, 5.5, 0.5 },         // "1/4", one quarter
        { 5, 1, 7.0, 0.0 },
        { 0, 2, 10.0, 0.25 },       // "1/1" x 2: eight quarters
        { 5, 1, -0.25, -0.25 },     // fmod keeps the sign
        { 5, 100, 96.0, 0.5 },      // the multiplier stops at 64
        { 19, 1, 5.5, 0.5 },        // beyond the table: the quarter note
        { 30, 1, 2.75, 0.75 },
        { -4, 1, 2.75, 0.75 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "tempo " << c.tempo << " x " << c.multiplier << " at " << c.position);
        // A new node for each case: a value equal to the last one sent is not reported, so a kept
        // node could hide a correct result.
        Prepared<ppq<1>> p;
        // Both parameters go in before the position, so the loop length is already right when the
        // position is turned into a value.
        p.node.setParameter<0> (c.tempo);
        p.node.setParameter<1> (c.multiplier);
        p.syncer.onTransportChange (true, c.position);

        if (c.expected == 0.0)
            EXPECT_TRUE (std::isnan (poll (p.node))) << "0 was the last value handed out";
        else
            EXPECT_DOUBLE_EQ (poll (p.node), c.expected);
    }

    Prepared<ppq<1>> triplet;
    // An eighth triplet is a third of a quarter. The expected number is 1/3 rounded to float and
    // widened to double, so the exact comparison also fixes the precision of the table.
    triplet.node.setParameter<0> (kobu::TempoSyncer::getTempoIndexForName ("1/8T"));
    triplet.node.setParameter<1> (1.0);
    EXPECT_EQ (triplet.node.getLoopLength(), 0.3333333432674408);

    Prepared<ppq<1>> unset;
    EXPECT_EQ (unset.node.getLoopLength(), 1.0) << "before its parameters: a one-quarter loop";
}

TEST (PpqNode, AStopKeepsTheValueAndAPositionUpdateChangesIt)
{
    Prepared<ppq<1>> p;
    p.node.setParameter<0> (5);
    p.node.setParameter<1> (1);

    p.syncer.onTransportChange (true, 0.0);
    EXPECT_TRUE (std::isnan (poll (p.node))) << "a start at 0 sends nothing";

    p.syncer.onTransportChange (true, 0.25);
    EXPECT_EQ (poll (p.node), 0.25);

    // Taking the position of a stop would give 0.8; the node ignores it and still holds 0.25.
    p.syncer.onTransportChange (false, 0.8);
    EXPECT_TRUE (std::isnan (poll (p.node)));
    EXPECT_EQ (p.node.getCurrentValue(), 0.25);

    p.syncer.onResync (1.5);
    EXPECT_EQ (poll (p.node), 0.5) << "also while stopped";

    p.syncer.onResync (std::nan (""));
    p.syncer.onResync (std::numeric_limits<double>::infinity());
    // poll() would also return NaN if the node had sent a NaN, so this line alone does not settle
    // it; the held value below, still 0.5, shows that neither position was stored.
    EXPECT_TRUE (std::isnan (poll (p.node))) << "a position that is no number is not taken";
    EXPECT_EQ (p.node.getCurrentValue(), 0.5);
}

TEST (TransportNode, EachVoiceOfThe256VoiceFormsGetsTheValueOnce)
{
    Prepared<transport<256>> t;
    t.syncer.onTransportChange (true, 0.0);

    EXPECT_EQ (poll (t.node), 1.0) << "outside a voice the first record";
    EXPECT_TRUE (std::isnan (poll (t.node)));

    // The poll above updated the first record only; voice 7 still has its initial one, which
    // differs from the current state.
    t.voice.setVoiceIndex (7);
    EXPECT_EQ (poll (t.node), 1.0) << "a voice whose record is older gets it at its first poll";
    EXPECT_TRUE (std::isnan (poll (t.node)));
    EXPECT_EQ (t.node.getLastSentValue (7), true);
    EXPECT_EQ (t.node.getLastSentValue (8), false) << "only the current voice's record changed";

    Prepared<ppq<256>> p;
    p.node.setParameter<0> (5);
    p.node.setParameter<1> (1);
    p.syncer.onTransportChange (true, 3.25);
    // The voice is chosen after the change: records are written by polls and not by the transport
    // callback, which is why record 0 still reads 0.0 below.
    p.voice.setVoiceIndex (200);
    EXPECT_EQ (poll (p.node), 0.25);
    EXPECT_EQ (p.node.getLastSentValue (200), 0.25);
    EXPECT_EQ (p.node.getLastSentValue (0), 0.0);
}

TEST (TransportNode, RestoredNodesFollowTheNetworksTempoSource)
{
    ControlNodesINetwork n (networkXml (nodeXml ("t", "control.transport")
                                        + nodeXml ("p", "control.ppq", "<Parameters><Parameter ID=\"Tempo\" Value=\"0\"/>"
                                                                        "<Parameter ID=\"Multiplier\" Value=\"2\"/></Parameters>")));
    ValueRecorder rt, rp;
    n.connect ("t", rt);
    n.connect ("p", rp);
    n.prepare (48000.0, 512);

    EXPECT_EQ (n.node ("t")->getNodeDescription(), "Sends a modulation signal when the transport state changes");
    EXPECT_EQ (n.node ("p")->getNodeDescription(), "Sends a modulation signal with the playback position in quarters when the clock starts.");
    EXPECT_EQ (n.node ("t")->getNumParameters(), 0);
    ASSERT_EQ (n.node ("p")->getNumParameters(), 2);
    EXPECT_EQ (n.node ("p")->getParameter (0)->valueNames, kobu::TempoSyncer::getTempoNames());
    EXPECT_TRUE (NodePropertyRegistry::hasProperty ("ppq", "OutsideSignalPath"));
    EXPECT_TRUE (NodePropertyRegistry::hasProperty ("transport", "IsPolyphonic"));
    EXPECT_FALSE (dynamic_cast<ModulationSourceNode*> (n.node ("p"))->isNormalisedModulation());

    // Drops whatever was sent during connecting and preparing, so the exact vectors below hold
    // only what the blocks send.
    rt.clear();
    rp.clear();
    // The change enters through the network's own syncer, so both nodes must have been registered
    // there. The stored parameters give a loop of 8 quarters, and position 10 becomes 0.25.
    n.network->getTempoSyncer().onTransportChange (true, 10.0);
    ControlNodesINetwork::processBlock (n.node ("t"), 64);
    ControlNodesINetwork::processBlock (n.node ("p"), 64);
    EXPECT_EQ (rt.get(), std::vector<double> { 1.0 });
    EXPECT_EQ (rp.get(), std::vector<double> { 0.25 });

    n.network->getTempoSyncer().onTransportChange (false, 10.0);
    // Two blocks after one stop: the first sends 0.0 and the second adds nothing to the recorder.
    ControlNodesINetwork::processBlock (n.node ("t"), 64);
    ControlNodesINetwork::processBlock (n.node ("t"), 64);
    EXPECT_EQ (rt.get(), (std::vector<double> { 1.0, 0.0 }));
}

} // namespace vantra::control
