// The Width network: the sum and difference levels of "Width" and what they do to a stereo
// signal.

#include "EffectNetworkFixture.h"
#include "networks/compiled/WidthNetwork.h"

namespace project::network_tests
{

using WidthNetwork = Width_impl::instance<1>;

class Width : public ::testing::Test
{
protected:
    WidthNetwork& network()                         { return n.get<WidthNetwork>(); }

    /** Prepares at 44.1 kHz with the width set, and renders a little silence. */
    static void settleAt (EffectNetwork& e, double width)
    {
        e.set ("Width", width);
        e.prepare (44100.0, 512);
        e.renderSilence (1024);
    }

    EffectNetwork n { "Width" };
};

TEST_F (Width, WidthSetsTheSumAndDifferenceLevels)
{
    struct Row { double width; float fader; double sum, difference; };

    const Row rows[] =
    {
        { 0.0, 0.0f, 1.0, 0.0 },
        { 0.25, 0.175f, 1.0, 0.13179 },
        { 0.5, 0.35f, 1.0, 0.48049 },
        { 5.0 / 7.0, 0.5f, 1.0, 1.0 },
        { 0.75, 0.525f, 0.89727, 1.0 },
        { 1.0, 0.7f, 0.35519227, 1.0 },
        { 1.2, 0.84f, 0.11281, 1.0 },    // set directly, beyond the range: quieter still
        { 10.0 / 7.0, 1.0f, 0.0, 1.0 },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.width);
        n.set ("Width", r.width);
        EXPECT_FLOAT_EQ (network().getFader().getValue(), r.fader);
        EXPECT_NEAR (network().getSumGain().getGainFactor(), r.sum, 1.0e-4);
        EXPECT_NEAR (network().getDifferenceGain().getGainFactor(), r.difference, 1.0e-5);
    }
}

TEST_F (Width, ANewNetworkIsAtFullWidth)
{
    EXPECT_FLOAT_EQ (network().getFader().getValue(), 0.7f);
    EXPECT_NEAR (network().getSumGain().getGainFactor(), 0.35519227, 1.0e-7);
    EXPECT_EQ (network().getDifferenceGain().getGainFactor(), 1.0);
    EXPECT_EQ (network().getSumGain().getResetFactor(), 1.0);

    // No rate yet: the levels are in force at once.
    EXPECT_NEAR (network().getSumGain().getRamp (0).current, 0.35519227f, 1.0e-7f);
    EXPECT_EQ (network().getSumGain().getRamp (0).stepsToDo, 0);
}

TEST_F (Width, TheOutputFollowsTheSumAndDifferenceLevels)
{
    for (const double width : { 0.0, 0.25, 5.0 / 7.0, 1.0 })
    {
        SCOPED_TRACE (width);
        EffectNetwork e ("Width");
        settleAt (e, width);

        const auto gm = e.get<WidthNetwork>().getSumGain().getGainFactor();
        const auto gs = e.get<WidthNetwork>().getDifferenceGain().getGainFactor();

        StereoBuffer in (2048);
        in.fillNoise (2);
        auto out = in;
        e.render (out);

        for (size_t i = 0; i < in.left.size(); ++i)
        {
            const double l = in.left[i], r = in.right[i];
            ASSERT_NEAR (out.left[i], (gm * (l + r) + gs * (l - r)) / 2.0, 1.0e-5) << i;
            ASSERT_NEAR (out.right[i], (gm * (l + r) - gs * (l - r)) / 2.0, 1.0e-5) << i;
        }
    }
}

TEST_F (Width, NoWidthGivesTheMonoSumAndFiveSeventhsPassesTheSignal)
{
    settleAt (n, 0.0);
    StereoBuffer mono (512);
    mono.fillNoise (4);
    const auto in = mono;
    n.render (mono);

    for (size_t i = 0; i < in.left.size(); ++i)
    {
        // (The difference level's glide to 0 ends a hair off 0.)
        ASSERT_NEAR (mono.left[i], (in.left[i] + in.right[i]) / 2.0f, 1.0e-5f) << i;
        ASSERT_NEAR (mono.left[i], mono.right[i], 1.0e-5f) << i;
    }

    EffectNetwork full ("Width");
    settleAt (full, 5.0 / 7.0);
    auto unchanged = in;
    full.render (unchanged);

    for (size_t i = 0; i < in.left.size(); ++i)
    {
        ASSERT_NEAR (unchanged.left[i], in.left[i], 1.0e-6f) << i;
        ASSERT_NEAR (unchanged.right[i], in.right[i], 1.0e-6f) << i;
    }
}

TEST_F (Width, LevelChangesGlideOverTwentyMilliseconds)
{
    settleAt (n, 1.0);
    n.set ("Width", 0.0);

    const auto& sum = network().getSumGain().getRamp (0);
    EXPECT_EQ (sum.stepsToDo, 882);   // round (20 / (1000 / 44100))

    // A block that starts mid-glide: the glide goes on sample by sample into the next block.
    n.renderSilence (500);
    EXPECT_EQ (sum.stepsToDo, 382);
    EXPECT_GT (sum.current, 0.35519227f);
    EXPECT_LT (sum.current, 1.0f);

    // 882 steps added up in single precision end a hair off the target.
    n.renderSilence (512);
    EXPECT_EQ (sum.stepsToDo, 0);
    EXPECT_NEAR (sum.current, 1.0f, 2.0e-5f);
}

TEST_F (Width, AResetStartsBothLevelsWhereWidthPutsThem)
{
    // L 0.8, R 0.2 at full width: from the first sample after a reset the sum is at 0.35519
    // and the difference at unity; neither fades in from silence nor glides down from the
    // input (up to 9 dB louder for a mono signal).
    for (const double width : { 1.0, 0.0, 0.5 })
    {
        SCOPED_TRACE (width);
        EffectNetwork e ("Width");
        e.set ("Width", width);
        e.prepare (44100.0, 512);

        auto& net = e.get<WidthNetwork>();
        const auto gm = (float) net.getSumGain().getGainFactor(), gs = (float) net.getDifferenceGain().getGainFactor();

        StereoBuffer b (1024, 0.8f, 0.2f);
        e.render (b);

        for (const int i : { 0, 441, 1000 })
        {
            EXPECT_NEAR (b.left[(size_t) i], (gm * 1.0f + gs * 0.6f) / 2.0f, 1.0e-6f) << i;
            EXPECT_NEAR (b.right[(size_t) i], (gm * 1.0f - gs * 0.6f) / 2.0f, 1.0e-6f) << i;
        }
    }
}

} // namespace project::network_tests
