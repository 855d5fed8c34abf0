// The delay effect: its times in milliseconds or note values of the tempo, the mix of dry and
// delayed signal, the feedback, the longest delay, the first block that passes untouched, and
// the tail that a finished soft bypass clears (the reverb's too).

#include "EffectModuleTestHelpers.h"

#include "modules/effects/DelayEffect.h"

namespace kobu::test
{

/** A delay at 44.1 kHz in blocks of 512, past its first block and its first crossfade. */
class DelayEffectTest : public BuiltInEffectTest
{
protected:
    static constexpr double sampleRate = 44100.0;
    static constexpr int blockSize = 512;

    void SetUp() override
    {
        delay = create<DelayEffect> ("Delay");
        delay->prepareToPlay (sampleRate, blockSize);
    }

    void set (int index, float value)               { delay->setAttribute (index, value, dispatch::dontDispatch); }

    /** Runs silence until the lines have crossfaded to their delays. */
    void settle()
    {
        juce::AudioBuffer<float> silence (2, 4 * blockSize);
        silence.clear();
        renderInBlocks (*delay, silence, blockSize);
    }

    /** An impulse of the level at sample 0, rendered over that many samples. */
    juce::AudioBuffer<float> renderImpulse (int numSamples, float level = 1.0f)
    {
        settle();
        auto b = makeImpulse (2, numSamples, 0, level);
        renderInBlocks (*delay, b, blockSize);
        return b;
    }

