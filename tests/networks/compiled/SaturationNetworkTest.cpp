// The Saturation network: its curve at each amount, the one-second glide of the drive and
// the amounts outside the range.

#include "EffectNetworkFixture.h"
#include "networks/compiled/SaturationNetwork.h"

namespace project::network_tests
{

using SaturationNetwork = Saturation_impl::instance<1>;

class Saturation : public ::testing::Test
{
protected:
    /** One frame through the network. */
    static float shape (EffectNetwork& n, float x)
    {
        vantra::span<2> frame { x, -x };
        n.node.processFrame (frame);
        EXPECT_EQ (frame[1], -frame[0]);   // odd, and both channels alike
        return frame[0];
    }

    EffectNetwork n { "Saturation" };
};

TEST_F (Saturation, TheCurveFollowsTheAmount)
{
    struct Row { double amount; float x, expected; };

    const Row rows[] =
    {
        { 0.0, 0.5f, 0.5f },            // the identity
        { 0.0, -3.0f, -3.0f },
        { 0.5, 0.5f, 0.75f },           // k = 2: 3 x / (1 + 2 |x|)
        { 0.5, 0.25f, 0.5f },
        { 1.0, 0.5f, 0.9995003f },      // capped at 0.999: k = 1998
        { 5.0, 0.5f, 0.9995003f },
        { 0.999, 0.5f, 0.9995003f },
        { -0.5, 0.5f, 0.5f },           // below the range: no drive
        { -3.0, 0.3f, 0.3f },
        { std::nan (""), 0.5f, 0.5f },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (juce::String (r.amount) + " at " + juce::String (r.x));
        n.node.setParameter (0, r.amount);   // not prepared: the drive applies at once
        EXPECT_NEAR (shape (n, r.x), r.expected, 2.0e-6f);
    }
}

TEST_F (Saturation, PlusAndMinusOneAreKeptAtEveryAmount)
{
    for (const double amount : { 0.0, 0.1, 0.5, 0.9, 1.0 })
    {
        SCOPED_TRACE (amount);
        n.node.setParameter (0, amount);
        EXPECT_FLOAT_EQ (shape (n, 1.0f), 1.0f);
        EXPECT_FLOAT_EQ (shape (n, -1.0f), -1.0f);
    }
}

TEST_F (Saturation, ANewAmountGlidesOverOneSecondAndAResetEndsTheGlide)
{
    n.prepare (48000.0, 512);
    n.set ("Saturation", 0.5);

    const auto& drive = n.get<SaturationNetwork>().getShaper().getExpression().getDrive (0);
    EXPECT_EQ (drive.current, 0.0f);
    EXPECT_EQ (drive.stepsToDo, 48000);

    // The first sample still uses the old drive; halfway the drive is halfway.
    StereoBuffer b (24000, 0.5f, 0.5f);
    n.render (b);
    EXPECT_FLOAT_EQ (b.left[0], 0.5f);
    EXPECT_NEAR (drive.current, 1.0f, 1.0e-3f);
    EXPECT_EQ (n.get<SaturationNetwork>().getShaper().getExpression().getDrive (1).current, drive.current);

    // 48,000 steps added up in single precision end near, not at, the target.
    n.renderSilence (24000);
    EXPECT_NEAR (drive.current, 2.0f, 5.0e-3f);
    EXPECT_EQ (drive.stepsToDo, 0);

    // A reset in the middle of a glide jumps to its end.
    n.set ("Saturation", 0.0);
    n.renderSilence (100);
    EXPECT_GT (drive.current, 1.9f);
    n.node.reset();
    EXPECT_EQ (drive.current, 0.0f);
    EXPECT_FLOAT_EQ (shape (n, 0.5f), 0.5f);
}

TEST_F (Saturation, ARateOfZeroLetsEveryAmountApplyAtOnce)
{
    n.prepare (0.0, 64);
    n.set ("Saturation", 0.5);
    EXPECT_FLOAT_EQ (shape (n, 0.5f), 0.75f);
}

} // namespace project::network_tests
