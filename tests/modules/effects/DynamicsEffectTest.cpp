#include "EffectModuleTestHelpers.h"

#include "modules/effects/DynamicsEffect.h"
#include "support/AllocationCounter.h"

namespace kobu::test
{

/** A dynamics effect and a block-wise renderer of test signals. */
class DynamicsEffectTest : public BuiltInEffectTest
{
protected:
    static constexpr int blockSize = 256;

    void SetUp() override
    {
        dynamics = create<DynamicsEffect> ("Dynamics", "Dynamics1");
        prepare (44100.0);
    }

    void prepare (double rate)
    {
        sampleRate = rate;
        dynamics->prepareToPlay (rate, blockSize);
    }

    void set (int index, float value)
    {
        dynamics->setAttribute (index, value, dispatch::dontDispatch);
    }

    /** Renders a signal block by block (input L = R = signal) and returns the left output. */
    std::vector<float> render (const std::vector<float>& signal)
    {
        std::vector<float> out (signal.size());
        juce::AudioBuffer<float> b (2, blockSize);

        for (size_t start = 0; start < signal.size(); start += blockSize)
        {
            const int n = (int) std::min ((size_t) blockSize, signal.size() - start);
            juce::AudioBuffer<float> view (b.getArrayOfWritePointers(), 2, n);

            for (int i = 0; i < n; ++i)
            {
                view.setSample (0, i, signal[start + (size_t) i]);
                view.setSample (1, i, signal[start + (size_t) i]);
            }

            dynamics->applyEffect (view, 0, n);

            for (int i = 0; i < n; ++i)
                out[start + (size_t) i] = view.getSample (0, i);
        }

        return out;
    }

    /** A square wave of constant magnitude (the level of a steady signal in every sample). */
    std::vector<float> square (float decibels, double seconds) const
    {
        const float a = std::pow (10.0f, decibels / 20.0f);
        std::vector<float> s ((size_t) (seconds * sampleRate));

        for (size_t i = 0; i < s.size(); ++i)
            s[i] = (i / 50) % 2 == 0 ? a : -a;

        return s;
    }

    /** The gain that the effect applied to sample i (output over input). */
    static double gainAt (const std::vector<float>& in, const std::vector<float>& out, size_t i)
    {
        return (double) out[i] / (double) in[i];
    }

    std::unique_ptr<DynamicsEffect> dynamics;
    double sampleRate = 44100.0;
};

TEST_F (DynamicsEffectTest, AllStagesOffPassTheSignalAndKeepTheMeters)
{
    set (DynamicsEffect::GateEnabled, 1.0f);
    set (DynamicsEffect::GateThreshold, -20.0f);
    render (square (-6.0f, 0.05));
    const float meter = dynamics->getAttribute (DynamicsEffect::GateReduction);
    EXPECT_GT (meter, 0.9f);

    set (DynamicsEffect::GateEnabled, 0.0f);
    const auto in = square (-3.0f, 0.05);
    EXPECT_EQ (render (in), in);
    EXPECT_EQ (dynamics->getAttribute (DynamicsEffect::GateReduction), meter);
}

TEST_F (DynamicsEffectTest, CompressorReducesByTheRatioAboveItsThreshold)
{
    struct Case
    {
        float threshold, ratio, level;
    };

    const Case cases[] = {
        { -20.0f, 4.0f, 0.0f },
        { -10.0f, 2.0f, -4.0f },
        { -30.0f, 10.0f, -6.0f },
        { -6.0f, 4.0f, -12.0f },   // below the threshold: no reduction
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.threshold) + " dB, " + juce::String (c.ratio) + ":1, " + juce::String (c.level) + " dB");
        SetUp();
        set (DynamicsEffect::CompressorEnabled, 1.0f);
        set (DynamicsEffect::CompressorThreshold, c.threshold);
        set (DynamicsEffect::CompressorRatio, c.ratio);

        const auto in = square (c.level, 1.0);
        const auto out = render (in);

        const double expectedReduction = std::max (0.0, (1.0 - 1.0 / c.ratio) * (c.level - c.threshold));
        EXPECT_NEAR (-toDecibels (gainAt (in, out, in.size() - 1)), expectedReduction, 0.1);
        EXPECT_NEAR (dynamics->getAttribute (DynamicsEffect::CompressorReduction), std::pow (10.0, -expectedReduction / 20.0), 0.01);
    }
}

TEST_F (DynamicsEffectTest, CompressorMakeupRestoresTheThresholdsReduction)
{
    set (DynamicsEffect::CompressorEnabled, 1.0f);
    set (DynamicsEffect::CompressorThreshold, -20.0f);
    set (DynamicsEffect::CompressorRatio, 4.0f);
    set (DynamicsEffect::CompressorMakeup, 1.0f);

    EXPECT_NEAR (dynamics->getCompressorMakeupGain(), std::pow (10.0f, 15.0f / 20.0f), 1.0e-4f);
    EXPECT_EQ (dynamics->getAttribute (DynamicsEffect::CompressorRatio), 4.0f);

    const auto in = square (0.0f, 1.0);
    const auto out = render (in);
    EXPECT_NEAR (toDecibels (gainAt (in, out, in.size() - 1)), 0.0, 0.1);

    set (DynamicsEffect::CompressorMakeup, 0.0f);
    EXPECT_EQ (dynamics->getCompressorMakeupGain(), 1.0f);
}

