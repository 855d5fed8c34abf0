// The jdsp and fx families: their lists, which form a network gets for each id, and the
// stand-in of the nodes that can only run once per network, which shows the real node's
// parameters but fails the network's prepare.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/NodeBase.h"
#include "nodegraph/fx/Factory.h"
#include "nodegraph/jdsp/Factory.h"
#include "nodegraph/network/DspNetwork.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vantra::jdsp_tests
{

juce::ValueTree nodeTree (const juce::String& path)
{
    // Every tree its own id: a network hands out the node it has for an id that is taken.
    static int counter = 0;
    // The counter is static and shared by all tests of the program run, so the ids go node1, node2
    // and on without starting again for a new network.
    return juce::ValueTree ("Node", { { "ID", "node" + juce::String (++counter) }, { "FactoryPath", path } });
}

// Keeps the order of the list, so comparing the joined string checks the order as well as the ids.
juce::StringArray idsOf (const juce::Array<NodeFactory::Item>& items)
{
    juce::StringArray ids;

    for (const auto& item : items)
        ids.add (item.id.toString());

    return ids;
}

// The names come in index order. The test of the stored delay values relies on that order when it
// addresses Limit as parameter 0 and DelayTime as parameter 1.
juce::StringArray parameterNamesOf (const NodeBase& node)
{
    juce::StringArray names;

    for (int i = 0; i < node.getNumParameters(); ++i)
        names.add (node.getParameterDefinition (i)->descriptor.getId());

    return names;
}

TEST (JdspFactory, ListsItsNodesInRegistrationOrder)
{
    // The lists can be read without a network, hence the null pointer.
    jdsp::Factory jdsp (nullptr);
    EXPECT_EQ (jdsp.getId(), juce::Identifier ("jdsp"));
    EXPECT_EQ (idsOf (jdsp.getMonoNodes()).joinIntoString (" "), "jchorus jlinkwitzriley jdelay jdelay_thiran jdelay_cubic jcompressor jpanner");
    EXPECT_EQ (idsOf (jdsp.getPolyNodes()).joinIntoString (" "), "jchorus jdelay jdelay_thiran jdelay_cubic jcompressor jpanner");

    fx::Factory fx (nullptr);
    EXPECT_EQ (fx.getId(), juce::Identifier ("fx"));
    EXPECT_EQ (idsOf (fx.getMonoNodes()).joinIntoString (" "), "reverb sampleandhold bitcrush haas pitch_shift phase_delay");
    EXPECT_EQ (idsOf (fx.getPolyNodes()).joinIntoString (" "), "reverb sampleandhold bitcrush haas pitch_shift phase_delay");
}

TEST (JdspFactory, NetworksGetTheFormOfTheirVoiceCount)
{
    NodePropertyRegistry::ScopedReference registry;

    const juce::String linear = "A linear interpolating delay line with low computational cost and a low-pass filtering effect.";
    const juce::String placeholder = "(not available in a poly network)";

    const struct { const char* path; bool polyNetwork, polyphonicNode; juce::String description; const char* parameters; } cases[] = {
        { "jdsp.jchorus", false, false, {}, "CentreDelay Depth Feedback Rate Mix" },
        { "jdsp.jchorus", true, false, placeholder, "CentreDelay Depth Feedback Rate Mix" },
        { "jdsp.jdelay", false, false, linear, "Limit DelayTime" },
        { "jdsp.jdelay", true, true, linear, "Limit DelayTime" },
        { "jdsp.jdelay_thiran", true, true, "A delay line using the thiran interpolation. Good performance, flat amplitude response but not suitable for fast modulation", "Limit DelayTime" },
        { "jdsp.jdelay_cubic", false, false, "A delay line using a 3rd order Lagrange interpolator. Flat amplitude response, modulatable but the highest CPU usage", "Limit DelayTime" },
        { "jdsp.jpanner", false, false, {}, "Pan Rule" },
        { "jdsp.jpanner", true, true, {}, "Pan Rule" },
        { "fx.reverb", false, false, "The default JUCE reverb implementation", "Damping Width Size" },
        { "fx.reverb", true, false, placeholder, "Damping Width Size" },
        { "jdsp.jlinkwitzriley", false, false, {}, "Frequency Type" },
        { "jdsp.jlinkwitzriley", true, false, {}, "Frequency Type" },
        { "jdsp.jcompressor", false, false, {}, "Treshold Ratio Attack Release" },
        { "jdsp.jcompressor", true, false, placeholder, "Treshold Ratio Attack Release" },
        { "fx.bitcrush", true, true, "A bitcrusher effect node", "BitDepth Mode" },
        { "fx.sampleandhold", false, false, "A sample and hold effect node", "Counter" },
        { "fx.haas", true, true, "A Haas effect (simulate stereo position using delay)", "Position" },
        { "fx.phase_delay", false, false, "A phase delay for comb filtering", "Frequency" },
        { "fx.pitch_shift", false, false, "A pitch shifting node using the signalsmith timestretcher", "FreqRatio" },
        { "dynamics.updown_comp", false, false, "A compressor with adjustable knee, RMS detection and upwards compression",
          "LowThreshold LowRatio HighThreshold HighRatio Knee Attack Release RMS" },
        { "dynamics.updown_comp", true, false, placeholder, "LowThreshold LowRatio HighThreshold HighRatio Knee Attack Release RMS" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.path << (c.polyNetwork ? " in a polyphonic network" : ""));

        // A new network for each row; its third argument alone decides which form the same path
        // yields.
        DspNetwork network (juce::ValueTree ("Network"), nullptr, c.polyNetwork);
        auto* node = network.createFromValueTree (true, nodeTree (c.path));

        // Stops the test on a null node, which the lines below would dereference, and prints the
        // network's own reason.
        ASSERT_NE (node, nullptr) << network.getLastCreationError();
        EXPECT_EQ (node->isPolyphonic(), c.polyphonicNode);
        EXPECT_EQ (node->getNodeDescription(), c.description);
        EXPECT_EQ (parameterNamesOf (*node).joinIntoString (" "), c.parameters);
    }
}

TEST (JdspFactory, MonoOnlyNodesFailAPolyphonicNetworksPrepareAndPassTheAudio)
{
    NodePropertyRegistry::ScopedReference registry;

    for (auto* path : { "jdsp.jchorus", "fx.reverb", "jdsp.jcompressor", "dynamics.updown_comp" })
    {
        SCOPED_TRACE (path);

        DspNetwork network (juce::ValueTree ("Network"), nullptr, true);
        auto* node = network.createFromValueTree (true, nodeTree (path));
        ASSERT_NE (node, nullptr);

        network.setNumChannels (2);
        // Creating the node succeeded; the failure is expected only here, and it is recorded for
        // the node instead of stopping the test.
        network.prepareToPlay (44100.0, 64);

        const auto errors = network.getErrors (node);
        // Exactly one error, and a hard stop otherwise, because the next lines read errors[0].
        ASSERT_EQ (errors.size(), 1);
        EXPECT_EQ (errors[0].code, Error::MonoOnlyNode);
        EXPECT_EQ (errors[0].toString(), "Can't use this node in a polyphonic network");

        float left[16], right[16];
        // Opposite signs on the two channels, so that a swap or a mix to mono can't pass for
        // untouched audio.
        std::fill (std::begin (left), std::end (left), 0.5f);
        std::fill (std::begin (right), std::end (right), -0.5f);
        float* channels[] = { left, right };
        ProcessData d;
        d.channels = channels;
        d.numChannels = 2;
        d.numSamples = 16;
        node->process (d);

        EXPECT_EQ (left[15], 0.5f);
        EXPECT_EQ (right[15], -0.5f);
    }

    EXPECT_TRUE (NodePropertyRegistry::hasProperty ("illegal_poly", "IsPolyphonic"));
}

TEST (JdspFactory, StoredDelayValuesAreConvertedAtTheNetworksRate)
{
    NodePropertyRegistry::ScopedReference registry;

    // Set before the network knows its rate; its prepare converts both, the limit first.
    for (const auto& [rate, expected] : { std::pair { 1000.0, 6 }, std::pair { 4000.0, 24 } })
    {
        // The limit of 6 ms is 6 samples at 1000 Hz and 6 * 4 = 24 at 4000 Hz. Two rates are
        // needed to show that the value is converted at the network's rate and not at a fixed one.
        SCOPED_TRACE (rate);
        DspNetwork network (juce::ValueTree ("Network"), nullptr);
        auto* node = network.createFromValueTree (false, nodeTree ("jdsp.jdelay_thiran"));
        ASSERT_NE (node, nullptr);

        node->getParameterTree (0).setProperty ("Value", 6.0, nullptr);
        // 250 ms would be 250 or 1000 samples, past the end of the 64-sample block, so a peak
        // inside the block proves that the limit held the delay.
        node->getParameterTree (1).setProperty ("Value", 250.0, nullptr);

        network.setNumChannels (1);
        network.prepareToPlay (rate, 64);

        // The initialiser sets the first sample and leaves the other 63 at zero, which makes a
        // single impulse.
        float samples[64] = { 1.0f };
        float* channels[] = { samples };
        ProcessData d;
        d.channels = channels;
        d.numChannels = 1;
        d.numSamples = 64;
        node->process (d);

        // The first of the largest samples. In an all-zero block that is index 0, which matches
        // neither expected value, so a lost impulse fails too.
        const auto peak = std::max_element (std::begin (samples), std::end (samples)) - std::begin (samples);
        EXPECT_EQ (peak, expected);
    }
}

TEST (JdspFactory, PolyphonicDelaysAndPannersRegisterTheirIds)
{
    NodePropertyRegistry::ScopedReference registry;
    // One network takes all four nodes, which works because nodeTree gives each its own id.
    DspNetwork network (juce::ValueTree ("Network"), nullptr, true);

    for (auto* id : { "jdelay", "jdelay_thiran", "jdelay_cubic", "jpanner" })
    {
        ASSERT_NE (network.createFromValueTree (true, nodeTree (juce::String ("jdsp.") + id)), nullptr);
        // The registry key is the bare id, without the "jdsp." of the factory path.
        EXPECT_TRUE (NodePropertyRegistry::hasProperty (id, "IsPolyphonic")) << id;
    }

    // An id that the factory doesn't list gives a null node, and the error names the full path
    // that was asked for.
    EXPECT_EQ (network.createFromValueTree (true, nodeTree ("jdsp.jlimiter")), nullptr);
    EXPECT_EQ (network.getLastCreationError(), "Can't create node with factory path `jdsp.jlimiter`");
}

} // namespace vantra::jdsp_tests
