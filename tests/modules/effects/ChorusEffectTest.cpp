// The chorus: the delay that Rate, Width and Delay give, the feedback factor, the fixed wet
// level and the feedback state that decays to exact zeros; and the effects that work sample by
// sample (the chorus among them) sounding the same in an effect chain whatever the block size.

#include "EffectModuleTestHelpers.h"

#include "modules/effects/ChorusEffect.h"

namespace kobu::test
{

// Pins down the chorus by numbers, first through the static calculation of its delays and feedback
// and then through rendered impulses, sines and silence. The fixture's makeChorus gives each case
// a new, prepared effect, so no delay line or feedback carries over from one case to the next. The
// last test goes through the owner's effect chain instead and compares whole renders with one
// another rather than with expected numbers.
class ChorusEffectTest : public BuiltInEffectTest
{
protected:
    // The expected increments below write 44100.0 out as a literal, so a change here has to be
    // made there too.
    static constexpr double sampleRate = 44100.0;
    static constexpr int blockSize = 512;

    std::unique_ptr<ChorusEffect> makeChorus (float rate, float width, float feedback, float delayAmount)
    {
        auto c = create<ChorusEffect> ("Chorus");
        c->prepareToPlay (sampleRate, blockSize);
        c->setAttribute (ChorusEffect::Rate, rate, dispatch::dontDispatch);
        c->setAttribute (ChorusEffect::Width, width, dispatch::dontDispatch);
        c->setAttribute (ChorusEffect::Feedback, feedback, dispatch::dontDispatch);
        c->setAttribute (ChorusEffect::Delay, delayAmount, dispatch::dontDispatch);
        return c;
    }
};

TEST_F (ChorusEffectTest, DerivedValuesFollowTheAttributes)
{
    struct Case
    {
        float rate, width, feedback, delay;
        // Both delays are in samples and add up to 2000 * width^2; the delay attribute only sets
        // the share that is swept.
        double increment, swept, fixed;
        float feedbackFactor;
    };

    // Third row: Width 1 gives 2000 samples in all, of which Delay 0.25 sweeps 500 and leaves 1500
    // fixed. Feedback maps to (2 * f - 1) * 0.95, so 0.75 gives 0.475 and values below 0.5 turn
    // negative. A rate as small as 0.009 counts as standing still, like 0.
    const Case cases[] = {
        { 0.0f,   0.43f, 0.5f, 1.0f, 0.0,                 2000.0 * 0.43 * 0.43, 0.0,                   0.0f },
        { 0.009f, 1.0f,  0.0f, 0.0f, 0.0,                 0.0,                  2000.0,                -0.95f },
        { 1.0f,   1.0f,  1.0f, 0.25f, 2.0 * 10.0 / 44100.0, 500.0,              1500.0,                0.95f },
        { 2.0f / 3.0f, 0.5f, 0.75f, 0.5f, 2.0 * 1.0 / 44100.0, 250.0,           250.0,                 0.475f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " " + juce::String (c.width));
        const auto v = ChorusEffect::computeDerivedValues (c.rate, c.width, c.feedback, c.delay, sampleRate);
        EXPECT_NEAR (v.increment, c.increment, 1.0e-9);
        EXPECT_NEAR (v.sweptDelay, c.swept, 1.0e-3);
        EXPECT_NEAR (v.fixedDelay, c.fixed, 1.0e-3);
        EXPECT_NEAR (v.feedback, c.feedbackFactor, 1.0e-6f);
    }

    // Feedback 0.5 is exactly no feedback.
    EXPECT_EQ (ChorusEffect::computeDerivedValues (0.3f, 0.43f, 0.5f, 1.0f, sampleRate).feedback, 0.0f);
}

TEST_F (ChorusEffectTest, RateZeroDelaysByAFixedWidthSquaredTimes2000Samples)
{
    struct Case
    {
        float width;
        int wholeSamples;
        float fraction;
    };

    // 2000 * 0.43^2 = 369.8 samples (8.4 ms at 44.1 kHz); Width 1 the full 2000.
    const Case cases[] = { { 0.43f, 369, 0.8f }, { 1.0f, 2000, 0.0f }, { 0.5f, 500, 0.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        // Delay is 0.3 here, yet the expected delay is the full 2000 * width^2: at rate 0 the
        // swept part counts in full, whatever its share. Feedback 0.5 keeps the echo to a single
        // one.
        auto chorus = makeChorus (0.0f, c.width, 0.5f, 0.3f);

        auto b = makeImpulse (2, 4096);
        renderInBlocks (*chorus, b, blockSize);

        // The dry part at once, then the inverted delayed impulse, split between two samples
        // by the fraction of the delay.
        EXPECT_NEAR (b.getSample (0, 0), 0.53f, 1.0e-6f);
        // For Width 0.43 the delay of 369.8 puts -0.47 * 0.2 = -0.094 at sample 369 and -0.47 *
        // 0.8 = -0.376 at 370.
        EXPECT_NEAR (b.getSample (0, c.wholeSamples), -0.47f * (1.0f - c.fraction), 1.0e-3f);
        EXPECT_NEAR (b.getSample (0, c.wholeSamples + 1), -0.47f * c.fraction, 1.0e-3f);
        // The search has to start after sample 0, where the dry impulse would be found first.
        EXPECT_EQ (firstSampleAbove (b, 0, 1.0e-3f, 1), c.fraction < 0.9f ? c.wholeSamples : c.wholeSamples + 1);
        EXPECT_NEAR (b.getSample (1, c.wholeSamples), b.getSample (0, c.wholeSamples), 1.0e-6f);
    }
}

TEST_F (ChorusEffectTest, WidthZeroAndNoFeedbackLeaveSixHundredthsOfTheInput)
{
    // Width 0 makes both delays 0 even with Delay 1 and a running rate, so the inverted wet part
    // falls on the dry one: 0.53 - 0.47 = 0.06.
    auto chorus = makeChorus (0.3f, 0.0f, 0.5f, 1.0f);
    auto b = makeSine (2048, 0.5f, 330.0, sampleRate, -1.0f);
    const auto input = b;

    renderInBlocks (*chorus, b, blockSize);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 2048; i += 97)
            EXPECT_NEAR (b.getSample (ch, i), 0.06f * input.getSample (ch, i), 1.0e-6f) << ch << " " << i;
}

TEST_F (ChorusEffectTest, TheFeedbackStateDecaysToExactZeros)
{
    // Feedback 0.9 gives a factor of 0.8 * 0.95 = 0.76, and Width 0.3 a delay of 180 samples.
    auto chorus = makeChorus (0.0f, 0.3f, 0.9f, 1.0f);

    auto loud = makeSine (4096, 0.9f, 200.0, sampleRate);
    renderInBlocks (*chorus, loud, blockSize);
    // Without a state to start from, the zeros expected at the end would prove nothing.
    EXPECT_NE (chorus->getFeedbackState (0), 0.0f);

    juce::AudioBuffer<float> silence (2, blockSize);

    // The limit of 2000 blocks makes a state that never reaches zero fail below instead of looping
    // forever. Only channel 0 ends the loop, so channel 1 must be at zero by the same block.
    for (int block = 0; block < 2000 && chorus->getFeedbackState (0) != 0.0f; ++block)
    {
        // Rendering works in place, so the last block's output would otherwise become the next
        // input.
        silence.clear();
        renderInBlocks (*chorus, silence, blockSize);
    }

    EXPECT_EQ (chorus->getFeedbackState (0), 0.0f);
    EXPECT_EQ (chorus->getFeedbackState (1), 0.0f);
}

TEST_F (ChorusEffectTest, OneChannelIsDelayedAlone)
{
    auto chorus = makeChorus (0.0f, 1.0f, 0.5f, 1.0f);

    juce::AudioBuffer<float> mono (1, 3000);
    mono.clear();
    mono.setSample (0, 0, 1.0f);
    chorus->applyEffect (mono, 0, 3000);

    EXPECT_NEAR (mono.getSample (0, 2000), -0.47f, 1.0e-6f);
    EXPECT_EQ (chorus->getAttribute (ChorusEffect::numParameters), 1.0f);
}

TEST_F (BuiltInEffectTest, PerSampleEffectsInAnEffectChainSoundTheSameInAnyBlockSize)
{
    constexpr double rate = 44100.0;
    constexpr int length = 8192;

    struct Case { const char* type; std::vector<std::pair<juce::String, float>> attributes; };

    const Case cases[] = {
        { "Chorus", { { "Rate", 0.8f }, { "Width", 0.6f }, { "Feedback", 0.8f } } },
        { "SimpleReverb", {} },
        { "Saturator", { { "Saturation", 0.7f }, { "WetAmount", 0.8f } } },
    };

    for (const auto& c : cases)
    {
        std::vector<juce::AudioBuffer<float>> results;

        // 8192 is a multiple of neither 96 nor 37, so those runs end in a shorter block of 32 and
        // 15 samples. The order matters: the first result is the reference, and the failure
        // message below names the sizes by position.
        for (int block : { 512, 96, 37 })
        {
            auto& chain = owner->fx();
            auto* fx = makeOnlyEffectOfChain (c.type);
            ASSERT_NE (fx, nullptr) << c.type;

            for (const auto& [id, value] : c.attributes)
                fx->setAttribute (fx->getAttributeIndex (id), value, dispatch::dontDispatch);

            owner->prepareToPlay (rate, 512);

            auto signal = makeSine (length, 0.5f, 220.0, rate, 0.5f);

            for (int start = 0; start < length; start += block)
            {
                const int n = juce::jmin (block, length - start);
                float* channels[2] = { signal.getWritePointer (0, start), signal.getWritePointer (1, start) };
                // The view refers to the signal's own memory, so the chain writes its output
                // straight into it.
                juce::AudioBuffer<float> view (channels, 2, n);
                chain.renderNextBlock (view, 0, n);
                chain.renderMasterEffects (view);
            }

            results.push_back (signal);
        }

        const auto input = makeSine (length, 0.5f, 220.0, rate, 0.5f);
        float changed = 0.0f;

        for (int i = 0; i < length; ++i)
            changed = juce::jmax (changed, std::abs (results[0].getSample (0, i) - input.getSample (0, i)));

        // An effect that did nothing would agree with itself at every block size and pass the
        // comparison below.
        ASSERT_GT (changed, 0.01f) << c.type << " left the signal as it was";

        for (size_t r = 1; r < results.size(); ++r)
        {
            float worst = 0.0f;

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < length; ++i)
                    worst = juce::jmax (worst, std::abs (results[r].getSample (ch, i) - results[0].getSample (ch, i)));

            EXPECT_LT (worst, 1.0e-5f) << c.type << ": blocks of " << (r == 1 ? 96 : 37) << " against blocks of 512";
        }
    }
}

} // namespace kobu::test
