// The parameters of the Wobble, Width, Tone, Saturation and Reverb networks as their opaque
// node shows them, and the state each network starts in.

#include "EffectNetworkFixture.h"

namespace project::network_tests
{

TEST (EffectNetworkParameters, RangesAndDefaultsComeFromEachNetworksDescriptors)
{
    struct Row { const char* network; int index; const char* name; float min, max, def, skew, step; };

    const Row rows[] =
    {
        { "Wobble", 0, "ShiftAmount", 0.0f, 1.0f, 0.4859168827533722f, 1.0f, 0.0f },
        { "Wobble", 1, "FadeTime", 0.0f, 1000.0f, 36.6f, 0.2313782125711441f, 0.1f },
        { "Wobble", 2, "Wobble", 0.0f, 20.0f, 0.7f, 1.0f, 0.01f },
        { "Width", 0, "Width", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
        { "Tone", 0, "Mix", 0.0f, 1.0f, 0.516f, 1.0f, 0.0f },
        { "Tone", 1, "Freq", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f },
        { "Saturation", 0, "Saturation", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f },
        { "Reverb", 0, "Mix", 0.0f, 1.0f, 0.5f, 1.0f, 0.0f },
        { "Reverb", 1, "Damping", 0.0f, 1.0f, 0.36f, 1.0f, 0.0f },
        { "Reverb", 2, "Width", 0.0f, 1.0f, 0.5f, 1.0f, 0.0f },
        { "Reverb", 3, "Size", 0.0f, 1.0f, 0.948f, 1.0f, 0.0f },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (juce::String (r.network) + " " + r.name);
        EffectNetwork n (r.network);
        const auto& list = n.node.getParameterList();
        ASSERT_LT (r.index, list.size());

        const auto& d = list[r.index].descriptor;
        EXPECT_EQ (d.index, r.index);
        EXPECT_EQ (d.getId(), r.name);
        EXPECT_EQ (d.min, r.min);
        EXPECT_EQ (d.max, r.max);
        EXPECT_EQ (d.defaultValue, r.def);
        EXPECT_EQ (d.skew, r.skew);
        EXPECT_EQ (d.step, r.step);
        EXPECT_EQ (d.textConverterMode, 0);
        EXPECT_TRUE (list[r.index].valueNames.isEmpty());
    }
}

TEST (EffectNetworkParameters, EachNetworkHasItsParametersItsTailFlagAndTwoChannels)
{
    struct Row { const char* network; int numParameters; bool tail; };

    const Row rows[] =
    {
        { "Wobble", 3, true }, { "Width", 1, false }, { "Tone", 2, false },
        { "Saturation", 1, true }, { "Reverb", 4, true },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.network);
        EffectNetwork n (r.network);
        EXPECT_EQ (n.node.getNumParameters(), r.numParameters);
        EXPECT_EQ (n.node.hasTail, r.tail);
        EXPECT_EQ (n.node.numChannels, 2);
        EXPECT_TRUE (n.node.hasPolyphonicVersion);
        EXPECT_EQ (n.node.modulationProperties.numSlots, 0);
    }
}

// A network starts in the state its parameter defaults describe: setting every default again
// changes nothing that it renders, beyond the rounding of the defaults to single precision
// (which moves the Wobble's delay, itself a single-precision number of samples near 1,200,
// by a step of 1/8,192 sample now and then).
TEST (EffectNetworkParameters, ANewNetworkSoundsAsItsDefaultsSay)
{
    for (const char* id : { "Wobble", "Width", "Tone", "Saturation", "Reverb" })
    {
        SCOPED_TRACE (id);
        EffectNetwork fresh (id), reapplied (id);

        for (const auto& p : reapplied.node.getParameterList())
            reapplied.node.setParameter (p.descriptor.index, p.descriptor.defaultValue);

        fresh.prepare (48000.0, 256);
        reapplied.prepare (48000.0, 256);

        StereoBuffer a (48000), b (48000);
        a.fillNoise (7);
        b.fillNoise (7);
        fresh.render (a);
        reapplied.render (b);

        for (int i = 0; i < a.size(); ++i)
        {
            ASSERT_NEAR (a.left[(size_t) i], b.left[(size_t) i], 1.0e-3f) << i;
            ASSERT_NEAR (a.right[(size_t) i], b.right[(size_t) i], 1.0e-3f) << i;
        }
    }
}

// Host rates from 22,050 Hz up, any block size, and every parameter at either end of its
// range: nothing that comes out is infinite or not a number.
TEST (EffectNetworkParameters, EveryNetworkStaysFiniteAtLowAndHighRates)
{
    for (const auto& id : Factory::getNetworkIds())
    {
        for (const double rate : { 22050.0, 44100.0, 192000.0 })
        {
            for (const int blockSize : { 1, 441, 4096 })
            {
                for (const bool top : { false, true })
                {
                    SCOPED_TRACE (id + " at " + juce::String (rate) + " Hz, block " + juce::String (blockSize)
                                  + (top ? ", maxima" : ", minima"));
                    EffectNetwork n (id);

                    for (const auto& p : n.node.getParameterList())
                        n.node.setParameter (p.descriptor.index, top ? p.descriptor.max : p.descriptor.min);

                    n.prepare (rate, blockSize);

                    StereoBuffer b ((int) (rate / 4));
                    b.fillNoise (3, 1.0f);
                    b.left[10] = 8.0f;
                    n.render (b);
                    EXPECT_TRUE (b.isFinite());
                }
            }
        }
    }
}

} // namespace project::network_tests
