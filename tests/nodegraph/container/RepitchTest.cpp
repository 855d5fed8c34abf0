// The repitch container: the children's block length for a ratio, children prepared for the
// longest child block, the resampling passes at ratio 1, events only through
// handleKobuEvent, the parameters, and what it leaves alone (three channels, frames, bypass).

#include "ContainerNetwork.h"

#include "nodegraph/container/RepitchNode.h"

#include <cmath>

namespace vantra::containertest
{

namespace
{
    const char* repitch = R"(
<Network ID="r">
  <Node ID="r" FactoryPath="container.chain">
    <Nodes>
      <Node ID="rp" FactoryPath="container.repitch">
        <Nodes><Node ID="p" FactoryPath="test.probe"/></Nodes>
      </Node>
    </Nodes>
  </Node>
</Network>)";

    // Each sample differs from its neighbours by 1, so a lost, repeated or late sample shows up as
    // a wrong number. ramp (192, 1.0f) holds i + 1 at index i.
    std::vector<float> ramp (int n, float start)
    {
        std::vector<float> v ((size_t) n);

        for (int i = 0; i < n; ++i)
            v[(size_t) i] = start + (float) i;

        return v;
    }
} // namespace

TEST (RepitchNode, TheChildrenGetTheBlockResampledByTheRatio)
{
    ContainerNetwork n (repitch);
    n.prepare (44100.0, 512, 2);
    auto& node = n.as<RepitchNode> ("rp");
    auto& p = n.probe ("p");
    EXPECT_EQ (node.getNodeDescription(), "Resamples the audio signal and processes its child nodes with a different sample rate");
    // The rate stays at 44100 although the child blocks can be twice as long as the container's,
    // so a child can't work out the ratio from what it was prepared with.
    EXPECT_DOUBLE_EQ (p.lastPrepared().sampleRate, 44100.0) << "the children are told the container's rate";
    // 512 / 0.5 = 1024. The lowest ratio gives the longest child block, and preparing for it lets
    // the ratio move later without preparing the children again.
    EXPECT_EQ (p.lastPrepared().blockSize, 1024) << "prepared for the longest child block (ratio 0.5)";
    EXPECT_GE (node.getBufferCapacity(), 2 * 1024);

    // The child block is the container's block divided by the ratio, without the fraction: 512 /
    // 1.5 = 341.33 gives 341. The last two ratios lie outside the range and give the lengths of
    // its ends, 0.1 the 1024 of 0.5 and 5.0 the 256 of 2.0.
    const struct { double ratio; int samples; } cases[] = { { 1.5, 341 }, { 0.5, 1024 }, { 2.0, 256 }, { 1.0, 512 }, { 0.1, 1024 }, { 5.0, 256 } };

    for (const auto& c : cases)
    {
        n.setParameter ("rp", "RepitchFactor", c.ratio);
        kobu::KobuEvent events[] = { noteAt (10) };
        Block block (2, 512, 0.5f);
        auto d = block.data (events, 1);
        node.process (d);
        EXPECT_EQ (p.blockSizes.back(), c.samples) << c.ratio;
        EXPECT_LE (p.blockSizes.back(), p.lastPrepared().blockSize);
        EXPECT_EQ (p.blockEventCounts.back(), 0) << "child blocks carry no events";
    }

    auto e = noteAt (3);
    node.handleKobuEvent (e);
    // Each block above carried a note as well, so a count of 1 also shows that none of those
    // reached the child as a single event.
    EXPECT_EQ (p.numEvents, 1);
}

