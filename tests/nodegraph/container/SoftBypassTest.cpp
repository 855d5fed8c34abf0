// The soft-bypass container crossfades its bypass over "SmoothingTime": the fade length, the
// double weighting of the processed path, a reversal half way, the reset before a fade-in,
// the clamped smoothing time, frames, and a bypass connection switching it.

#include "ContainerNetwork.h"

#include "nodegraph/container/SoftBypassNode.h"

namespace vantra::containertest
{

namespace
{
    const char* softBypass = R"(
<Network ID="sb">
  <Node ID="sb" FactoryPath="container.chain">
    <Nodes>
      <Node ID="soft" FactoryPath="container.soft_bypass">
        <Nodes><Node ID="p" FactoryPath="test.const" Offset="1.0"/></Nodes>
      </Node>
    </Nodes>
  </Node>
</Network>)";

    /** Processes blocks of the input value in blocks of the given size until the count is
        reached. On silence the output is the processed path's weight r, sample by sample (the
        children's constant 1 scaled once on the way out).
    */
    std::vector<float> render (SoftBypassNode& node, int numSamples, int blockSize, float input = 0.0f)
    {
        std::vector<float> out;

        for (int done = 0; done < numSamples; done += blockSize)
        {
            Block block (1, juce::jmin (blockSize, numSamples - done), input);
            auto d = block.data();
            node.process (d);
            out.insert (out.end(), block.samples[0].begin(), block.samples[0].end());
        }

        return out;
    }
} // namespace

TEST (SoftBypassNode, SwitchingTheBypassFadesOverTheSmoothingTime)
{
    ContainerNetwork n (softBypass);
    n.prepare (44100.0, 512, 1);
    auto& soft = n.as<SoftBypassNode> ("soft");
    EXPECT_EQ (soft.getNodeDescription(), "Allows soft bypassing without clicks");
    EXPECT_TRUE (soft.hasSoftBypass());
    EXPECT_EQ (soft.getWrapper().getRamp().steps, 882) << "20 ms at 44.1 kHz";
    EXPECT_FLOAT_EQ (render (soft, 64, 64).back(), 1.0f);

    n.setBypassed ("soft", true);
    auto fade = render (soft, 1024, 512);
    EXPECT_FLOAT_EQ (fade[0], 1.0f);
    EXPECT_NEAR (fade[441], 0.5f, 1.0e-4f);
    EXPECT_NEAR (fade[881], 1.0f / 882.0f, 1.0e-5f);
    EXPECT_FLOAT_EQ (fade[900], 0.0f) << "the last ramp value to the end of the block";
    EXPECT_EQ (soft.getWrapper().getRamp().stepsToDo, 0);

    const auto blocks = n.probe ("p").blockSizes.size();
    EXPECT_FLOAT_EQ (render (soft, 64, 64).back(), 0.0f);
    EXPECT_EQ (n.probe ("p").blockSizes.size(), blocks) << "at rest bypassed, the children are not processed";

    // Switching it off resets the children before they are faded in.
    const int resets = n.probe ("p").numResets;
    n.setBypassed ("soft", false);
    auto in = render (soft, 441, 441);
    EXPECT_EQ (n.probe ("p").numResets, resets + 1);
    EXPECT_FLOAT_EQ (in[0], 0.0f);
    EXPECT_NEAR (in[440], 440.0f / 882.0f, 1.0e-4f);

    // Back on half way: a new full ramp from the value reached.
    n.setBypassed ("soft", true);
    auto back = render (soft, 882, 882);
    EXPECT_NEAR (back[0], 0.5f, 1.0e-4f);
    EXPECT_NEAR (back[441], 0.25f, 1.0e-4f);
    EXPECT_EQ (soft.getWrapper().getRamp().stepsToDo, 0);
}

TEST (SoftBypassNode, TheProcessedPathIsWeightedTwice)
{
    ContainerNetwork n (R"(<Network ID="sb"><Node ID="sb" FactoryPath="container.chain"><Nodes>
        <Node ID="soft" FactoryPath="container.soft_bypass"><Nodes><Node ID="p" FactoryPath="test.probe"/></Nodes></Node>
        </Nodes></Node></Network>)");
    n.prepare (44100.0, 882, 1);
    n.setBypassed ("soft", true);
    auto out = render (n.as<SoftBypassNode> ("soft"), 882, 882, 1.0f);

    // A child that passes its input: r × (input × r) + input × (1 − r).
    EXPECT_NEAR (out[441], 0.5f * 0.5f + 0.5f, 1.0e-4f);
    EXPECT_NEAR (out[0], 1.0f, 1.0e-6f);
}