TEST_F (DynamicsEffectTest, StagesFollowTheirAttackAndReleaseTimes)
{
    // The gate and the compressor cover 1 - 1/e of a step in their time; the compressor
    // moves in decibels.
    set (DynamicsEffect::GateEnabled, 1.0f);
    set (DynamicsEffect::GateThreshold, -20.0f);
    set (DynamicsEffect::GateAttack, 5.0f);
    set (DynamicsEffect::GateRelease, 50.0f);

    auto in = square (-10.0f, 0.5);
    const auto quiet = square (-40.0f, 0.5);
    in.insert (in.end(), quiet.begin(), quiet.end());
    const auto out = render (in);

    const auto attackIndex = (size_t) (0.005 * sampleRate) - 1;
    EXPECT_NEAR (gainAt (in, out, attackIndex), 1.0 - std::exp (-1.0), 0.01);

    const auto releaseIndex = (size_t) (0.5 * sampleRate) + (size_t) (0.05 * sampleRate) - 1;
    EXPECT_NEAR (gainAt (in, out, releaseIndex), std::exp (-1.0), 0.01);

    SetUp();
    set (DynamicsEffect::CompressorEnabled, 1.0f);
    set (DynamicsEffect::CompressorThreshold, -20.0f);
    set (DynamicsEffect::CompressorRatio, 4.0f);
    set (DynamicsEffect::CompressorAttack, 20.0f);

    const auto loud = square (0.0f, 0.5);
    const auto compressed = render (loud);
    const auto index = (size_t) (0.02 * sampleRate) - 1;
    EXPECT_NEAR (-toDecibels (gainAt (loud, compressed, index)), 15.0 * (1.0 - std::exp (-1.0)), 0.1);
}

TEST_F (DynamicsEffectTest, GateOpensAboveItsThreshold)
{
    // At -100 dB any non-zero input opens the gate.
    set (DynamicsEffect::GateEnabled, 1.0f);
    set (DynamicsEffect::GateThreshold, -100.0f);
    auto in = square (-80.0f, 0.2);
    auto out = render (in);
    EXPECT_NEAR (gainAt (in, out, in.size() - 1), 1.0, 1.0e-3);
    EXPECT_NEAR (dynamics->getAttribute (DynamicsEffect::GateReduction), 1.0f, 1.0e-3f);

    // Below a threshold of -20 dB it closes.
    set (DynamicsEffect::GateThreshold, -20.0f);
    in = square (-30.0f, 1.0);
    out = render (in);
    EXPECT_LT (gainAt (in, out, in.size() - 1), 1.0e-3);
}

TEST_F (DynamicsEffectTest, LimiterHoldsPeaksAtItsThresholdAfterItsLookAhead)
{
    set (DynamicsEffect::LimiterEnabled, 1.0f);
    set (DynamicsEffect::LimiterThreshold, -6.0f);
    EXPECT_EQ (dynamics->getLimiterLookAhead(), 44);

    // The first block crossfades the limiter in; afterwards peaks are held at the threshold.
    render (std::vector<float> (blockSize, 0.0f));

    std::vector<float> impulse (2048, 0.0f);
    impulse[100] = 1.0f;
    const auto delayed = render (impulse);
    const auto peak = std::max_element (delayed.begin(), delayed.end());
    EXPECT_EQ (std::distance (delayed.begin(), peak), 144);
    EXPECT_NEAR (*peak, std::pow (10.0f, -6.0f / 20.0f), 0.01f);

    const auto in = square (0.0f, 0.5);
    const auto out = render (in);
    EXPECT_NEAR (toDecibels (std::abs (out.back())), -6.0, 0.1);
    EXPECT_NEAR (dynamics->getAttribute (DynamicsEffect::LimiterReduction), 0.5f, 0.05f);

    set (DynamicsEffect::LimiterMakeup, 1.0f);
    EXPECT_NEAR (dynamics->getLimiterMakeupGain(), std::pow (10.0f, 6.0f / 20.0f), 1.0e-4f);
    EXPECT_NEAR (toDecibels (std::abs (render (in).back())), 0.0, 0.1);
}

