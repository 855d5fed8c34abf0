// The "specs" node: the peak with its sign kept per channel of a block, the raw values of a
// frame, the specifications of the last prepare (the rate as the display rounds it), no more
// than its kept channels touched, and the audio left as it is.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/analyse/SpecNode.h"
#include "nodegraph/network/DspNetwork.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantra::analyse_tests
{

struct SpecFixture : public testing::Test
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network { juce::ValueTree ("Network", { { "ID", "n" } }), nullptr };
    NodeBase::Ptr holder { analyse::SpecNode::createNode (&network, juce::ValueTree ("Node", { { "ID", "specs1" }, { "FactoryPath", "analyse.specs" } })) };
    analyse::SpecNode& node = *static_cast<analyse::SpecNode*> (holder.get());
};

TEST_F (SpecFixture, StoresThePeakWithItsSignAndLeavesTheAudio)
{
    node.prepare ({ 44100.4, 512, 2, nullptr });
    EXPECT_EQ (node.getDisplaySampleRate(), 44100);
    EXPECT_EQ (node.getSpecs().blockSize, 512);
    EXPECT_EQ (node.getSpecs().numChannels, 2);
    EXPECT_FALSE (node.isMidiAvailable());      // a monophonic network outside a midichain

    std::vector<float> a { -0.8f, 0.2f, 0.5f }, b { -0.5f, 0.1f, 0.5f };
    const auto original = a;
    float* channels[] = { a.data(), b.data() };
    ProcessData d;
    d.channels = channels;
    d.numChannels = 2;
    d.numSamples = 3;
    node.process (d);

    EXPECT_EQ (node.getLastValue (0), -0.8f);
    EXPECT_EQ (node.getLastValue (1), 0.5f);    // equal magnitudes: the maximum
    EXPECT_EQ (a, original);

    // A frame stores its raw values; a prepare keeps them, a reset clears them.
    float frame[2] = { 0.25f, -0.125f };
    node.processFrame (frame, 2);
    EXPECT_EQ (node.getLastValue (0), 0.25f);
    EXPECT_EQ (node.getLastValue (1), -0.125f);

    node.prepare ({ 48000.0, 64, 2, nullptr });
    EXPECT_EQ (node.getLastValue (0), 0.25f);
    node.reset();
    EXPECT_EQ (node.getLastValue (0), 0.0f);

    EXPECT_TRUE (NodePropertyRegistry::hasProperty ("specs", "UncompileableNode"));
}

TEST_F (SpecFixture, MoreChannelsThanItKeepsAreNotLookedAt)
{
    node.prepare ({ 44100.0, 8, 20, nullptr });

    std::vector<std::vector<float>> data (20, std::vector<float> (8, 0.5f));
    std::vector<float*> channels;

    for (auto& c : data)
        channels.push_back (c.data());

    ProcessData d;
    d.channels = channels.data();
    d.numChannels = 20;
    d.numSamples = 8;
    node.process (d);

    EXPECT_EQ (node.getLastValue (15), 0.5f);
    EXPECT_EQ (node.getLastValue (16), 0.0f);

    std::vector<float> frame (20, 0.75f);
    node.processFrame (frame.data(), 20);
    EXPECT_EQ (node.getLastValue (15), 0.75f);
}

} // namespace vantra::analyse_tests
