// The polyphonic wave shaper, voice by voice: the drive and its ramp, the level correction,
// the DC filter, oversampling (and the voices that have no oversampler), and its state.

#include "EffectModuleTestHelpers.h"

#include "modules/effects/PolyshapeFX.h"

#include <functional>

namespace kobu::test
{

// Plays sines and constants through single voices of the wave shaper and compares the output with
// formulas worked out in the tests. renderVoice() works in place, block by block, with the
// modulation of a span rendered before the voice. It can start the voice first or let it play on,
// which decides whether the drive jumps or ramps. The last test stores a module's state and
// restores it into a second module.
class PolyshapeFXTest : public BuiltInEffectTest
{
protected:
    static constexpr double sampleRate = 44100.0;
    static constexpr int blockSize = 256;

    // Two tests also call this for each of their cases. It replaces the module, so no attribute or
    // voice state carries over from the case before.
    void SetUp() override
    {
        poly = create<PolyshapeFX> ("PolyshapeFX");
        poly->prepareToPlay (sampleRate, blockSize);
    }

    void set (int index, float value)               { poly->setAttribute (index, value, dispatch::dontDispatch); }

    /** Renders the buffer as the voice, block by block, as a sound generator's chain does. */
    void renderVoice (int voiceIndex, juce::AudioBuffer<float>& b, bool startVoice = true)
    {
        if (startVoice)
            poly->startVoice (voiceIndex, KobuEvent (KobuEvent::Type::NoteOn, 1, 60, 100));

        for (int start = 0; start < b.getNumSamples(); start += blockSize)
        {
            const int n = juce::jmin (blockSize, b.getNumSamples() - start);
            poly->renderModulationSpan (0, n);
            float* channels[2] = { b.getWritePointer (0, start), b.getWritePointer (1, start) };
            juce::AudioBuffer<float> block (channels, 2, n);
            poly->renderVoice (voiceIndex, block, 0, n);
        }
    }

