/*
 * Drives a gain effect with constant, sine and impulse input and compares the output with values
 * worked out by hand or by a second, sample-by-sample calculation. The fixture keeps one prepared
 * effect and calls it in chain order, renderNextBlock before renderWholeBuffer. Gain ramps over
 * 2400 samples and balance takes about a second of blocks, so tests run as many blocks as a
 * parameter needs before they read the settled output. Tests that need a fresh effect call SetUp
 * again.
 */
#include "EffectModuleTestHelpers.h"

#include "modules/effects/GainEffect.h"
#include "support/AllocationCounter.h"

namespace kobu::test
{

/** A gain effect prepared at 48 kHz with blocks of 512 samples. */
class GainEffectTest : public BuiltInEffectTest
{
protected:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    void SetUp() override
    {
        // Some tests call this again for each case: the assignment destroys the previous effect,
        // so ramps and delay lines start afresh.
        gain = create<GainEffect> ("SimpleGain", "Master Gain");
        gain->prepareToPlay (sampleRate, blockSize);
    }

    /** One block as the effect chain renders it: the modulation, then the whole buffer. */
    void process (juce::AudioBuffer<float>& b)
    {
        gain->renderNextBlock (b, 0, b.getNumSamples());
        gain->renderWholeBuffer (b);
    }

    /** Runs blocks of a constant stereo input and returns the last block. */
    juce::AudioBuffer<float> processConstant (float left, float right, int numBlocks)
    {
        // numBlocks must be at least 1, as the buffer isn't filled before the loop. It is refilled
        // on each pass because process works in place.
        juce::AudioBuffer<float> b (2, blockSize);

        for (int i = 0; i < numBlocks; ++i)
        {
            juce::FloatVectorOperations::fill (b.getWritePointer (0), left, blockSize);
            juce::FloatVectorOperations::fill (b.getWritePointer (1), right, blockSize);
            process (b);
        }

        return b;
    }

    /** The delay in samples that an impulse comes out with, after the delay has settled. */
    int measureDelay()
    {
        // Four silent blocks, 2048 samples, let a changed delay settle before the impulse goes in.
        processConstant (0.0f, 0.0f, 4);

        juce::AudioBuffer<float> b (2, blockSize);

        // 40 blocks are 20,480 samples, more than the longest delay of 16,383. A delay of 480 is
        // found in block 0 at i = 480, one of 1000 in block 1 at i = 488. The left channel is
        // searched, and -1 means that nothing above 0.5 came out.
        for (int block = 0; block < 40; ++block)
        {
            b.clear();

            if (block == 0)
            {
                b.setSample (0, 0, 1.0f);
                b.setSample (1, 0, 1.0f);
            }

            process (b);

            for (int i = 0; i < blockSize; ++i)
                if (b.getSample (0, i) > 0.5f)
                    return block * blockSize + i;
        }

        return -1;
    }

    /** Adds a modulator to a chain that holds the value. */
    TestTimeVariant* addModulator (int chainIndex, float value)
    {
        auto* m = new TestTimeVariant (&mc, "Mod" + juce::String (chainIndex));
        m->value = value;
        auto* chain = gain->getModulationChains().getChain (chainIndex);

        // Throws because a fatal gtest assertion needs a function that returns void; gtest reports
        // the exception as a failed test.
        if (chain == nullptr)
            throw std::runtime_error ("no such chain");

        chain->getHandler()->add (m, nullptr);
        gain->prepareToPlay (sampleRate, blockSize);
        return m;
    }

