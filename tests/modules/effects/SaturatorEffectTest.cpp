// The saturator's curve, its mix and gains, and the empty effect beside it.

#include "EffectModuleTestHelpers.h"

#include "modules/effects/EmptyFX.h"
#include "modules/effects/SaturatorEffect.h"

#include <functional>

namespace kobu::test
{

namespace saturatorCases
{
    // One row of the test: the four settings and the output they must give, as a function of a
    // single input sample. This works because the saturator is held to have no memory: sample i of
    // the output depends on sample i of the input alone.
    struct Case
    {
        const char* name;
        float saturation, wet, preDb, postDb;
        std::function<float (float)> expected;
    };

    /** The curve of the saturator with the factor s. */
    float curve (float x, float s)      { return (1.0f + s) * x / (1.0f + s * std::abs (x)); }
}

// Renders a sine with the settings of a row and compares the output with the row's formula. For
// "half" the curve's factor is 2, so x = 0.5 gives 3 * 0.5 / (1 + 2 * 0.5) = 0.75.
TEST_F (BuiltInEffectTest, SaturatorShapesWithItsAmountMixAndGains)
{
    using saturatorCases::curve;

    // The gains belong to the wet part: "dry only" sets both and still expects x. A pre gain of 6
    // dB is 10^(6/20) = 10^0.3, about 1.995, applied before the curve. At -120 dB the wet part is
    // gone and the dry share 1 - 0.75 = 0.25 remains.
    const saturatorCases::Case cases[] = {
        { "neutral", 0.0f, 1.0f, 0.0f, 0.0f, [] (float x) { return x; } },
        { "dry only", 0.9f, 0.0f, 12.0f, -6.0f, [] (float x) { return x; } },
        { "full saturation acts as 0.999", 1.0f, 1.0f, 0.0f, 0.0f, [] (float x) { return curve (x, 1998.0f); } },
        { "half", 0.5f, 1.0f, 0.0f, 0.0f, [] (float x) { return curve (x, 2.0f); } },
        { "half wet, pre gain", 0.5f, 0.5f, 6.0f, 0.0f,
          [] (float x) { return 0.5f * x + 0.5f * curve (std::pow (10.0f, 0.3f) * x, 2.0f); } },
        { "pre gain below -100 dB silences the wet part", 0.5f, 0.75f, -120.0f, 0.0f, [] (float x) { return 0.25f * x; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto sat = create<SaturatorEffect> ("Saturator");
        sat->prepareToPlay (44100.0, 256);
        sat->setAttribute (SaturatorEffect::Saturation, c.saturation, dispatch::dontDispatch);
        sat->setAttribute (SaturatorEffect::WetAmount, c.wet, dispatch::dontDispatch);
        sat->setAttribute (SaturatorEffect::PreGain, c.preDb, dispatch::dontDispatch);
        sat->setAttribute (SaturatorEffect::PostGain, c.postDb, dispatch::dontDispatch);

        // The peak of 1.2 takes the curve beyond 1 as well, where the factor 2 gives 3.6 / 3.4,
        // about 1.06.
        auto b = makeSine (256, 1.2f, 300.0, 44100.0, 0.5f);
        // Rendering overwrites b, so the input is copied first.
        const auto input = b;
        renderInBlocks (*sat, b, 256);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; i += 5)
                ASSERT_NEAR (b.getSample (ch, i), c.expected (input.getSample (ch, i)), 1.0e-5f) << ch << " " << i;
    }
}

TEST_F (BuiltInEffectTest, SaturatorGainsReadInDecibels)
{
    auto sat = create<SaturatorEffect> ("Saturator");

    // Below -100 dB the gain reads back as -100 and its factor is exactly 0, not a tiny remainder.
    sat->setAttribute (SaturatorEffect::PreGain, -120.0f, dispatch::dontDispatch);
    EXPECT_EQ (sat->getAttribute (SaturatorEffect::PreGain), -100.0f);
    EXPECT_EQ (sat->getPreGainFactor(), 0.0f);

    sat->setAttribute (SaturatorEffect::PostGain, 6.0f, dispatch::dontDispatch);
    EXPECT_NEAR (sat->getAttribute (SaturatorEffect::PostGain), 6.0f, 1.0e-4f);
    EXPECT_NEAR (sat->getPostGainFactor(), 1.9953f, 1.0e-4f);

    sat->setAttribute (SaturatorEffect::WetAmount, 0.3f, dispatch::dontDispatch);
    EXPECT_NEAR (sat->getDryAmount(), 0.7f, 1.0e-6f);

    EXPECT_EQ (SaturatorEffect::getSaturationFactor (1.0f), SaturatorEffect::getSaturationFactor (0.999f));
    // An amount of 1 counts as 0.999, which keeps the factor finite: 2 * 0.999 / (1 - 0.999) =
    // 1998. The tolerance is wide because the subtraction magnifies the float rounding of 0.999.
    EXPECT_NEAR (SaturatorEffect::getSaturationFactor (1.0f), 1998.0f, 0.1f);
    EXPECT_EQ (sat->getAttribute (SaturatorEffect::numParameters), 0.0f);
}

TEST_F (BuiltInEffectTest, EmptyEffectLeavesAnyBufferAndIgnoresTheSoftBypass)
{
    auto empty = create<EmptyFX> ("EmptyFX");
    empty->prepareToPlay (44100.0, 256);

    EXPECT_EQ (empty->getDescription(), "A simple effect that does nothing.");
    EXPECT_EQ (empty->getAttribute (0), 0.0f);
    EXPECT_EQ (empty->getNumAttributes(), 0);

    // Requested before rendering, so the comparison below also shows that the bypass leaves the
    // audio bit for bit as it was.
    empty->setBypassed (true, dispatch::dontDispatch);
    EXPECT_FALSE (empty->isFadingOut());
    EXPECT_EQ (empty->getSoftBypassState(), MasterEffectProcessor::Active);

    auto b = makeSine (256, 0.7f, 100.0, 44100.0);
    const auto input = b;
    renderInBlocks (*empty, b, 256);

    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (b.getSample (0, i), input.getSample (0, i));
}

} // namespace kobu::test
