// The Wobble network: the delay around 25 ms that its LFO swings, the depth and its glide,
// the fade-in after a reset, and note-ons.

#include "EffectNetworkFixture.h"
#include "update/events/KobuEvent.h"
#include "networks/compiled/WobbleNetwork.h"

namespace project::network_tests
{

using WobbleNetwork = Wobble_impl::instance<1>;

class Wobble : public ::testing::Test
{
protected:
    static WobbleNetwork& network (EffectNetwork& e)    { return e.get<WobbleNetwork>(); }

    /** The delay the depth mixer asks for, in milliseconds. */
    static double delayMs (EffectNetwork& e)            { return network (e).getDepthMixer().getLogic (0).getValue() * 50.0; }

    static float multiplier (EffectNetwork& e)          { return network (e).getMultiplier().getValue (0); }

    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 64;

    EffectNetwork n { "Wobble" };
};

TEST_F (Wobble, ANewNetworkHasItsSettings)
{
    auto& net = network (n);
    EXPECT_EQ (net.getDepthMixer().getLogic (0).gamma, 1.39119);
    EXPECT_NEAR (net.getOscillator().getState (0).phaseOffset, 0.64334 * 2048.0, 1.0e-9);
    EXPECT_EQ (net.getOscillator().getState (0).gain, 0.392f);
    EXPECT_EQ (net.getOscillator().getState (0).gate, 1);
    EXPECT_DOUBLE_EQ (net.getOscillator().getFrequency(), 0.7);
    EXPECT_NEAR (net.getInputGain().getGainFactor(), 2.2387211, 1.0e-7);
    EXPECT_EQ (net.getInputGain().getResetFactor(), 0.0);
    EXPECT_FLOAT_EQ (net.getFollowerOutput().getObject().getState (0).attack, 36.6f);
    EXPECT_FLOAT_EQ (net.getFollowerOutput().getObject().getState (0).release, 36.6f);
    EXPECT_TRUE (net.getFollowerOutput().getObject().isProcessingSignal());
    EXPECT_DOUBLE_EQ (delayMs (n), 25.0);

    n.prepare (rate, blockSize);
    EXPECT_EQ (net.getDelay().getObject (0).getMaximumDelayInSamples(), 9599);   // 199.987 ms
}

// With "ShiftAmount" 0.5 the depth is 0: the signal comes out 25 ms late, raised by 7 dB and
// halved by the settled fade.
TEST_F (Wobble, AtHalfShiftTheDelayStaysAtTwentyFiveMilliseconds)
{
    n.set ("ShiftAmount", 0.5);
    n.set ("FadeTime", 0.0);
    n.prepare (rate, blockSize);

    StereoBuffer b (8192);
    b.left[2000] = 1.0f;
    b.right[2000] = -0.5f;
    n.render (b);

    // (The gain's glide, added up in single precision, ends a little off its target.)
    const auto level = 2.2387211f * 0.5f;

    for (size_t i = 0; i < b.left.size(); ++i)
    {
        ASSERT_NEAR (b.left[i], i == 3200 ? level : 0.0f, 1.0e-4f) << i;
        ASSERT_NEAR (b.right[i], i == 3200 ? -0.5f * level : 0.0f, 1.0e-4f) << i;
    }

    EXPECT_DOUBLE_EQ (delayMs (n), 25.0);
}

// "ShiftAmount" 0 swings the delay 25 ± 6.794 ms over an LFO cycle (0.392^1.39119 × 0.5 ×
// 50 ms); "ShiftAmount" 1 the same with the opposite sign.
TEST_F (Wobble, FullShiftSwingsTheDelayBothWays)
{
    EffectNetwork inverted ("Wobble");
    n.set ("ShiftAmount", 0.0);
    inverted.set ("ShiftAmount", 1.0);
    n.prepare (rate, blockSize);
    inverted.prepare (rate, blockSize);

    const double swing = std::pow (0.392, 1.39119) * 0.5 * 50.0;
    double lowest = 100.0, highest = 0.0;

    for (int block = 0; block < (int) (1.5 * rate) / blockSize; ++block)
    {
        n.renderSilence (blockSize);
        inverted.renderSilence (blockSize);

        lowest = juce::jmin (lowest, delayMs (n));
        highest = juce::jmax (highest, delayMs (n));
        ASSERT_NEAR (delayMs (n) - 25.0, 25.0 - delayMs (inverted), 1.0e-9) << block;
    }

    EXPECT_NEAR (highest, 25.0 + swing, 0.01);
    EXPECT_NEAR (lowest, 25.0 - swing, 0.01);
    EXPECT_NEAR (swing, 6.794, 0.001);
}

TEST_F (Wobble, AShiftChangeReachesTheDelayOverASecond)
{
    n.set ("ShiftAmount", 0.5);
    n.prepare (rate, blockSize);
    n.renderSilence (blockSize);

    const auto& logic = network (n).getDepthMixer().getLogic (0);
    EXPECT_NEAR (logic.scale, 0.0, 1.0e-9);

    n.set ("ShiftAmount", 0.0);
    n.renderSilence (480);                  // 10 ms
    EXPECT_GT (logic.scale, 0.0);
    EXPECT_LT (logic.scale, 0.1);

    n.renderSilence ((int) rate);           // a second later
    EXPECT_GT (logic.scale, 0.99);
}

TEST_F (Wobble, AResetFadesTheOutputInFromSilence)
{
    n.prepare (rate, blockSize);

    StereoBuffer b ((int) rate / 10, 1.0f, 1.0f);
    n.render (b, 0, 1);
    EXPECT_LT (multiplier (n), 0.01f);

    // Nothing comes out before the 25 ms of the delay (a bit more with the default swing).
    n.render (b, 1, 1150);

    for (int i = 0; i < 1151; ++i)
        ASSERT_EQ (b.left[(size_t) i], 0.0f) << i;

    // The fade is within 1 % of 0.5 after "FadeTime" (36.6 ms: 1757 samples), not before.
    EXPECT_LT (multiplier (n), 0.49f);
    n.render (b, 1151, 1800 - 1151);
    EXPECT_NEAR (multiplier (n), 0.5f, 0.005f);
    EXPECT_LT (multiplier (n), 0.5f);

    // A reset starts the fade again.
    n.node.reset();
    n.renderSilence (1);
    EXPECT_LT (multiplier (n), 0.01f);
}

TEST_F (Wobble, NoFadeTimeReachesHalfInTheFirstFrame)
{
    n.set ("FadeTime", 0.0);
    n.prepare (rate, blockSize);

    vantra::span<2> frame { 1.0f, 1.0f };
    n.node.processFrame (frame);
    EXPECT_EQ (multiplier (n), 0.5f);
}

// An LFO above half the sample rate is silent: the delay rests at 25 ms whatever the depth.
TEST_F (Wobble, AnLfoAboveHalfTheRateLeavesTheDelayAtRest)
{
    n.set ("ShiftAmount", 0.0);
    n.set ("Wobble", 30000.0);
    n.prepare (rate, blockSize);

    for (int block = 0; block < 100; ++block)
    {
        n.renderSilence (blockSize);
        ASSERT_DOUBLE_EQ (delayMs (n), 25.0) << block;
    }

    n.set ("Wobble", 20.0);
    n.renderSilence (600);
    EXPECT_NE (delayMs (n), 25.0);
}

TEST_F (Wobble, ANoteOnTakesTheLfoToTheNotesPitchUntilWobbleIsSetAgain)
{
    n.prepare (rate, blockSize);

    kobu::KobuEvent noteOn (kobu::KobuEvent::Type::NoteOn, 1, 69, 100);
    n.node.handleKobuEvent (noteOn);
    EXPECT_DOUBLE_EQ (network (n).getOscillator().getFrequency(), 440.0);
    EXPECT_NEAR (network (n).getOscillator().getState (0).increment, 440.0 / rate * 2048.0, 1.0e-9);

    n.set ("Wobble", 3.0);
    EXPECT_DOUBLE_EQ (network (n).getOscillator().getFrequency(), 3.0);
}

} // namespace project::network_tests
