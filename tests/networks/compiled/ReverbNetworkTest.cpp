// The Reverb network: the equal-power dry and wet levels of "Mix", the reverb settings its
// parameters reach, and what it renders at either end of "Mix".

#include "EffectNetworkFixture.h"
#include "networks/compiled/ReverbNetwork.h"

namespace project::network_tests
{

using ReverbNetwork = Reverb_impl::instance<1>;

class Reverb : public ::testing::Test
{
protected:
    ReverbNetwork& network()                        { return n.get<ReverbNetwork>(); }

    EffectNetwork n { "Reverb" };
};

TEST_F (Reverb, MixSetsTheDryAndWetLevels)
{
    struct Row { double mix, dry, wet, tolerance; };

    const Row rows[] =
    {
        { 0.0, 1.0, 0.0, 0.0 },
        { 0.25, 0.7398, 0.2512, 1.0e-4 },
        { 0.5, 0.49024785895523865, 0.49024785895523865, 1.0e-15 },
        { 0.75, 0.2512, 0.7398, 1.0e-4 },
        { 1.0, 0.0, 1.0, 0.0 },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.mix);
        n.set ("Mix", r.mix);
        EXPECT_NEAR (network().getDryGain().getGainFactor(), r.dry, r.tolerance);
        EXPECT_NEAR (network().getWetGain().getGainFactor(), r.wet, r.tolerance);
    }
}

TEST_F (Reverb, ANewNetworkHasItsSettings)
{
    auto& net = network();
    EXPECT_NEAR (net.getDryGain().getGainFactor(), 0.49024785895523865, 1.0e-15);
    EXPECT_NEAR (net.getWetGain().getGainFactor(), 0.49024785895523865, 1.0e-15);
    EXPECT_EQ (net.getDryGain().getResetFactor(), 1.0);
    EXPECT_EQ (net.getWetGain().getResetFactor(), 1.0);
    EXPECT_EQ (net.getFader().getValue(), 0.5f);

    const auto& s = net.getReverb().getSettings();
    EXPECT_FLOAT_EQ (s.damping, 0.36f);
    EXPECT_FLOAT_EQ (s.width, 0.5f);
    EXPECT_FLOAT_EQ (s.roomSize, 0.948f);
    EXPECT_EQ (s.dryLevel, 0.0f);
}

TEST_F (Reverb, DampingWidthAndSizeReachTheirOwnSettingsClamped)
{
    struct Row { const char* name; double value; float damping, width, size; };

    const Row rows[] =
    {
        { "Damping", 0.7, 0.7f, 0.5f, 0.948f },
        { "Width", 0.2, 0.36f, 0.2f, 0.948f },
        { "Size", 0.1, 0.36f, 0.5f, 0.1f },
        { "Damping", -0.5, 0.0f, 0.5f, 0.948f },
        { "Width", 1.5, 0.36f, 1.0f, 0.948f },
        { "Size", 1.5, 0.36f, 0.5f, 1.0f },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (juce::String (r.name) + " " + juce::String (r.value));
        EffectNetwork fresh ("Reverb");
        fresh.set (r.name, r.value);

        const auto& s = fresh.get<ReverbNetwork>().getReverb().getSettings();
        EXPECT_FLOAT_EQ (s.damping, r.damping);
        EXPECT_FLOAT_EQ (s.width, r.width);
        EXPECT_FLOAT_EQ (s.roomSize, r.size);
    }
}

TEST_F (Reverb, MixZeroPassesTheInputFromTheFirstSample)
{
    n.set ("Mix", 0.0);
    n.prepare (48000.0, 512);

    StereoBuffer in (4096);
    in.fillNoise (11);
    auto out = in;
    n.render (out);

    // From the first sample after the reset: the levels start where "Mix" puts them.
    for (size_t i = 0; i < in.left.size(); ++i)
    {
        ASSERT_EQ (out.left[i], in.left[i]) << i;
        ASSERT_EQ (out.right[i], in.right[i]) << i;
    }
}

// With "Mix" 1 only the reverb is heard: the network renders what a reverb node with the
// network's damping, width and size renders on its own.
TEST_F (Reverb, MixOneGivesTheReverberatedSignalAlone)
{
    n.set ("Mix", 1.0);
    n.set ("Width", 0.2);
    n.prepare (44100.0, 256);

    vantra::fx::reverb alone;
    alone.setDamping (0.36);
    alone.setWidth (0.2);
    alone.setSize (0.948);
    alone.prepare ({ 44100.0, 256, 2 });
    alone.reset();

    StereoBuffer in (8192);
    in.fillNoise (5);
    in.left[0] = 1.0f;

    auto out = in;
    n.render (out);

    auto expected = in;

    for (int pos = 0; pos < expected.size(); pos += 256)
    {
        auto d = expected.data (pos, 256);
        alone.process (d);
    }

    // From the first sample: the reset starts the dry level at 0, where "Mix" puts it.
    float energy = 0.0f;

    for (int i = 0; i < in.size(); ++i)
    {
        ASSERT_NEAR (out.left[(size_t) i], expected.left[(size_t) i], 5.0e-5f) << i;
        ASSERT_NEAR (out.right[(size_t) i], expected.right[(size_t) i], 5.0e-5f) << i;
        energy += std::abs (out.left[(size_t) i] - in.left[(size_t) i]);
    }

    EXPECT_GT (energy, 100.0f);   // and it is not the dry signal
}

TEST_F (Reverb, AMixChangeGlidesOverTwentyMilliseconds)
{
    n.prepare (48000.0, 64);
    n.renderSilence (2048);

    n.set ("Mix", 0.0);
    const auto& dry = network().getDryGain().getRamp (0);
    EXPECT_EQ (dry.stepsToDo, 960);

    n.renderSilence (480);
    EXPECT_NEAR (dry.current, (0.49024785895523865 + 1.0) / 2.0, 1.0e-4);

    n.renderSilence (512);
    EXPECT_NEAR (dry.current, 1.0f, 1.0e-4f);
}

TEST_F (Reverb, AResetStartsBothLevelsAtTheirValues)
{
    // Gliding down from unity would start every prepared network with a burst of twice its
    // level (and 35 dB more where "Mix" is 1): every reset starts the levels where "Mix" puts
    // them.
    for (double mix : { 0.5, 0.0, 1.0 })
    {
        SCOPED_TRACE (mix);
        n.set ("Mix", mix);
        n.prepare (48000.0, 64);
        n.node.reset();

        for (auto* g : { &network().getDryGain(), &network().getWetGain() })
        {
            EXPECT_EQ (g->getRamp (0).current, (float) g->getGainFactor());
            EXPECT_EQ (g->getRamp (0).target, (float) g->getGainFactor());
        }
    }
}

} // namespace project::network_tests