TEST_F (DynamicsEffectTest, LimiterLookAheadFollowsAttackAndRate)
{
    struct Case
    {
        double rate;
        float attack;
        int lookAhead;
    };

    const Case cases[] = {
        { 44100.0, 0.0f, 0 },       // 0.02 ms rounds down
        { 44100.0, 1.0f, 44 },
        { 44100.0, 200.0f, 4095 },  // the ring's limit, not 8820
        { 48000.0, 1.0f, 48 },      // computed again for the prepared rate
        { 96000.0, 2.0f, 192 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, " + juce::String (c.attack) + " ms");
        SetUp();
        set (DynamicsEffect::LimiterAttack, c.attack);
        prepare (c.rate);
        EXPECT_EQ (dynamics->getLimiterLookAhead(), c.lookAhead);
    }
}

TEST_F (DynamicsEffectTest, SwitchingTheLimiterCrossfadesWithoutAClick)
{
    set (DynamicsEffect::LimiterThreshold, -12.0f);
    const auto in = square (0.0f, 0.1);
    render (in);

    // Switching on twice before the block must not lose the pending crossfade.
    set (DynamicsEffect::LimiterEnabled, 1.0f);
    set (DynamicsEffect::LimiterEnabled, 1.0f);

    std::vector<float> steady (blockSize * 4, 1.0f);
    const auto on = render (steady);

    // The first block fades from the dry signal to the limited one, which sets in after the
    // look-ahead (a step of a quarter of the threshold's level, at a fade weight of 44 / 256).
    // Switching at once would jump from 1 to 0.
    EXPECT_NEAR (on[0], 1.0f, 0.01f);
    EXPECT_NEAR (on[blockSize - 1], std::pow (10.0f, -12.0f / 20.0f), 0.02f);

    for (size_t i = 1; i < on.size(); ++i)
        ASSERT_LT (std::abs (on[i] - on[i - 1]), 0.05f) << i;

    set (DynamicsEffect::LimiterEnabled, 0.0f);
    const auto off = render (steady);
    EXPECT_NEAR (off[0], on.back(), 0.02f);
    EXPECT_NEAR (off[blockSize - 1], 1.0f, 0.01f);

    for (size_t i = 1; i < off.size(); ++i)
        ASSERT_LT (std::abs (off[i] - off[i - 1]), 0.02f) << i;
}

TEST_F (DynamicsEffectTest, LimiterMakeupFadesInWithTheLimitedSignal)
{
    // The make-up gain belongs to the limited part of the fade: the block starts at the dry
    // level instead of jumping by the make-up gain.
    set (DynamicsEffect::LimiterThreshold, -12.0f);
    set (DynamicsEffect::LimiterMakeup, 1.0f);

    render (std::vector<float> (blockSize, 0.5f));
    set (DynamicsEffect::LimiterEnabled, 1.0f);
    const auto on = render (std::vector<float> (blockSize * 4, 0.5f));
    EXPECT_NEAR (on[0], 0.5f, 0.01f);
    EXPECT_NEAR (on.back(), 1.0f, 0.01f);

    // The largest step is where the limited signal arrives after its look-ahead (44 of 256
    // samples into the fade); the make-up gain on the whole block would jump by 1.5 at once.
    for (size_t i = 1; i < on.size(); ++i)
        ASSERT_LT (std::abs (on[i] - on[i - 1]), 0.2f) << i;
}

TEST_F (DynamicsEffectTest, ProcessingAllocatesNothing)
{
    set (DynamicsEffect::GateEnabled, 1.0f);
    set (DynamicsEffect::CompressorEnabled, 1.0f);
    set (DynamicsEffect::CompressorMakeup, 1.0f);
    set (DynamicsEffect::LimiterEnabled, 1.0f);
    set (DynamicsEffect::LimiterMakeup, 1.0f);

    auto b = makeSine (blockSize, 0.9f, 440.0, sampleRate);

    ScopedAllocationCounter allocations;

    for (int i = 0; i < 4; ++i)
        dynamics->applyEffect (b, 0, blockSize);

    EXPECT_EQ (allocations.getCount(), 0);
}

TEST_F (DynamicsEffectTest, StoredStateHoldsTheSettingsButNotTheMeters)
{
    set (DynamicsEffect::GateEnabled, 1.0f);
    render (square (-6.0f, 0.05));

    const auto v = dynamics->storeAsValueTree();
    EXPECT_FALSE (v.hasProperty ("GateReduction"));
    EXPECT_TRUE (v.hasProperty ("LimiterMakeup"));

    // Missing properties restore 0, which the time clamps keep above zero.
    auto restored = create<DynamicsEffect> ("Dynamics");
    restored->restoreFromValueTree (juce::ValueTree ("Processor").setProperty ("Type", "Dynamics", nullptr));
    EXPECT_FLOAT_EQ (restored->getAttribute (DynamicsEffect::GateAttack), 0.01f);
    EXPECT_FLOAT_EQ (restored->getAttribute (DynamicsEffect::LimiterAttack), 0.02f);
    EXPECT_EQ (restored->getDefaultValue (DynamicsEffect::GateThreshold), -100.0f);
    EXPECT_EQ (restored->getDefaultValue (DynamicsEffect::LimiterRelease), 40.0f);
}

} // namespace kobu::test