TEST (RepitchNode, AtRatioOneLinearAndNoneGiveTheInputBackAndCubicTwoSamplesLate)
{
    // The interpolation values index the names Cubic, Linear, None, so 0.0 is the cubic. Its
    // output is compared from sample 128 on, that of the others from 64.
    const struct { double interpolation; int delay; int from; } cases[] = { { 1.0, 0, 64 }, { 2.0, 0, 64 }, { 0.0, 2, 128 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.interpolation);
        // A new network for each quality keeps the resampling state of one case out of the next.
        ContainerNetwork n (repitch);
        n.prepare (44100.0, 64, 1);
        n.setParameter ("rp", "Interpolation", c.interpolation);
        auto& node = n.as<RepitchNode> ("rp");
        node.reset();

        std::vector<float> all = ramp (192, 1.0f), out;

        // The ramp runs on across three blocks through the same node, so the joins at 64 and 128
        // are checked along with the samples inside the blocks.
        for (int start = 0; start < 192; start += 64)
        {
            // The node writes its output over its input, so it works on a copy and the block is
            // collected after the call.
            std::vector<float> block (all.begin() + start, all.begin() + start + 64);
            float* ch[] = { block.data() };
            ProcessData d;
            d.channels = ch;
            d.numChannels = 1;
            d.numSamples = 64;
            node.process (d);
            out.insert (out.end(), block.begin(), block.end());
        }

        // After the first block (whose passes each drop the last input sample they are given),
        // the output is the input, or for the cubic the input 2 samples late.
        for (int i = c.from; i < 192; ++i)
            ASSERT_FLOAT_EQ (out[(size_t) i], (float) (i + 1 - c.delay)) << i;
    }
}

TEST (RepitchNode, ThreeChannelsFramesAndBypassLeaveItsWayOfWorking)
{
    ContainerNetwork n (repitch);
    n.prepare (48000.0, 128, 3);
    auto& node = n.as<RepitchNode> ("rp");
    auto& p = n.probe ("p");

    Block three (3, 128, 0.5f);
    auto d = three.data();
    node.process (d);
    // An empty record means the child was not run at all, rather than run with an output that
    // happens to match.
    EXPECT_TRUE (p.blockSizes.empty());
    EXPECT_FLOAT_EQ (three.at (2, 5), 0.5f);

    float frame[2] = { 0.25f, 0.25f };
    node.processFrame (frame, 2);
    node.processStereoFrame (*reinterpret_cast<span<2>*> (frame));
    EXPECT_EQ (p.numFrames, 0);
    EXPECT_FLOAT_EQ (frame[0], 0.25f);

    n.setBypassed ("rp", true);
    // The container doesn't take on the bypass it is given: the flag still reads false after the
    // switch.
    EXPECT_FALSE (node.isBypassed());
    Block two (2, 128, 0.5f);
    auto d2 = two.data();
    node.process (d2);
    // The block of three channels left no entry, so this stereo block makes the first one.
    EXPECT_EQ (p.blockSizes.size(), 1u) << "bypassed, it keeps resampling and running its children";
}

TEST (RepitchNode, TheQualityIsHandedOverAndResetsItsState)
{
    ContainerNetwork n (repitch);
    n.prepare (44100.0, 64, 1);
    auto& node = n.as<RepitchNode> ("rp");
    ASSERT_EQ (node.getNumParameters(), 2);
    EXPECT_EQ (node.getParameter (1)->valueNames, juce::StringArray ({ "Cubic", "Linear", "None" }));
    EXPECT_NEAR (node.getParameterRange (0).range.skew, 0.63092977, 1.0e-6);
    EXPECT_DOUBLE_EQ (node.getParameterRange (0).range.interval, 0.0);

    n.setParameter ("rp", "Interpolation", 1.0);
    // 0 is still the cubic; the parameter has only left a request, which process() picks up below.
    EXPECT_EQ (node.getInterpolationType(), 0) << "taken at the start of the next block";

    Block block (1, 64, 1.0f);
    auto d = block.data();
    node.process (d);
    EXPECT_EQ (node.getInterpolationType(), 1);

    // The ratio does not reset the state: a second block at ratio 1 is the input.
    n.setParameter ("rp", "RepitchFactor", 1.0);
    Block next (1, 64, 1.0f);
    auto d2 = next.data();
    node.process (d2);
    // The first sample is the one that depends on what the previous block left behind. After a
    // block of ones it is 1 only if that state was kept.
    EXPECT_FLOAT_EQ (next.at (0, 0), 1.0f);
}

} // namespace vantra::containertest