TEST (SoftBypassNode, TheSmoothingTimeIsClampedAndZeroSwitchesAtOnce)
{
    ContainerNetwork n (softBypass);
    n.prepare (48000.0, 256, 1);
    auto& soft = n.as<SoftBypassNode> ("soft");

    const struct { int value; int steps; } cases[] = { { 5000, 48000 }, { -3, 0 }, { 10, 480 } };

    for (const auto& c : cases)
    {
        n.node ("soft")->setNodeProperty ("SmoothingTime", c.value);
        render (soft, 1, 1);
        EXPECT_EQ (soft.getWrapper().getRamp().steps, c.steps) << c.value;
        EXPECT_EQ ((int) n.node ("soft")->getNodeProperty ("SmoothingTime"), c.value) << "the property keeps what was set";
    }

    n.node ("soft")->setNodeProperty ("SmoothingTime", 0);
    n.setBypassed ("soft", true);
    EXPECT_FLOAT_EQ (render (soft, 8, 8)[0], 0.0f) << "no ramp: at once";

    // A bypass set before the first prepare starts at rest, without a fade.
    ContainerNetwork early (softBypass);
    early.setBypassed ("soft", true);
    early.prepare (44100.0, 64, 1);
    EXPECT_EQ (early.as<SoftBypassNode> ("soft").getWrapper().getRamp().stepsToDo, 0);
    EXPECT_FLOAT_EQ (render (early.as<SoftBypassNode> ("soft"), 64, 64)[0], 0.0f);
}

TEST (SoftBypassNode, FramesFadeTooAndEventsReachBypassedChildren)
{
    ContainerNetwork n (softBypass);
    n.prepare (1000.0, 64, 2);
    n.node ("soft")->setNodeProperty ("SmoothingTime", 4);
    auto& soft = n.as<SoftBypassNode> ("soft");

    n.setBypassed ("soft", true);
    std::vector<float> weights;

    for (int i = 0; i < 6; ++i)
    {
        float frame[2] = { 0.0f, 0.0f };
        soft.processFrame (frame, 2);
        weights.push_back (frame[1]);
    }

    EXPECT_EQ (weights, (std::vector<float> { 1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.0f }));

    float wide[9] {};
    soft.processFrame (wide, 9);
    EXPECT_EQ (n.probe ("p").frameWidths.size(), 4u) << "a frame of 9 is left alone";

    auto e = noteAt (0);
    soft.handleKobuEvent (e);
    EXPECT_EQ (n.probe ("p").numEvents, 1);
}

TEST (SoftBypassNode, ABypassConnectionSwitchesIt)
{
    ContainerNetwork n (R"(
<Network ID="sb">
  <Node ID="sb" FactoryPath="container.chain">
    <Parameters>
      <Parameter ID="Enabled" MinValue="0.0" MaxValue="1.0" Value="1.0">
        <Connections><Connection NodeId="soft" ParameterId="Bypassed"/></Connections>
      </Parameter>
    </Parameters>
    <Nodes>
      <Node ID="soft" FactoryPath="container.soft_bypass">
        <Properties><Property ID="SmoothingTime" Value="0"/></Properties>
        <Nodes><Node ID="p" FactoryPath="test.const" Offset="1.0"/></Nodes>
      </Node>
    </Nodes>
  </Node>
</Network>)");
    n.prepare (44100.0, 64, 1);
    auto& soft = n.as<SoftBypassNode> ("soft");
    EXPECT_TRUE (n.network->getErrors (nullptr).isEmpty());
    EXPECT_FLOAT_EQ (render (soft, 8, 8)[0], 1.0f);

    n.setParameter ("sb", "Enabled", 0.0);
    EXPECT_TRUE (soft.isBypassed());
    EXPECT_FLOAT_EQ (render (soft, 8, 8)[0], 0.0f);
}

} // namespace vantra::containertest
