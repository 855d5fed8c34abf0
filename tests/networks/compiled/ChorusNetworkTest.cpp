// The stereo chorus: its parameters, the dry default, which parameter moves the modulation
// rate, and frame processing against one-sample blocks.

#include "networks/compiled/ChorusNetwork.h"
#include "networks/compiled/StereoNetworkRig.h"

namespace project::network_tests::chorus_network
{

namespace
{
    /** A sine through a freshly prepared chorus with the parameters set. */
    std::vector<float> renderChorus (std::initializer_list<std::pair<const char*, double>> parameters, int blockSize = 512)
    {
        StereoNetworkRig rig ("Chorus");

        for (const auto& [name, value] : parameters)
            rig.set (name, value);

        // The network is prepared for 512 samples whatever blockSize is, so a caller should pass
        // no more than 512.
        rig.prepare (48000.0, 512);
        auto s = makeSine (440.0, 48000.0, 9600);
        rig.render (s, blockSize);
        // The finite check sits here so that it covers the render of every test that goes through
        // this helper; it looks at both channels, while only the left one is returned for
        // comparison.
        EXPECT_EQ (s.countNonFinite(), 0);
        return s.left;
    }

    // Returns the largest absolute difference between samples at the same index. The loop runs
    // over the length of a, so b must be at least as long; an empty a gives 0. A NaN would go
    // unnoticed, since std::max keeps d when the comparison is false, which is why renderChorus
    // checks for non-finite samples itself.
    double difference (const std::vector<float>& a, const std::vector<float>& b)
    {
        double d = 0.0;

        for (size_t i = 0; i < a.size(); ++i)
            d = std::max (d, (double) std::abs (a[i] - b[i]));

        return d;
    }
} // namespace

TEST (ChorusNetwork, ParametersAndFlags)
{
    StereoNetworkRig rig ("Chorus");
    ASSERT_TRUE (rig.loaded);

    expectParameters (rig.node, {
        { "Mix",      0.0f,  1.0f,   0.0f,        1.0f,     0.0f },
        { "Rate",     0.0f,  100.0f, 0.43537915f, 0.30103f, 0.0f },
        { "Depth",    0.0f,  1.0f,   0.276f,      1.0f,     0.0f },
        { "Feedback", -1.0f, 1.0f,   0.304f,      1.0f,     0.0f },
        { "RateTrue", 0.0f,  100.0f, 0.44557998f, 0.30103f, 0.0f },
    });

    EXPECT_EQ (rig.node.numChannels, 2);
    EXPECT_FALSE (rig.node.processesEvents);
    EXPECT_TRUE (rig.node.hasTail);
    EXPECT_FALSE (rig.node.hasPolyphonicVersion);
}

TEST (ChorusNetwork, TheDefaultMixIsDryOnly)
{
    // Must be the same sine as in renderChorus (frequency, rate and length), because the two are
    // compared sample by sample.
    const auto dry = makeSine (440.0, 48000.0, 9600).left;
    const auto out = renderChorus ({});
    EXPECT_LT (difference (out, dry), 1.0e-6);

    // Raised, the chorus is heard.
    EXPECT_GT (difference (renderChorus ({ { "Mix", 0.5 } }), dry), 0.01);
}

TEST (ChorusNetwork, RateTrueSetsTheModulationRateAndRateDoesNothing)
{
    // Mix is raised because at its default of 0 the output is dry, and no change to the modulation
    // could show.
    const auto reference = renderChorus ({ { "Mix", 0.5 }, { "Depth", 1.0 } });

    EXPECT_EQ (renderChorus ({ { "Mix", 0.5 }, { "Depth", 1.0 }, { "Rate", 80.0 } }), reference);
    EXPECT_GT (difference (renderChorus ({ { "Mix", 0.5 }, { "Depth", 1.0 }, { "RateTrue", 20.0 } }), reference), 1.0e-3);
}

TEST (ChorusNetwork, TheEndsOfTheFeedbackRangeStayFinite)
{
    for (const double feedback : { -1.0, 1.0 })
    {
        const auto out = renderChorus ({ { "Mix", 1.0 }, { "Feedback", feedback } });
        // The reference keeps Feedback at its default of 0.304, so this shows that either end of
        // the range really alters the sound.
        EXPECT_GT (difference (out, renderChorus ({ { "Mix", 1.0 } })), 1.0e-3) << feedback;
    }
}

TEST (ChorusNetwork, FramesMatchOneSampleBlocks)
{
    StereoNetworkRig frames ("Chorus");
    frames.set ("Mix", 0.5);
    frames.prepare (48000.0, 512);
    auto a = makeSine (440.0, 48000.0, 2000);
    frames.renderFrames (a);

    StereoNetworkRig blocks ("Chorus");
    blocks.set ("Mix", 0.5);
    blocks.prepare (48000.0, 512);
    auto b = makeSine (440.0, 48000.0, 2000);
    // Same preparation as the other rig; only the way the samples are handed over differs, so the
    // results must be equal bit for bit.
    blocks.render (b, 1);

    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
}

} // namespace project::network_tests::chorus_network