    std::unique_ptr<DelayEffect> delay;
};

TEST_F (DelayEffectTest, TempoSyncedTimesFollowTheHostTempo)
{
    // Registered as a tempo listener, the delay heard 120 bpm: a quarter is 500 ms.
    set (DelayEffect::DelayTimeLeft, 5.0f);

    EXPECT_EQ (delay->getAttribute (DelayEffect::DelayTimeLeft), 5.0f);
    EXPECT_EQ (delay->getDelaySamples (true), 22050);

    set (DelayEffect::Mix, 1.0f);
    set (DelayEffect::FeedbackLeft, 0.0f);
    const auto b = renderImpulse (23000);
    EXPECT_EQ (firstSampleAbove (b, 0, 0.5f), 22050);

    // A tempo change moves the synced delays; the milliseconds follow, so that switching sync
    // off keeps them.
    delay->tempoChanged (100.0);
    EXPECT_EQ (delay->getDelaySamples (true), 26460);
    EXPECT_NEAR (delay->getDelayTimeMilliseconds (true), 600.0f, 1.0e-3f);
    EXPECT_NEAR (delay->getDelayTimeMilliseconds (false), 600.0f, 1.0e-3f);

    set (DelayEffect::TempoSync, 0.0f);
    EXPECT_NEAR (delay->getAttribute (DelayEffect::DelayTimeLeft), 600.0f, 1.0e-3f);
    EXPECT_EQ (delay->getDelaySamples (true), 26460);
}

TEST_F (DelayEffectTest, ANewDelaySwitchedOutOfSyncPlaysItsInitialTimes)
{
    // Synced, it plays 1/4T and 1/4 of the tempo it heard when it registered (120 bpm); the
    // milliseconds stay at 300 and 250 until a tempo change.
    EXPECT_EQ (delay->getDelaySamples (true), 14700);
    EXPECT_EQ (delay->getDelaySamples (false), 22050);

    set (DelayEffect::TempoSync, 0.0f);
    EXPECT_EQ (delay->getAttribute (DelayEffect::DelayTimeLeft), 300.0f);
    EXPECT_EQ (delay->getAttribute (DelayEffect::DelayTimeRight), 250.0f);
    EXPECT_EQ (delay->getDelaySamples (true), 13230);
    EXPECT_EQ (delay->getDelaySamples (false), 11025);
}

TEST_F (DelayEffectTest, TempoSyncIsOnForExactlyOneAndTimesBeyondTheTableAreRemapped)
{
    set (DelayEffect::TempoSync, 0.7f);
    EXPECT_EQ (delay->getAttribute (DelayEffect::TempoSync), 0.0f);

    set (DelayEffect::TempoSync, 1.0f);
    EXPECT_EQ (delay->getAttribute (DelayEffect::TempoSync), 1.0f);

    // 300 is taken for milliseconds: at 120 bpm the nearest note value is 1/4T (333 ms); the
    // right index 5 is remapped as 5 ms, to 1/64T.
    set (DelayEffect::DelayTimeLeft, 300.0f);
    EXPECT_EQ (delay->getAttribute (DelayEffect::DelayTimeLeft), 6.0f);
    EXPECT_EQ (delay->getAttribute (DelayEffect::DelayTimeRight), 18.0f);

    // Indices are truncated.
    set (DelayEffect::DelayTimeRight, 8.9f);
    EXPECT_EQ (delay->getAttribute (DelayEffect::DelayTimeRight), 8.0f);
}

TEST_F (DelayEffectTest, MixBalancesTheInputAndTheDelayedSignal)
{
    struct Case
    {
        float mix;
        float expectedNow, expectedDelayed;
    };

    const Case cases[] = {
        { 0.0f, 0.8f, 0.0f },     // the input alone
        { 0.5f, 0.8f, 0.8f },     // both at full level
        { 1.0f, 0.0f, 0.8f },     // the delayed signal alone
        { 0.75f, 0.5f * 0.8f, 0.8f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mix);
        SetUp();
        set (DelayEffect::TempoSync, 0.0f);
        set (DelayEffect::DelayTimeLeft, 10.0f);
        set (DelayEffect::DelayTimeRight, 20.0f);
        set (DelayEffect::FeedbackLeft, 0.0f);
        set (DelayEffect::FeedbackRight, 0.0f);
        set (DelayEffect::Mix, c.mix);

        const auto b = renderImpulse (2000, 0.8f);

        for (int ch = 0; ch < 2; ++ch)
        {
            const int delaySamples = ch == 0 ? 441 : 882;
            EXPECT_NEAR (b.getSample (ch, 0), c.expectedNow, 1.0e-6f) << "channel " << ch;
            EXPECT_NEAR (b.getSample (ch, delaySamples), c.expectedDelayed, 1.0e-6f) << "channel " << ch;
            EXPECT_EQ (b.getMagnitude (ch, delaySamples + 1, 2000 - delaySamples - 1), 0.0f);
        }
    }
}

TEST_F (DelayEffectTest, FullFeedbackRepeatsAnImpulseAtFullLevel)
{
    set (DelayEffect::TempoSync, 0.0f);
    set (DelayEffect::DelayTimeLeft, 10.0f);
    set (DelayEffect::FeedbackLeft, 1.0f);
    set (DelayEffect::Mix, 1.0f);

    const auto b = renderImpulse (441 * 5 + 1);

    for (int repeat = 1; repeat <= 5; ++repeat)
        EXPECT_NEAR (b.getSample (0, 441 * repeat), 1.0f, 1.0e-6f) << repeat;

    EXPECT_NEAR (b.getMagnitude (0, 0, 441 * 5 + 1), 1.0f, 1.0e-6f);
}

TEST_F (DelayEffectTest, DelaysBeyondTheLinesAreCutTo65535Samples)
{
    set (DelayEffect::TempoSync, 0.0f);

    for (const float ms : { 1486.0f, 2000.0f, 1.0e30f })
    {
        set (DelayEffect::DelayTimeLeft, ms);
        EXPECT_EQ (delay->getDelaySamples (true), ms < 1487.0f ? 65532 : 65535) << ms;
    }

    set (DelayEffect::Mix, 1.0f);
    set (DelayEffect::FeedbackLeft, 0.0f);
    const auto b = renderImpulse (66000);
    EXPECT_EQ (firstSampleAbove (b, 0, 0.5f), 65535);

    set (DelayEffect::DelayTimeLeft, -5.0f);
    EXPECT_EQ (delay->getDelaySamples (true), 0);
}

TEST_F (DelayEffectTest, TheFirstBlockAfterConstructionPassesUntouched)
{
    auto fresh = create<DelayEffect> ("Delay", "Fresh");
    fresh->prepareToPlay (sampleRate, blockSize);
    fresh->setAttribute (DelayEffect::Mix, 1.0f, dispatch::dontDispatch);

    auto first = makeSine (blockSize, 0.5f, 440.0, sampleRate);
    const auto input = first;
    renderInBlocks (*fresh, first, blockSize);

    for (int i = 0; i < blockSize; ++i)
        ASSERT_EQ (first.getSample (0, i), input.getSample (0, i)) << i;

    // The second block is processed: the line crossfades from its initial delay of 0 to the
    // delay asked for over 1024 samples, so at sample 256 a quarter of the way.
    auto second = makeSine (blockSize, 0.5f, 440.0, sampleRate);
    const auto secondInput = second;
    renderInBlocks (*fresh, second, blockSize);
    EXPECT_NEAR (second.getSample (0, 256), 0.75f * secondInput.getSample (0, 256), 1.0e-6f);
}

TEST_F (DelayEffectTest, OneChannelIsDelayedOnTheLeftLine)
{
    set (DelayEffect::TempoSync, 0.0f);
    set (DelayEffect::DelayTimeLeft, 10.0f);
    set (DelayEffect::DelayTimeRight, 20.0f);
    set (DelayEffect::FeedbackLeft, 0.0f);
    set (DelayEffect::Mix, 1.0f);
    settle();

    juce::AudioBuffer<float> mono (1, 1000);
    mono.clear();
    mono.setSample (0, 0, 1.0f);
    delay->applyEffect (mono, 0, 1000);

    EXPECT_EQ (firstSampleAbove (mono, 0, 0.5f), 441);
}

TEST_F (DelayEffectTest, StoredTimesComeBackInTheirUnit)
{
    set (DelayEffect::TempoSync, 0.0f);
    set (DelayEffect::DelayTimeLeft, 450.0f);
    set (DelayEffect::FeedbackRight, 0.8f);
    set (DelayEffect::LowPassFreq, 5000.0f);

    const auto state = delay->storeAsValueTree();
    const char* order[] = { "DelayTimeLeft", "DelayTimeRight", "FeedbackLeft", "FeedbackRight",
                            "LowPassFreq", "HiPassFreq", "Mix", "TempoSync" };

    // The attributes follow the base's properties, in index order.
    const int first = state.getNumProperties() - (int) std::size (order);

    for (int i = 0; i < (int) std::size (order); ++i)
        EXPECT_EQ (state.getPropertyName (first + i).toString(), order[i]);

    auto restored = create<DelayEffect> ("Delay", "Restored");
    restored->restoreFromValueTree (state);
    EXPECT_EQ (restored->getAttribute (DelayEffect::DelayTimeLeft), 450.0f);
    EXPECT_EQ (restored->getAttribute (DelayEffect::FeedbackRight), 0.8f);
    EXPECT_EQ (restored->getAttribute (DelayEffect::LowPassFreq), 5000.0f);

    // Defaults: the times as they read, Mix 0.5, TempoSync 1.
    EXPECT_EQ (restored->getDefaultValue (DelayEffect::DelayTimeLeft), 450.0f);
    EXPECT_EQ (restored->getDefaultValue (DelayEffect::Mix), 0.5f);
    EXPECT_EQ (restored->getDefaultValue (DelayEffect::TempoSync), 1.0f);
    EXPECT_EQ (restored->getDefaultValue (DelayEffect::numParameters), 0.0f);
}

TEST_F (BuiltInEffectTest, AnEffectWhoseSoftBypassEndsForgetsItsTail)
{
    constexpr double rate = 44100.0;
    constexpr int block = 512;

    struct Case { const char* type; std::vector<std::pair<int, float>> attributes; };

    const Case cases[] = {
        { "Delay", { { DelayEffect::TempoSync, 0.0f }, { DelayEffect::DelayTimeLeft, 100.0f }, { DelayEffect::DelayTimeRight, 100.0f },
                     { DelayEffect::FeedbackLeft, 0.9f }, { DelayEffect::FeedbackRight, 0.9f }, { DelayEffect::Mix, 0.5f } } },
        { "SimpleReverb", {} },
    };

    for (const auto& c : cases)
    {
        auto& chain = owner->fx();
        auto* fx = makeOnlyEffectOfChain (c.type);
        ASSERT_NE (fx, nullptr) << c.type;

        for (auto [index, value] : c.attributes)
            fx->setAttribute (index, value, dispatch::dontDispatch);

        owner->prepareToPlay (rate, block);

        auto renderSilence = [&] (int numBlocks, juce::AudioBuffer<float>* first = nullptr)
        {
            float peak = 0.0f;

            for (int b = 0; b < numBlocks; ++b)
            {
                juce::AudioBuffer<float> buffer (2, block);

                if (b == 0 && first != nullptr)
                    buffer.makeCopyOf (*first);
                else
                    buffer.clear();

                chain.renderNextBlock (buffer, 0, block);
                chain.renderMasterEffects (buffer);
                peak = juce::jmax (peak, buffer.getMagnitude (0, block));
            }

            return peak;
        };

        // Past the first block and the lines' first crossfade, then a burst that rings on.
        renderSilence (8);
        auto burst = makeImpulse (2, block, 0, 1.0f);
        renderSilence (1, &burst);
        ASSERT_GT (renderSilence (12), 0.01f) << c.type << ": the burst should ring on";

        // Bypassed, it fades out over 100 ms and then stands; switched on again it is silent.
        fx->setBypassed (true, dispatch::dontDispatch);
        renderSilence (16);
        fx->setBypassed (false, dispatch::dontDispatch);
        EXPECT_EQ (renderSilence (16), 0.0f) << c.type << ": the tail from before the bypass came back";
    }
}

} // namespace kobu::test
