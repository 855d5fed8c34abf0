// The Wobble network's blocks (the control path of a run of frames first, then their audio)
// against the same network fed the same samples frame by frame, which takes every node in
// turn for each sample: the outputs and the state left behind must be the same, bit for bit.

#include "EffectNetworkFixture.h"
#include "networks/compiled/WobbleNetwork.h"
#include "support/TestCaseName.h"

#include <cstring>

namespace project::network_tests
{

namespace wobbleBlocks
{

using WobbleNetwork = Wobble_impl::instance<1>;

inline bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

/** One way of playing the network: its settings, the lengths of the blocks (taken in turn),
    and what changes on the way.
*/
struct BlockCase
{
    juce::String name;
    double shiftAmount = 0.4859168827533722;
    double fadeTime = 36.6;
    double wobble = 0.7;
    std::vector<int> blockLengths { 512 };
    int numSamples = 6000;

    /** A "ShiftAmount" set at this sample (the depth then glides), or -1. */
    int shiftChangeAt = -1;
    double shiftChangeTo = 0.0;

    /** A reset at this sample, or -1. */
    int resetAt = -1;

    /** The depth mixer's gamma set to 1 (its output is then not curved). */
    bool linearDepth = false;
};

inline std::ostream& operator<< (std::ostream& os, const BlockCase& c)    { return os << c.name; }

inline const BlockCase blockCases[] =
{
    { "defaults in host blocks" },
    { "defaults in blocks of one sample", 0.4859168827533722, 36.6, 0.7, { 1 }, 700 },
    { "defaults in blocks of odd lengths", 0.4859168827533722, 36.6, 0.7, { 7, 129, 1, 300, 64 } },
    { "blocks longer than a pass", 0.4859168827533722, 36.6, 0.7, { 1000, 128, 2049 }, 9000 },
    { "full shift", 0.0, 36.6, 0.7 },
    { "full shift the other way", 1.0, 36.6, 0.7 },
    { "no depth", 0.5, 36.6, 0.7 },
    { "no fade time", 0.0, 0.0, 0.7 },
    { "the longest fade", 0.0, 1000.0, 0.7 },
    { "a fast lfo", 0.0, 36.6, 20.0, { 100, 512 } },
    { "an lfo above half the rate", 0.0, 36.6, 30000.0 },
    { "a shift that glides from the middle of a block", 0.5, 36.6, 3.0, { 512 }, 12000, 700, 0.0 },
    { "a shift that glides in short blocks", 1.0, 36.6, 3.0, { 33, 200 }, 12000, 100, 0.2 },
    { "a reset on the way", 0.1, 20.0, 5.0, { 300 }, 6000, -1, 0.0, 2400 },
    { "an uncurved depth", 0.0, 36.6, 5.0, { 512, 77 }, 6000, -1, 0.0, -1, true },
};

class WobbleBlocks : public ::testing::TestWithParam<BlockCase>
{
protected:
    static constexpr double rate = 48000.0;

    static WobbleNetwork& network (EffectNetwork& e)    { return e.get<WobbleNetwork>(); }

    void setUp (EffectNetwork& e, const BlockCase& c)
    {
        e.set ("ShiftAmount", c.shiftAmount);
        e.set ("FadeTime", c.fadeTime);
        e.set ("Wobble", c.wobble);

        if (c.linearDepth)
            network (e).getDepthMixer().template setParameter<2> (1.0);

        e.prepare (rate, 512);
    }

