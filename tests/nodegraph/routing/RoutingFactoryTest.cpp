// The "routing" family: its lists, which form a network gets for each id, and send, receive,
// selector and mid/side nodes working inside a network built from its tree.

#include "RoutingTestNetwork.h"

#include "nodegraph/routing/Factory.h"

#include <cmath>

namespace vantra::routing_tests::factory
{

// Keeps the order of the items, so a joined list also checks the order of registration.
juce::StringArray idsOf (const juce::Array<NodeFactory::Item>& items)
{
    juce::StringArray ids;

    for (const auto& item : items)
        ids.add (item.id.toString());

    return ids;
}

// Names in index order; a node without parameters gives an empty list, which joins to the empty
// text used in the table of cases.
juce::StringArray parameterNamesOf (const NodeBase& node)
{
    juce::StringArray names;

    for (int i = 0; i < node.getNumParameters(); ++i)
        names.add (node.getParameterDefinition (i)->descriptor.getId());

    return names;
}

TEST (RoutingFactory, ListsItsNodesInRegistrationOrder)
{
    NodePropertyRegistry::ScopedReference registry;
    // The lists are read from a factory without a network, so no node is created here.
    routing::Factory f (nullptr);
    EXPECT_EQ (f.getId(), juce::Identifier ("routing"));
    EXPECT_EQ (idsOf (f.getMonoNodes()).joinIntoString (" "),
               "matrix send receive ms_encode ms_decode public_mod selector global_send global_receive "
               "global_cable local_cable local_cable_unscaled event_data_reader event_data_writer");
    // The polyphonic list is a subset in the same order: types such as ms_encode or global_send
    // have one form only.
    EXPECT_EQ (idsOf (f.getPolyNodes()).joinIntoString (" "),
               "send receive selector global_receive event_data_reader event_data_writer");
    EXPECT_TRUE (NodePropertyRegistry::hasProperty ("public_mod", "IsPublicMod"));
}

TEST (RoutingFactory, NetworksGetTheFormOfTheirVoiceCount)
{
    // Held outside the loop, because the property queries at the end run after each network of the
    // loop, with its own reference, is gone.
    NodePropertyRegistry::ScopedReference registry;

    // polyNetwork is what the case asks for and polyphonicNode what it should get. They differ for
    // ms_encode: a polyphonic network still gets the plain node, since that type has no polyphonic
    // form.
    const struct { const char* path; bool polyNetwork, polyphonicNode; const char* description; const char* parameters; } cases[] = {
        { "routing.send", false, false, "Send the signal to one or more targets", "" },
        { "routing.send", true, true, "Send the signal to one or more targets", "" },
        { "routing.receive", false, false, "A signal target for a send node with adjustable feedback", "Feedback" },
        { "routing.receive", true, true, "A signal target for a send node with adjustable feedback", "Feedback" },
        { "routing.selector", false, false, "A dynamic router of the first channel (pair)", "ChannelIndex NumChannels SelectOutput ClearOtherChannels" },
        { "routing.selector", true, true, "A dynamic router of the first channel (pair)", "ChannelIndex NumChannels SelectOutput ClearOtherChannels" },
        { "routing.ms_encode", true, false, "A MS encoder (`L-R -> M-S`)", "" },
        { "routing.ms_decode", false, false, "A MS decoder (`M-S -> L-R`)", "" },
        { "routing.public_mod", false, false, "Creates a modulation signal slot in the compiled node / nested network", "Value" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.path << (c.polyNetwork ? " in a polyphonic network" : ""));
        // A new network for each case, so the id "node" can be used again.
        RoutingTestNetwork n (c.polyNetwork);
        auto* node = n.add (c.path, "node");
        // Stops the test on a failed creation, as the checks after it use the pointer.
        ASSERT_NE (node, nullptr);
        EXPECT_EQ (node->isPolyphonic(), c.polyphonicNode);
        EXPECT_EQ (node->getNodeDescription(), c.description);
        EXPECT_EQ (parameterNamesOf (*node).joinIntoString (" "), c.parameters);
    }

    for (auto* id : { "send", "receive", "selector" })
        EXPECT_TRUE (NodePropertyRegistry::hasProperty (id, "IsPolyphonic")) << id;

    for (auto* id : { "send", "receive" })
        EXPECT_TRUE (NodePropertyRegistry::hasProperty (id, "IsRoutingNode")) << id;

    // The send's cable type is its mode template argument; the receive has none.
    EXPECT_TRUE (NodePropertyRegistry::hasProperty ("send", "HasModeTemplateArgument"));
    EXPECT_FALSE (NodePropertyRegistry::hasProperty ("receive", "HasModeTemplateArgument"));
}

TEST (RoutingFactory, ASelectorAndAStoredFeedbackLoopRunInsideANetwork)
{
    // In a polyphonic network too, outside a voice: every voice shares the stored values.
    for (const bool poly : { false, true })
    {
        SCOPED_TRACE (poly ? "polyphonic" : "one voice");
        RoutingTestNetwork n (poly);

        // Channel 1 moved to the front and channel 1 cleared; then a loop of one prepared
        // block: the receive hears the send's block from 64 samples earlier, halved.
        auto* selector = n.add ("routing.selector", "sel");
        // The order of adding is the order of processing: the receive has to come before its send,
        // so that it plays what the send stored a block earlier.
        auto* r = n.add ("routing.receive", "echo");
        n.add ("routing.send", "s", "echo");
        n.setParameter (*selector, "ChannelIndex", 1.0);
        n.setParameter (*r, "Feedback", 0.5);
        n.prepare (48000.0, 64, 2);
        EXPECT_TRUE (n.network.getErrors (nullptr).isEmpty());

        // 192 samples are three prepared blocks of 64, enough for the impulse and two echoes.
        std::vector<std::vector<float>> audio { std::vector<float> (192, 0.0f), std::vector<float> (192, 0.0f) };
        audio[1][3] = 1.0f;
        // Runs in blocks of 32, half the prepared size, so the echo distance is shown to follow
        // the prepared 64 samples and not the length of a single call.
        n.process (audio, 32);

        // The impulse at sample 3 of channel 1 comes out on channel 0 at full level. It returns at
        // 3 + 64 = 67 as 1.0 * 0.5 and at 67 + 64 = 131 as 0.5 * 0.5 = 0.25.
        EXPECT_EQ (audio[0][3], 1.0f);
        EXPECT_EQ (audio[0][67], 0.5f);
        EXPECT_EQ (audio[0][131], 0.25f);
        EXPECT_EQ (audio[0][4], 0.0f);
        EXPECT_EQ (*std::max_element (audio[1].begin(), audio[1].end()), 0.0f);
    }
}

TEST (RoutingFactory, MidSideNodesInANetworkGiveTheInputBack)
{
    RoutingTestNetwork n;
    n.add ("routing.ms_encode", "enc");
    n.add ("routing.ms_decode", "dec");
    n.prepare (48000.0, 16, 2);

    std::vector<std::vector<float>> audio { std::vector<float> (16), std::vector<float> (16) };

    // A straight line on the left, 0 to 1.5, and a parabola on the right, 0.3 down to -10.95. The
    // channels differ in shape, so swapped channels or a wrong sign in the side signal would show.
    for (int i = 0; i < 16; ++i)
    {
        audio[0][(size_t) i] = 0.1f * (float) i;
        audio[1][(size_t) i] = -0.05f * (float) (i * i) + 0.3f;
    }

    // process works in place, so the input is copied first.
    const auto input = audio;
    n.process (audio, 16);

    // Encoding and decoding round in float, so the match is not exact. Near -10.95 neighbouring
    // floats lie about 9.5e-7 apart, which leaves the largest samples one step of error.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR (audio[(size_t) c][(size_t) i], input[(size_t) c][(size_t) i], 1.0e-6f);
}

} // namespace vantra::routing_tests::factory
