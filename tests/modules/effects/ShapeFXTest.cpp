// The whole-buffer wave shaper: the neutral path once its gain has settled, the level
// compensation, the dry delay of the oversampling, the bit reduction, the silenced wet path
// and the stored curve.

#include "EffectModuleTestHelpers.h"

#include "modules/effects/ShapeFX.h"

namespace kobu::test
{

class ShapeFXTest : public BuiltInEffectTest
{
protected:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    void SetUp() override
    {
        shape = create<ShapeFX> ("ShapeFX");
        set (ShapeFX::Autogain, 0.0f);
        set (ShapeFX::LimitInput, 0.0f);
        set (ShapeFX::BypassFilters, 1.0f);
        shape->prepareToPlay (sampleRate, blockSize);
    }

    void set (int index, float value)               { shape->setAttribute (index, value, dispatch::dontDispatch); }

    /** Renders a second of a sine and returns input and output of the last block. */
    std::pair<juce::AudioBuffer<float>, juce::AudioBuffer<float>> renderSecond (float amplitude = 0.5f)
    {
        auto signal = makeSine ((int) sampleRate, amplitude, 440.0, sampleRate, -0.5f);
        const auto input = signal;
        renderInBlocks (*shape, signal, blockSize);

        const int last = (int) sampleRate - blockSize;
        juce::AudioBuffer<float> in (2, blockSize), out (2, blockSize);

        for (int c = 0; c < 2; ++c)
        {
            in.copyFrom (c, 0, input, c, last, blockSize);
            out.copyFrom (c, 0, signal, c, last, blockSize);
        }

        return { in, out };
    }

