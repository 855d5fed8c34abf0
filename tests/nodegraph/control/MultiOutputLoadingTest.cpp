// Nodes with several outputs (crossfader, XY pad, slider bank, envelopes) in a stored network
// whose outputs aim at nodes that come after them in the file. When such a node is made, its
// targets' trees are already part of the network but their nodes are not: the outputs must
// wait for the nodes and connect once the network runs its pending callbacks (which loading
// does when every node is made), so that the outputs drive their targets from then on.

#include "ControlNodesINetwork.h"

#include "nodegraph/NodeBase.h"
#include "nodegraph/Parameter.h"
#include "nodegraph/core/ProcessData.h"
#include "update/events/KobuEvent.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace vantra::controltest
{

namespace
{
    /** "SwitchTargets" whose output `connected` drives the "Value" of the node "late" (the
        outputs before it have no connections).
    */
    juce::String switchTargetsXml (int connected)
    {
        juce::String xml ("<SwitchTargets>");

        for (int i = 0; i <= connected; ++i)
        {
            xml << "<SwitchTarget><Connections>";

            if (i == connected)
                xml << "<Connection NodeId=\"late\" ParameterId=\"Value\"/>";

            xml << "</Connections></SwitchTarget>";
        }

        return xml + "</SwitchTargets>";
    }

    /** The parameter list of a "math.add" as a saved network holds it. */
    const char* savedValueParameter = "<Parameters><Parameter MinValue=\"0.0\" MaxValue=\"1.0\" StepSize=\"0.0\" "
                                      "SkewFactor=\"1.0\" ID=\"Value\" Automated=\"1\" Value=\"0.0\"/></Parameters>";

    void processOneBlock (NodeBase& node)
    {
        std::vector<float> l (64, 0.0f), r (64, 0.0f);
        float* channels[] = { l.data(), r.data() };
        ProcessData d;
        d.channels = channels;
        d.numChannels = 2;
        d.numSamples = 64;
        node.process (d);
    }

    /** The value the target last received through its "Value". */
    double receivedValue (NodeBase& target)
    {
        auto* p = target.getParameter ("Value");
        return p != nullptr && p->getDynamicParameter() != nullptr ? p->getDynamicParameter()->getDisplayValue() : -1.0;
    }
} // namespace

TEST (MultiOutputLoading, OutputsAimedAtLaterNodesOfAStoredNetworkDriveThemOnceItLoads)
{
    const struct
    {
        const char* path;
        int output;
        std::function<void (NodeBase&)> drive;
        double expected;
    } cases[] = {
        { "control.xfader", 0, [] (NodeBase& n) { n.getParameter (0)->setValueSync (0.2); }, 0.8 },
        { "control.xy", 0, [] (NodeBase& n) { n.getParameter (0)->setValueSync (0.3); }, 0.3 },
        { "control.sliderbank", 1, [] (NodeBase& n) { n.getParameter (0)->setValueSync (0.4); }, 0.4 },
        { "envelope.simple_ar", 1, [] (NodeBase& n)            // the gate output opens with a note
            {
                kobu::KobuEvent on (kobu::KobuEvent::Type::NoteOn, 1, 64, 100);
                on.setEventId (1);
                n.handleKobuEvent (on);
                processOneBlock (n);
            }, 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);

        ControlNodesINetwork n (networkXml (nodeXml ("source", c.path, switchTargetsXml (c.output))
                                            + nodeXml ("late", "math.add", savedValueParameter)));
        n.prepare (48000.0, 64);

        auto* source = n.node ("source");
        auto* late = n.node ("late");
        ASSERT_TRUE (source != nullptr && late != nullptr);

        EXPECT_EQ (n.network->getNumPendingCallbacks(), 0) << "every stored connection resolved";
        EXPECT_TRUE (n.network->getErrorHandler().getErrorText (source).isEmpty());

        c.drive (*source);
        EXPECT_NEAR (receivedValue (*late), c.expected, 1.0e-6) << "the output reaches the later node";
    }
}

} // namespace vantra::controltest