    /** What happens at the start of sample `i` in both networks. */
    static void changeAt (EffectNetwork& e, const BlockCase& c, int i)
    {
        if (i == c.shiftChangeAt)
            e.set ("ShiftAmount", c.shiftChangeTo);

        if (i == c.resetAt)
            e.node.reset();
    }
};

} // namespace wobbleBlocks

using wobbleBlocks::WobbleBlocks;
using wobbleBlocks::sameBits;

TEST_P (WobbleBlocks, PlayAsFrames)
{
    const auto& c = GetParam();
    EffectNetwork blocks ("Wobble"), frames ("Wobble");
    setUp (blocks, c);
    setUp (frames, c);

    StereoBuffer a (c.numSamples), b (c.numSamples);
    a.fillNoise (11);
    b.fillNoise (11);

    // The blocks: each split where a change falls, so that both networks see it before the
    // same sample.
    for (int pos = 0, n = 0; pos < c.numSamples; ++n)
    {
        changeAt (blocks, c, pos);

        auto length = juce::jmin (c.blockLengths[(size_t) n % c.blockLengths.size()], c.numSamples - pos);

        for (auto at : { c.shiftChangeAt, c.resetAt })
            if (at > pos && at < pos + length)
                length = at - pos;

        auto d = a.data (pos, length);
        blocks.node.process (d);
        pos += length;
    }

    for (int i = 0; i < c.numSamples; ++i)
    {
        changeAt (frames, c, i);
        vantra::span<2> frame { b.left[(size_t) i], b.right[(size_t) i] };
        frames.node.processFrame (frame);
        b.left[(size_t) i] = frame[0];
        b.right[(size_t) i] = frame[1];
    }

    for (int i = 0; i < c.numSamples; ++i)
    {
        ASSERT_TRUE (sameBits (a.left[(size_t) i], b.left[(size_t) i])) << "left at " << i << ": " << a.left[(size_t) i] << " and " << b.left[(size_t) i];
        ASSERT_TRUE (sameBits (a.right[(size_t) i], b.right[(size_t) i])) << "right at " << i << ": " << a.right[(size_t) i] << " and " << b.right[(size_t) i];
    }

    // What the next block starts from.
    auto& x = network (blocks);
    auto& y = network (frames);
    EXPECT_EQ (x.getDelay().getObject (0).getDelay(), y.getDelay().getObject (0).getDelay());
    EXPECT_EQ (x.getDelay().getPostedDelay(), y.getDelay().getPostedDelay());
    EXPECT_EQ (x.getMultiplier().getValue (0), y.getMultiplier().getValue (0));
    EXPECT_EQ (x.getDepthMixer().getLogic (0).getValue(), y.getDepthMixer().getLogic (0).getValue());
    EXPECT_EQ (x.getOscillator().getState (0).phase, y.getOscillator().getState (0).phase);
    EXPECT_EQ (x.getInputGain().getRamp (0).current, y.getInputGain().getRamp (0).current);
}

INSTANTIATE_TEST_SUITE_P (Cases, WobbleBlocks, ::testing::ValuesIn (wobbleBlocks::blockCases),
                          [] (const auto& info) { return kobu::test::toTestCaseName (info.param.name); });

// A block of one channel has no stereo frame to gather: it takes the frame loop, whose missing
// second channel starts at 0 in every frame.
TEST (WobbleMonoBlocks, AMonoBlockPlaysAsFramesWithASilentSecondChannel)
{
    EffectNetwork blocks ("Wobble"), frames ("Wobble");
    blocks.prepare (48000.0, 512);
    frames.prepare (48000.0, 512);

    StereoBuffer a (4096), b (4096);
    a.fillNoise (5);
    b.fillNoise (5);

    for (int pos = 0; pos < a.size(); pos += 512)
    {
        auto d = a.data (pos, 512);
        d.numChannels = 1;
        blocks.node.process (d);
    }

    for (int i = 0; i < b.size(); ++i)
    {
        vantra::span<2> frame { b.left[(size_t) i], 0.0f };
        frames.node.processFrame (frame);
        b.left[(size_t) i] = frame[0];
    }

    for (int i = 0; i < a.size(); ++i)
        ASSERT_TRUE (sameBits (a.left[(size_t) i], b.left[(size_t) i])) << i;
}

} // namespace project::network_tests