    std::unique_ptr<GainEffect> gain;
};

TEST_F (GainEffectTest, NeutralSettingsPassTheSignalUnchanged)
{
    auto input = makeSine (blockSize, 0.8f, 440.0, sampleRate, -0.5f);
    auto b = input;

    ScopedAllocationCounter allocations;
    process (b);
    EXPECT_EQ (allocations.getCount(), 0);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (b.getSample (c, i), input.getSample (c, i)) << c << " " << i;

    EXPECT_FLOAT_EQ (gain->getDisplayValue (1), input.getMagnitude (0, 0, blockSize));
    EXPECT_FLOAT_EQ (gain->getDisplayValue (3), input.getMagnitude (1, 0, blockSize));
    EXPECT_EQ (gain->getAttribute (7), 1.0f);
}

TEST_F (GainEffectTest, GainChangesRampLinearlyOverFiftyMilliseconds)
{
    processConstant (1.0f, 1.0f, 1);
    gain->setAttribute (GainEffect::Gain, -6.0f, dispatch::dontDispatch);

    const float target = std::pow (10.0f, -6.0f / 20.0f);
    juce::AudioBuffer<float> b (2, blockSize);
    std::vector<float> left, right;
    left.reserve (6 * blockSize);
    right.reserve (6 * blockSize);

    // Six blocks are 3072 samples, enough for the 2400 of the ramp and a stretch of settled gain.
    for (int block = 0; block < 6; ++block)
    {
        fillBuffer (b, 1.0f);

        {
            ScopedAllocationCounter allocations;
            process (b);
            EXPECT_EQ (allocations.getCount(), 0);
        }

        for (int i = 0; i < blockSize; ++i)
        {
            left.push_back (b.getSample (0, i));
            right.push_back (b.getSample (1, i));
        }
    }

    // 2400 steps at 48 kHz, the same on both channels.
    for (int k : { 0, 599, 1199, 2398 })
        EXPECT_NEAR (left[(size_t) k], 1.0f + (target - 1.0f) * (float) (k + 1) / 2400.0f, 1.0e-4f) << k;

    // Sample k has taken k + 1 steps: 599 is a quarter of the way, 1 - 0.4988 * 0.25 = 0.8753.
    // Sample 2398 is one step short, and 2399 takes the last one and lands on the target.
    EXPECT_GT (left[2398], target);
    EXPECT_FLOAT_EQ (left[2399], target);
    EXPECT_FLOAT_EQ (left[3000], target);
    EXPECT_EQ (left, right);

    gain->setAttribute (GainEffect::Gain, -100.0f, dispatch::dontDispatch);
    // By the formula -100 dB would be 0.00001; here it counts as silence, with a factor of exactly
    // 0.
    EXPECT_EQ (gain->getGainFactor(), 0.0f);
    EXPECT_EQ (gain->getAttribute (GainEffect::Gain), -100.0f);
}

TEST_F (GainEffectTest, BalanceUsesAConstantPowerPanLaw)
{
    struct Case
    {
        float balance;
        float leftGain, rightGain;
    };

    const float sqrt2 = std::sqrt (2.0f);
    // Balance 50 lies three quarters of the way from -100 to 100, which gives 0.75 * pi / 2 =
    // 0.375 pi. Left becomes 1.414 * 0.383 = 0.541 and right 1.414 * 0.924 = 1.307, whose squares
    // add up to 2 as at the centre. The 250 in the table must act like 100.
    const float quarter = juce::MathConstants<float>::pi * 0.375f;

    const Case cases[] = {
        { 100.0f, 0.0f, sqrt2 },
        { -100.0f, sqrt2, 0.0f },
        { 50.0f, sqrt2 * std::cos (quarter), sqrt2 * std::sin (quarter) },
        { 250.0f, 0.0f, sqrt2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.balance);
        SetUp();
        gain->setAttribute (GainEffect::Balance, c.balance, dispatch::dontDispatch);

        // The balance is smoothed over about a second.
        const auto early = processConstant (1.0f, 1.0f, 1);
        // At the centre the left gain is 1, at least 0.41 away from each left target, so a first
        // sample within 0.05 of the target would mean that the balance jumped.
        EXPECT_GT (std::abs (early.getSample (0, 0) - c.leftGain), 0.05f);

        const auto settled = processConstant (1.0f, 1.0f, 400);
        EXPECT_NEAR (settled.getSample (0, 10), c.leftGain, 1.0e-3f);
        EXPECT_NEAR (settled.getSample (1, 10), c.rightGain, 1.0e-3f);
    }
}

TEST_F (GainEffectTest, SettledBlocksTakeEveryStepSampleForSampleAndShowTheirPeaks)
{
    struct Case
    {
        float decibels, width, balance;
        bool invert;
        int numSamples;   // odd lengths leave samples past the last group of four
    };

    const Case cases[] = {
        { -3.0f, 150.0f, 0.0f, false, 512 },
        { 0.0f, 100.0f, 250.0f, false, 509 },
        { 6.0f, 0.0f, -250.0f, true, 37 },
        { -12.0f, 200.0f, 0.0f, false, 3 },
        { 0.0f, 100.0f, 0.0f, false, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.decibels) + " dB, width " + juce::String (c.width) + ", balance "
                      + juce::String (c.balance) + ", " + juce::String (c.numSamples) + " samples");
        SetUp();
        gain->setAttribute (GainEffect::Gain, c.decibels, dispatch::dontDispatch);
        gain->setAttribute (GainEffect::Width, c.width, dispatch::dontDispatch);
        gain->setAttribute (GainEffect::Balance, c.balance, dispatch::dontDispatch);
        gain->setAttribute (GainEffect::InvertPolarity, c.invert ? 1.0f : 0.0f, dispatch::dontDispatch);

        const auto input = makeSine (c.numSamples, 0.7f, 997.0, sampleRate, -0.4f);
        juce::AudioBuffer<float> b;

        // The gain ramp settles in 50 ms of samples, the balance (a step per block) passes the
        // end of its range within a second of blocks.
        const int numBlocks = (int) (0.05 * sampleRate) / c.numSamples + 200;

        // For 512 samples this makes 2400 / 512 + 200 = 204 blocks, for a single sample 2600.
        for (int i = 0; i < numBlocks; ++i)
        {
            b.makeCopyOf (input);
            process (b);
        }

        // Each step as the class describes it, one after the other.
        const float g = gain->getGainFactor();
        // Width 150 gives 0.75. The gain factor above is taken from the effect itself, so the
        // exact comparison doesn't hinge on how decibels are converted.
        const float sideScale = c.width / 100.0f * 0.5f;
        // The cases use a balance of 0 or one beyond the range, so the two end angles are enough.
        // The cosine of half pi in float is not quite 0, and the expected left sample carries that
        // tiny rest too.
        const float angle = c.balance > 0.0f ? juce::MathConstants<float>::halfPi : 0.0f;
        const float leftBalance = c.balance != 0.0f ? juce::MathConstants<float>::sqrt2 * std::cos (angle) : 1.0f;
        const float rightBalance = c.balance != 0.0f ? juce::MathConstants<float>::sqrt2 * std::sin (angle) : 1.0f;

        for (int i = 0; i < c.numSamples; ++i)
        {
            float l = input.getSample (0, i), r = input.getSample (1, i);

            // Polarity, gain, width, balance, in this order: another order or grouping could round
            // differently and fail the exact comparison.
            if (c.invert)
            {
                l = -l;
                r = -r;
            }

            l *= g;
            r *= g;

            // Neutral width is skipped, since a trip through mid and side could change the last
            // bit.
            if (c.width != 100.0f)
            {
                const float mid = (l + r) * 0.5f;
                const float side = (r - l) * sideScale;
                l = mid - side;
                r = mid + side;
            }

            if (leftBalance != rightBalance)
            {
                l *= leftBalance;
                r *= rightBalance;
            }

            ASSERT_EQ (b.getSample (0, i), l) << "left " << i;
            ASSERT_EQ (b.getSample (1, i), r) << "right " << i;
        }

        EXPECT_EQ (gain->getDisplayValue (1), b.getMagnitude (0, 0, c.numSamples));
        EXPECT_EQ (gain->getDisplayValue (3), b.getMagnitude (1, 0, c.numSamples));
    }
}