    std::unique_ptr<ShapeFX> shape;
};

TEST_F (ShapeFXTest, LinearModeAtUnityPassesTheInputOnceTheGainHasSettled)
{
    // The gain smoother starts at 0: the first samples are quieter.
    auto first = makeSine (blockSize, 0.5f, 440.0, sampleRate);
    const auto firstInput = first;
    renderInBlocks (*shape, first, blockSize);
    EXPECT_LT (std::abs (first.getSample (0, 20)), 0.5f * std::abs (firstInput.getSample (0, 20)));

    const auto [in, out] = renderSecond();

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_NEAR (out.getSample (c, i), in.getSample (c, i), 1.0e-5f) << c << " " << i;
}

TEST_F (ShapeFXTest, AutogainCompensatesTheGainOfALinearCurve)
{
    set (ShapeFX::Autogain, 1.0f);
    set (ShapeFX::Gain, 12.0f);

    EXPECT_NEAR (shape->getAutogainFactor(), 1.0f / shape->getGainFactor(), 1.0e-5f);

    const auto [in, out] = renderSecond (0.2f);

    for (int i = 0; i < blockSize; i += 7)
        ASSERT_NEAR (out.getSample (0, i), in.getSample (0, i), 1.0e-4f) << i;

    set (ShapeFX::Autogain, 0.0f);
    EXPECT_EQ (shape->getAutogainFactor(), 1.0f);
}

TEST_F (ShapeFXTest, OversamplingDelaysTheDryPathByTheOversamplersLatency)
{
    juce::dsp::Oversampling<float> reference (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, false);
    reference.initProcessing ((size_t) blockSize);
    const int expected = (int) std::lround (reference.getLatencyInSamples());
    ASSERT_GT (expected, 0);

    set (ShapeFX::Oversampling, 4.0f);
    EXPECT_EQ (shape->getNumOversamplingStages(), 2);
    EXPECT_EQ (shape->getOversamplingLatency(), expected);

    // The dry signal alone: settle the dry line's crossfade, then an impulse.
    set (ShapeFX::Mix, 0.0f);
    shape->prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> silence (2, 4 * blockSize);
    silence.clear();
    renderInBlocks (*shape, silence, blockSize);

    auto b = makeImpulse (2, 2 * blockSize, 100);
    renderInBlocks (*shape, b, blockSize);
    EXPECT_EQ (firstSampleAbove (b, 0, 0.5f), 100 + expected);
    EXPECT_EQ (firstSampleAbove (b, 1, 0.5f), 100 + expected);

    // Factors are powers of two: 3 rounds to 4, 1 and below mean none.
    set (ShapeFX::Oversampling, 3.0f);
    EXPECT_EQ (shape->getNumOversamplingStages(), 2);
    set (ShapeFX::Oversampling, 0.0f);
    EXPECT_EQ (shape->getNumOversamplingStages(), 0);
    EXPECT_EQ (shape->getOversamplingLatency(), 0);
}

TEST_F (ShapeFXTest, SwitchingOversamplingOffAndOnAgainNeitherClicksNorReplaysOldAudio)
{
    // The dry signal alone, so that what the dry path's delay does is all that is heard.
    set (ShapeFX::Mix, 0.0f);
    set (ShapeFX::Oversampling, 4.0f);

    const int length = 16 * blockSize;
    const auto sine = makeSine (2 * length, 0.8f, 440.0, sampleRate);
    auto part = [&sine, length] (int index)
    {
        juce::AudioBuffer<float> b (2, length);

        for (int c = 0; c < 2; ++c)
            b.copyFrom (c, 0, sine, c, index * length, length);

        return b;
    };

    auto largestStep = [] (const juce::AudioBuffer<float>& b, float previous, int start)
    {
        float largest = 0.0f;

        for (int i = start; i < b.getNumSamples(); ++i)
        {
            largest = juce::jmax (largest, std::abs (b.getSample (0, i) - previous));
            previous = b.getSample (0, i);
        }

        return largest;
    };

    auto first = part (0);
    renderInBlocks (*shape, first, blockSize);
    const auto steadyStep = largestStep (first, first.getSample (0, length / 2), length / 2 + 1);
    ASSERT_GT (steadyStep, 0.01f);

    // Off while the sine runs on: the dry signal goes on without a jump.
    set (ShapeFX::Oversampling, 1.0f);
    auto second = part (1);
    renderInBlocks (*shape, second, blockSize);
    EXPECT_LT (largestStep (second, first.getSample (0, length - 1), 0), steadyStep * 1.1f)
        << "the dry signal jumps where the oversampling is switched off";

    // Silence for a while, then on again: what comes out is silence, not the end of the sine.
    juce::AudioBuffer<float> silence (2, length);
    silence.clear();
    renderInBlocks (*shape, silence, blockSize);

    set (ShapeFX::Oversampling, 8.0f);
    silence.clear();
    renderInBlocks (*shape, silence, blockSize);

    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (silence.getMagnitude (c, 0, length), 0.0f) << "channel " << c << " plays audio from before the silence";
}

TEST_F (ShapeFXTest, ReduceQuantisesTheCompensatedWetSignal)
{
    set (ShapeFX::Reduce, 8.0f);

    const auto [in, out] = renderSecond();

    // 2^(16 - 8) = 256 steps per unit, each value half a step below its step's top.
    for (int i = 0; i < blockSize; ++i)
    {
        const float steps = out.getSample (0, i) * 256.0f + 0.5f;
        ASSERT_NEAR (steps, std::round (steps), 1.0e-3f) << i;
        ASSERT_NEAR (out.getSample (0, i), in.getSample (0, i), 1.0f / 256.0f) << i;
    }
}

TEST_F (ShapeFXTest, ASilencedWetPathLeavesTheDryShare)
{
    struct Case
    {
        const char* name;
        bool autogain;
        float reduce;
    };

    // With Autogain the compensation of a silent curve is 0; the bit reduction must not
    // divide by it.
    for (const auto& c : { Case { "plain", false, 0.0f }, Case { "autogain", true, 0.0f }, Case { "autogain and reduce", true, 8.0f } })
    {
        SCOPED_TRACE (c.name);
        SetUp();
        set (ShapeFX::Gain, -120.0f);
        set (ShapeFX::Mix, 0.5f);
        set (ShapeFX::Autogain, c.autogain ? 1.0f : 0.0f);
        set (ShapeFX::Reduce, c.reduce);
        shape->prepareToPlay (sampleRate, blockSize);

        EXPECT_EQ (shape->getAttribute (ShapeFX::Gain), -100.0f);

        const auto [in, out] = renderSecond();
        EXPECT_TRUE (allFinite (out));

        for (int i = 0; i < blockSize; i += 3)
            ASSERT_NEAR (out.getSample (1, i), 0.5f * in.getSample (1, i), 1.0e-6f) << i;
    }
}

TEST_F (ShapeFXTest, AttributesKeepWhatTheEffectAccepts)
{
    set (ShapeFX::HighPass, 5.0f);
    set (ShapeFX::LowPass, -1.0f);
    EXPECT_EQ (shape->getAttribute (ShapeFX::HighPass), 20.0f);
    EXPECT_EQ (shape->getAttribute (ShapeFX::LowPass), 20.0f);

    set (ShapeFX::Mode, 6.9f);
    EXPECT_EQ (shape->getAttribute (ShapeFX::Mode), 6.0f);

    set (ShapeFX::Drive, 3.5f);
    EXPECT_EQ (shape->getAttribute (ShapeFX::Drive), 3.5f);
    EXPECT_EQ (shape->getAttribute (ShapeFX::numParameters), 0.0f);

    // A mode beyond the table renders with its nearest entry (33, linear) instead of reading
    // past the table.
    set (ShapeFX::Mode, 40.0f);
    EXPECT_EQ (shape->getAttribute (ShapeFX::Mode), 40.0f);

    const auto [in, out] = renderSecond();

    for (int i = 0; i < blockSize; i += 5)
        ASSERT_NEAR (out.getSample (0, i), in.getSample (0, i), 1.0e-5f);
}

TEST_F (ShapeFXTest, TheDrawnCurveIsStoredAndRestored)
{
    auto* curve = shape->getTable (0);
    ASSERT_NE (curve, nullptr);
    curve->addTablePoint (0.5f, 0.9f);

    // The picture of the curve follows the table.
    set (ShapeFX::Mode, 32.0f);
    float picture[ShapeFX::displayCurveSize];
    shape->getDisplayCurve (picture);
    EXPECT_NEAR (picture[384], shape->getShaperTable().get (32).getSingleValue (0.5f), 1.0e-6f);

    const auto state = shape->storeAsValueTree();
    EXPECT_EQ (state.getProperty ("Curve").toString(), curve->exportData());
    EXPECT_TRUE (state.getProperty ("Curve").toString().isNotEmpty());

    auto restored = create<ShapeFX> ("ShapeFX", "Restored");
    restored->restoreFromValueTree (state);
    EXPECT_EQ (restored->getTable (0)->exportData(), curve->exportData());
    EXPECT_EQ (restored->getAttribute (ShapeFX::Mode), 32.0f);

    auto withoutCurve = state.createCopy();
    withoutCurve.removeProperty ("Curve", nullptr);
    restored->restoreFromValueTree (withoutCurve);
    EXPECT_TRUE (restored->getTable (0)->exportData().isEmpty());
}

TEST_F (ShapeFXTest, OneChannelIsShapedAlone)
{
    set (ShapeFX::Mode, 4.0f);
    set (ShapeFX::Gain, 6.0f);

    // Settle the gain on a stereo block first.
    auto warmUp = makeSine ((int) sampleRate / 2, 0.5f, 440.0, sampleRate);
    renderInBlocks (*shape, warmUp, blockSize);

    auto mono = makeSine (blockSize, 0.5f, 440.0, sampleRate);
    mono.setSize (1, blockSize, true);
    const auto input = mono;
    shape->applyEffect (mono, 0, blockSize);

    const float g = shape->getGainFactor();

    for (int i = 0; i < blockSize; i += 11)
        ASSERT_NEAR (mono.getSample (0, i), std::sin (g * input.getSample (0, i)), 1.0e-4f) << i;
}

} // namespace kobu::test
