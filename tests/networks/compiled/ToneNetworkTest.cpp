// The Tone network: the band levels of "Mix", its fixed settings, and what each band
// renders on its own.

#include "EffectNetworkFixture.h"
#include "networks/compiled/ToneNetwork.h"

namespace project::network_tests
{

using ToneNetwork = Tone_impl::instance<1>;
using ToneGraph = Tone_impl::graph<1>;

class Tone : public ::testing::Test
{
protected:
    ToneNetwork& network()                          { return n.get<ToneNetwork>(); }

    /** A filter node set up as one of the network's bands. */
    static void setUp (ToneGraph::Filter& f, int mode, double frequency, double q)
    {
        f.setMode (mode);
        f.setFrequency (frequency);
        f.setQ (q);
        f.setGain (0.0);
        f.setSmoothing (0.01);
        f.setEnabled (1.0);
        f.prepare ({ 48000.0, blockSize, 2 });
        f.reset();
    }

    /** Runs a node over a buffer in blocks of the network's size. */
    template <typename Node>
    static void run (Node& node, StereoBuffer& b)
    {
        for (int pos = 0; pos < b.size(); pos += blockSize)
        {
            auto d = b.data (pos, juce::jmin (blockSize, b.size() - pos));
            node.process (d);
        }
    }

    static constexpr int blockSize = 256;

    EffectNetwork n { "Tone" };
};

TEST_F (Tone, MixSetsTheLevelsOfBothBands)
{
    struct Row { double mix, bandA, bandB; };

    const Row rows[] =
    {
        { 0.0, 1.0, 0.0 },
        { 0.25, 0.551615, 0.074473 },
        { 0.5, 0.251189, 0.251189 },
        { 0.516, 0.236422, 0.266461 },
        { 1.0, 0.0, 1.0 },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.mix);
        n.set ("Mix", r.mix);
        EXPECT_NEAR (network().getBandAMixGain().getGainFactor(), r.bandA, 1.0e-6);
        EXPECT_NEAR (network().getBandBMixGain().getGainFactor(), r.bandB, 1.0e-6);
    }
}

TEST_F (Tone, ANewNetworkHasItsFixedSettings)
{
    auto& net = network();
    EXPECT_FLOAT_EQ (net.getFader().getValue(), 0.516f);
    EXPECT_NEAR (net.getBandAMixGain().getGainFactor(), 0.2364217, 1.0e-7);
    EXPECT_NEAR (net.getBandBMixGain().getGainFactor(), 0.26646149, 1.0e-7);
    EXPECT_EQ (net.getBandAGain().getGainFactor(), 1.0);
    EXPECT_NEAR (net.getBandBGain().getGainFactor(), 0.17782794, 1.0e-8);
    EXPECT_EQ (net.getOutputGain().getGainFactor(), 1.0);
    EXPECT_EQ (net.getBandAMultiplier().getValue (0), 2.0f);
    EXPECT_EQ (net.getOutputMultiplier().getValue (0), 5.0f);

    for (auto* g : { &net.getBandAGain(), &net.getBandAMixGain(), &net.getBandBGain(), &net.getBandBMixGain(), &net.getOutputGain() })
        EXPECT_EQ (g->getResetFactor(), 1.0);
}

TEST_F (Tone, TheSaturatorRaisesSmallSignalsAndKeepsUnity)
{
    struct Row { float x, expected; };
    const Row rows[] = { { 1.0f, 1.0f }, { -1.0f, -1.0f }, { 0.5f, 0.69315f }, { 0.0f, 0.0f }, { 1000.0f, 1.79291f } };

    Tone_impl::saturator<1> s;

    for (const auto& r : rows)
        EXPECT_NEAR (s.op (0, r.x), r.expected, 1.0e-4f) << r.x;

    EXPECT_NEAR (s.op (1, 1.0e-6f) / 1.0e-6f, 2.2589213f, 1.0e-4f);
}

// "Mix" 0: only band A, five times the doubled high-passed input.
TEST_F (Tone, MixZeroGivesTheHighBandAlone)
{
    n.set ("Mix", 0.0);
    n.prepare (48000.0, blockSize);

    ToneGraph::Filter highPass;
    setUp (highPass, 1, 1000.0, 1.0);

    StereoBuffer in (8192);
    in.fillNoise (21);
    auto out = in;
    auto expected = in;
    n.render (out);
    run (highPass, expected);

    for (size_t i = 0; i < in.left.size(); ++i)
    {
        ASSERT_NEAR (out.left[i], 10.0f * expected.left[i], 1.0e-5f) << i;
        ASSERT_NEAR (out.right[i], 10.0f * expected.right[i], 1.0e-5f) << i;
    }
}

// "Mix" 1: only band B, the saturated and low-passed input, 15 dB down and five times up.
TEST_F (Tone, MixOneGivesTheSaturatedLowBandAlone)
{
    n.set ("Mix", 1.0);
    n.prepare (48000.0, blockSize);

    ToneGraph::Shaper shaper;
    shaper.prepare ({ 48000.0, blockSize, 2 });
    shaper.reset();
    ToneGraph::Filter lowPass;
    setUp (lowPass, 0, 244.361, 0.370711);

    StereoBuffer in (8192);
    in.fillNoise (22, 1.0f);
    auto out = in;
    auto expected = in;
    n.render (out);
    run (shaper, expected);
    run (lowPass, expected);

    // From the first sample after the reset: the band levels and the filters start on their
    // settings, band A's level at 0.
    const auto bandLevel = (float) std::pow (10.0, -15.0 / 20.0);

    for (size_t i = 0; i < in.left.size(); ++i)
    {
        ASSERT_NEAR (out.left[i], 5.0f * bandLevel * expected.left[i], 3.0e-4f) << i;
        ASSERT_NEAR (out.right[i], 5.0f * bandLevel * expected.right[i], 3.0e-4f) << i;
    }
}

TEST_F (Tone, AResetStartsEveryGainAtItsLevel)
{
    // From unity (their "ResetValue") the gains would glide down, the output up to 17 dB
    // louder than set over the first 20 ms: every reset starts them where they are.
    for (double mix : { 0.516, 0.0, 1.0 })
    {
        SCOPED_TRACE (mix);
        n.set ("Mix", mix);
        n.prepare (48000.0, blockSize);
        n.node.reset();

        auto& net = network();

        for (auto* g : { &net.getBandAGain(), &net.getBandAMixGain(), &net.getBandBGain(), &net.getBandBMixGain(), &net.getOutputGain() })
        {
            EXPECT_EQ (g->getRamp (0).current, (float) g->getGainFactor());
            EXPECT_EQ (g->getRamp (0).target, (float) g->getGainFactor());
        }
    }
}

TEST_F (Tone, FreqChangesNothing)
{
    EffectNetwork other ("Tone");
    other.set ("Freq", 1.0);
    n.set ("Freq", 0.3);

    n.prepare (48000.0, blockSize);
    other.prepare (48000.0, blockSize);

    StereoBuffer a (4096), b (4096);
    a.fillNoise (9);
    b.fillNoise (9);
    n.render (a);
    other.render (b);

    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
}

} // namespace project::network_tests