TEST_F (GainEffectTest, WidthScalesTheSideSignal)
{
    struct Case
    {
        float width;
        float left, right;
    };

    // Input L = 1, R = 0.2: mid 0.6, side -0.4.
    const Case cases[] = {
        { 0.0f, 0.6f, 0.6f },
        { 100.0f, 1.0f, 0.2f },
        { 200.0f, 1.4f, -0.2f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        gain->setAttribute (GainEffect::Width, c.width, dispatch::dontDispatch);

        // Width 200 doubles the side: 0.6 + 0.8 = 1.4 and 0.6 - 0.8 = -0.2. The first block is
        // read, so the width has to act at once.
        const auto b = processConstant (1.0f, 0.2f, 1);
        EXPECT_NEAR (b.getSample (0, 100), c.left, 1.0e-5f);
        EXPECT_NEAR (b.getSample (1, 100), c.right, 1.0e-5f);
    }
}

TEST_F (GainEffectTest, WidthModulationScalesTheDistanceFromOne)
{
    gain->setAttribute (GainEffect::Width, 200.0f, dispatch::dontDispatch);
    // Width 200 is a factor of 2. Modulation by 0.5 halves its distance from one, 1 + (2 - 1) *
    // 0.5 = 1.5; scaling the factor itself would give 1 and leave the input unchanged.
    addModulator (GainEffect::WidthChain, 0.5f);

    // The first block glides the modulation in from its start value; the next holds it.
    processConstant (1.0f, 0.2f, 2);
    const auto b = processConstant (1.0f, 0.2f, 1);

    // Factor 1.5: side -0.6.
    EXPECT_NEAR (b.getSample (0, 100), 1.2f, 1.0e-4f);
    EXPECT_NEAR (b.getSample (1, 100), 0.0f, 1.0e-4f);
    EXPECT_EQ (gain->getAttribute (GainEffect::Width), 200.0f);
}

TEST_F (GainEffectTest, PolarityInversionNegatesBothChannels)
{
    gain->setAttribute (GainEffect::InvertPolarity, 1.0f, dispatch::dontDispatch);
    const auto b = processConstant (0.5f, -0.25f, 1);

    EXPECT_EQ (b.getSample (0, 7), -0.5f);
    EXPECT_EQ (b.getSample (1, 7), 0.25f);
}

TEST_F (GainEffectTest, OneChannelSeenTwiceIsProcessedOnce)
{
    // A routing that selects the same buffer channel for both sides hands the effect one
    // channel twice: gain and polarity must act on it once.
    gain->setAttribute (GainEffect::InvertPolarity, 1.0f, dispatch::dontDispatch);
    gain->setAttribute (GainEffect::Gain, -6.0f, dispatch::dontDispatch);
    // Prepared after the gain is set, so that no ramp is left to run; in mid-ramp, sample 10 would
    // still be close to full level.
    gain->prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> mono (1, blockSize);
    juce::FloatVectorOperations::fill (mono.getWritePointer (0), 0.5f, blockSize);
    float* channels[2] = { mono.getWritePointer (0), mono.getWritePointer (0) };
    juce::AudioBuffer<float> view (channels, 2, blockSize);

    gain->applyEffect (view, 0, blockSize);
    // One pass gives -0.5 * 0.501 = -0.251; two passes would flip the sign back and give 0.126.
    EXPECT_NEAR (mono.getSample (0, 10), -0.5f * std::pow (10.0f, -6.0f / 20.0f), 1.0e-5f);
}

TEST_F (GainEffectTest, DelayIsCountedInSamplesOfTheCurrentRate)
{
    gain->setAttribute (GainEffect::Delay, 10.0f, dispatch::dontDispatch);
    EXPECT_EQ (measureDelay(), 480);

    // A delay restored before the preparation at another rate plays at its length in ms.
    auto state = gain->storeAsValueTree();
    SetUp();
    // Replaces the effect that SetUp has prepared with one that has had no prepareToPlay call, so
    // the state arrives before the sample rate.
    gain = create<GainEffect> ("SimpleGain");
    gain->restoreFromValueTree (state);
    gain->prepareToPlay (sampleRate, blockSize);
    EXPECT_EQ (measureDelay(), 480);

    // Longer delays than the lines hold are cut.
    gain->prepareToPlay (44100.0, blockSize);
    gain->setAttribute (GainEffect::Delay, 1000.0f, dispatch::dontDispatch);
    // 1000 ms at 44.1 kHz would be 44,100 samples; the delay is cut to 16,383 while the attribute
    // keeps the value asked for.
    EXPECT_EQ (gain->getDelaySamplesForAttribute(), 16383);
    EXPECT_EQ (gain->getAttribute (GainEffect::Delay), 1000.0f);
}

TEST_F (GainEffectTest, DelayModulationReturnsToTheAttributesDelay)
{
    gain->setAttribute (GainEffect::Delay, 10.0f, dispatch::dontDispatch);
    auto* modulator = addModulator (GainEffect::DelayChain, 0.5f);

    // The modulation scales the delay: half of 480 samples.
    EXPECT_EQ (measureDelay(), 240);

    // Once the modulation is neutral again, the delay is the attribute's, not the last
    // modulated one.
    modulator->value = 1.0f;
    EXPECT_EQ (measureDelay(), 480);
}

TEST_F (GainEffectTest, ModulationQueriesReadTheirOwnChain)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NE (gain->getModulationQueryFunction (i), nullptr) << i;

    // Polarity has no query function and answers null, so a caller must check the result before
    // using it.
    EXPECT_EQ (gain->getModulationQueryFunction (GainEffect::InvertPolarity), nullptr);
}

} // namespace kobu::test