    std::unique_ptr<PolyshapeFX> poly;
};

TEST_F (PolyshapeFXTest, ModesShapeTheDrivenSignalAndCorrectItsLevel)
{
    struct Case
    {
        int mode;
        float driveDb;
        std::function<float (float)> expected;
    };

    // 6 dB as a factor: 10^(6/20) = 10^0.3, about 1.995.
    const float d6 = std::pow (10.0f, 0.3f);

    // Each result is divided by 1 + 0.03162 * drive: 1.03162 at 0 dB (factor 1), about 1.0631 at 6
    // dB. Mode 4 multiplies its input by the drive, mode 2 by the drive plus one, about 2.995 at 6
    // dB.
    const Case cases[] = {
        { 4, 0.0f, [] (float x) { return std::sin (x) / 1.03162f; } },
        { 1, 0.0f, [] (float x) { return 2.0f * x / 1.03162f; } },
        { 9, 0.0f, [] (float x) { return std::cos (x * 0.5f) * std::atan (2.0f * x) / 1.03162f; } },
        { 4, 6.0f, [d6] (float x) { return std::sin (d6 * x) / (1.0f + 0.03162f * d6); } },
        { 2, 6.0f, [d6] (float x) { return std::atan ((d6 + 1.0f) * x) / (1.0f + 0.03162f * d6); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.mode) + " at " + juce::String (c.driveDb) + " dB");
        SetUp();
        set (PolyshapeFX::Mode, (float) c.mode);
        set (PolyshapeFX::Drive, c.driveDb);

        auto b = makeSine (1024, 0.6f, 250.0, sampleRate, -0.75f);
        const auto input = b;
        renderVoice (0, b);

        // Each channel is checked against its own input, so the two need not carry the same
        // signal.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 1024; i += 9)
                ASSERT_NEAR (b.getSample (ch, i), c.expected (input.getSample (ch, i)), 1.0e-5f) << ch << " " << i;
    }
}

TEST_F (PolyshapeFXTest, ANewVoiceStartsAtTheCurrentDriveWithoutARamp)
{
    set (PolyshapeFX::Mode, 4.0f);
    set (PolyshapeFX::Drive, 12.0f);
    const float d = std::pow (10.0f, 0.6f);

    auto b = makeSine (blockSize, 0.3f, 250.0, sampleRate);
    // A zero input is shaped to zero at any drive, so the first sample is given a value that
    // reveals the drive.
    b.setSample (0, 0, 0.3f);
    const auto input = b;
    renderVoice (5, b);

    // 12 dB is a factor of about 3.98, so 0.3 becomes sin(1.194) / 1.126, about 0.826. A ramp up
    // from 0 dB would begin near 0.286.
    EXPECT_NEAR (b.getSample (0, 0), std::sin (d * 0.3f) / (1.0f + 0.03162f * d), 1.0e-5f);

    // A change while the voice plays ramps over 50 ms.
    set (PolyshapeFX::Drive, 0.0f);
    auto next = makeSine (blockSize, 0.3f, 250.0, sampleRate);
    next.setSample (0, 0, 0.3f);
    // The voice is not started again, as a new start would take the new drive at once and there
    // would be no ramp to see.
    renderVoice (5, next, false);
    // 50 ms are 2205 samples, far more than this block, so its first sample must still lie above
    // the 0 dB result of about 0.286.
    EXPECT_GT (next.getSample (0, 0), std::sin (0.3f) / 1.03162f + 0.01f);
}

TEST_F (PolyshapeFXTest, BiasAndTheAsymmetricCurveRunTheDCFilter)
{
    struct Case
    {
        int mode;
        float bias;
        bool filtered;
    };

    // Mode 33 is filtered even without a bias, and mode 1 because of its bias. Mode 32 without a
    // bias has neither reason and keeps its constant.
    for (const auto& c : { Case { 33, 0.1f, true }, Case { 33, 0.0f, true }, Case { 1, 0.2f, true }, Case { 32, 0.0f, false } })
    {
        SCOPED_TRACE (juce::String (c.mode) + " " + juce::String (c.bias));
        SetUp();
        set (PolyshapeFX::Mode, (float) c.mode);
        set (PolyshapeFX::Bias, c.bias);

        // A constant input: unfiltered, the shaped constant stays; filtered, it decays.
        juce::AudioBuffer<float> b ((int) 2, (int) sampleRate);
        fillBuffer (b, 0.4f);
        // Renders a whole second, so that the last sample is read long after the filter's decay.
        renderVoice (0, b);

        const float last = b.getSample (0, (int) sampleRate - 1);

        if (c.filtered)
            EXPECT_LT (std::abs (last), 1.0e-3f);
        else
            EXPECT_NEAR (last, poly->getShaperTable().get (32).getSingleValue (0.8f) / 1.03162f, 1.0e-5f);
    }
}

TEST_F (PolyshapeFXTest, VoicesWithoutAnOversamplerAreShapedWithoutOversampling)
{
    set (PolyshapeFX::Mode, 2.0f);
    set (PolyshapeFX::Oversampling, 1.0f);
    EXPECT_EQ (poly->getAttribute (PolyshapeFX::Oversampling), 1.0f);

    // Voices 0 to numOwn - 1 have an oversampler, so numOwn is the first index without one. The
    // two assertions make sure that both kinds of voice exist.
    const int numOwn = poly->getNumOversampledVoices();
    ASSERT_GT (numOwn, 0);
    ASSERT_LT (numOwn, PolyshapeFX::maxNumVoices);

    const auto input = makeSine (1024, 0.6f, 250.0, sampleRate);

    auto beyond = input;
    renderVoice (numOwn, beyond);

    auto own = input;
    renderVoice (0, own);

    // Without oversampling the shaper alone; with it, delayed by the oversampler.
    for (int i = 0; i < 1024; i += 13)
        ASSERT_NEAR (beyond.getSample (0, i), std::atan (2.0f * input.getSample (0, i)) / 1.03162f, 1.0e-5f) << i;

    EXPECT_TRUE (allFinite (own));
    // A clear difference at one sample is enough to show that voice 0 took the other path.
    EXPECT_GT (std::abs (own.getSample (0, 500) - beyond.getSample (0, 500)), 1.0e-3f);

    // Voice indexes above 255 are ignored.
    auto ignored = input;
    poly->applyEffect (300, ignored, 0, 64);
    EXPECT_EQ (ignored.getSample (0, 10), input.getSample (0, 10));
}

TEST_F (PolyshapeFXTest, StateKeepsTheAttributesButTheBiasAndBothCurves)
{
    set (PolyshapeFX::Drive, 6.0f);
    set (PolyshapeFX::Mode, 33.0f);
    set (PolyshapeFX::Oversampling, 1.0f);
    set (PolyshapeFX::Bias, 0.25f);
    // The two curves get different points, so that a restore which swapped them would fail below.
    poly->getTable (0)->addTablePoint (0.5f, 0.8f);
    poly->getTable (1)->addTablePoint (0.25f, 0.1f);

    const auto state = poly->storeAsValueTree();
    EXPECT_TRUE (state.getProperty ("Curve").toString().isNotEmpty());
    EXPECT_TRUE (state.getProperty ("AsymetricalCurve").toString().isNotEmpty());
    EXPECT_FALSE (state.hasProperty ("Bias"));

    auto restored = create<PolyshapeFX> ("PolyshapeFX", "Restored");
    restored->restoreFromValueTree (state);

    for (int i : { PolyshapeFX::Drive, PolyshapeFX::Mode, PolyshapeFX::Oversampling })
        EXPECT_NEAR (restored->getAttribute (i), poly->getAttribute (i), 1.0e-4f) << poly->getAttributeId (i).toString();

    EXPECT_EQ (restored->getAttribute (PolyshapeFX::Bias), 0.0f) << "a restored module has no bias";

    // A state with a bias (as stored before) leaves the bias where it is.
    auto withBias = state.createCopy();
    withBias.setProperty ("Bias", 0.5, nullptr);
    restored->restoreFromValueTree (withBias);
    EXPECT_EQ (restored->getAttribute (PolyshapeFX::Bias), 0.0f);

    // Compared after the second restore, so both restores must have left the curves intact.
    EXPECT_EQ (restored->getTable (0)->exportData(), poly->getTable (0)->exportData());
    EXPECT_EQ (restored->getTable (1)->exportData(), poly->getTable (1)->exportData());

    // One decibel is the default of Drive, though a new module starts at 0 dB.
    auto fresh = create<PolyshapeFX> ("PolyshapeFX", "Fresh");
    EXPECT_EQ (fresh->getDefaultValue (PolyshapeFX::Drive), 1.0f);
    EXPECT_EQ (fresh->getAttribute (PolyshapeFX::Drive), 0.0f);
    // 0 dB is a factor of 10^0 = 1.
    EXPECT_EQ (fresh->getDriveFactor(), 1.0f);
}

} // namespace kobu::test
