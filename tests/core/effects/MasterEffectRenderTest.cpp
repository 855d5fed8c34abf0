#include "EffectTestHelpers.h"

namespace kobu::test
{

/** A whole-buffer effect in the chain of a stand-in generator, prepared at 44100 Hz with
    256-sample blocks (a ramp of 17 blocks, 86 silent blocks to wait).
*/
class MasterEffectRender : public EffectTest
{
protected:
    void SetUp() override
    {
        fx = owner->add (new TestMasterEffect (&mc, "FX", &log));
        owner->prepareToPlay (44100.0, 256);
    }

    /** Renders one block of a constant input and returns the buffer. */
    juce::AudioBuffer<float>& render (float input)
    {
        fillBuffer (buffer, input);
        fx->renderWholeBuffer (buffer);
        return buffer;
    }

    /** The blocks of a ramp at 44100 Hz and 256 samples: floor (44100 / 256 x 0.1). */
    static constexpr int rampBlocks = 17;

    /** The wet gain of the crossfade a number of samples into its ramp: one step per block,
        linear within the block.
    */
    static float rampGain (float from, float to, int samplesIntoRamp)
    {
        const auto position = juce::jmin ((float) samplesIntoRamp / 256.0f, (float) rampBlocks);
        return from + (to - from) * position / (float) rampBlocks;
    }

    TestMasterEffect* fx = nullptr;
    juce::AudioBuffer<float> buffer { 2, 256 };
};

TEST_F (MasterEffectRender, FullyBypassedEffectTouchesNothing)
{
    fx->offset = 1.0f;
    fx->getMatrix().addMeterWatcher (0);
    fx->setSoftBypass (true, false);
    fx->setDisplayValue (1, 0.125f);

    render (0.5f);

    EXPECT_EQ (buffer.getSample (0, 17), 0.5f);
    EXPECT_EQ (fx->numApplyCalls, 0);
    EXPECT_EQ (fx->getDisplayValue (1), 0.125f);
    EXPECT_EQ (fx->getMatrix().getSourcePeak (0), 0.0f);
}

TEST_F (MasterEffectRender, FreeModeSingleChannelIsProcessedAlone)
{
    owner->getMatrix().setNumSourceChannels (4);
    auto* single = owner->add (new TestMasterEffect (&mc, "Single"));
    owner->prepareToPlay (44100.0, 256);

    auto& m = single->getMatrix();
    ASSERT_EQ (m.getNumDestinationChannels(), 4);
    m.setNumAllowedConnections (-1);
    m.restoreFromValueTree (juce::ValueTree ("RoutingMatrix").setProperty ("NumSourceChannels", 4, nullptr)
                                                             .setProperty ("Channel3", 3, nullptr));
    single->offset = 1.0f;
    single->setDisplayValue (3, 0.125f);

    juce::AudioBuffer<float> b (4, 256);
    fillBuffer (b, 0.5f);
    single->renderWholeBuffer (b);

    EXPECT_EQ (single->lastNumChannels, 1);
    EXPECT_EQ (single->lastChannel0, b.getReadPointer (3));
    EXPECT_EQ (b.getSample (3, 100), 1.5f);
    EXPECT_EQ (b.getSample (0, 100), 0.5f);
    EXPECT_EQ (single->getDisplayValue (1), 1.5f);
    EXPECT_EQ (single->getDisplayValue (3), 0.125f);
}

TEST_F (MasterEffectRender, PairOutsideTheDestinationCountIsNotRendered)
{
    fx->offset = 1.0f;
    fx->getMatrix().setNumDestinationChannels (1);

    render (0.5f);

    EXPECT_EQ (fx->numApplyCalls, 0);
    EXPECT_EQ (buffer.getSample (1, 0), 0.5f);
}

TEST_F (MasterEffectRender, SuspendsAfterHalfASecondOfSilenceAndWakesOnSignal)
{
    fx->suspendable = true;
    ASSERT_EQ (fx->getNumSilentBlocksToWait(), 86);

    for (int i = 0; i < 87; ++i)
        render (0.0f);

    EXPECT_EQ (fx->numApplyCalls, 87);
    EXPECT_FALSE (fx->isCurrentlySuspended());

    render (0.0f);
    EXPECT_EQ (fx->numApplyCalls, 87);
    EXPECT_TRUE (fx->isCurrentlySuspended());

    fx->offset = 0.25f;
    render (0.0f);
    EXPECT_EQ (fx->numApplyCalls, 87);

    // The first block with signal is processed in that same block.
    render (0.5f);
    EXPECT_EQ (fx->numApplyCalls, 88);
    EXPECT_FALSE (fx->isCurrentlySuspended());
    EXPECT_EQ (buffer.getSample (0, 3), 0.75f);
}

TEST_F (MasterEffectRender, OfflineRenderingNeverSuspends)
{
    fx->suspendable = true;
    mc.setNonRealtime (true);

    for (int i = 0; i < 200; ++i)
        render (0.0f);

    EXPECT_EQ (fx->numApplyCalls, 200);
    EXPECT_FALSE (fx->isCurrentlySuspended());
    mc.setNonRealtime (false);
}

TEST_F (MasterEffectRender, BypassCrossfadesOverAHundredMillisecondsOfTheStream)
{
    fx->factor = -1.0f;   // wet = -input, dry = input
    fx->tail = true;
    fx->setBypassed (true, dispatch::dontDispatch);

    // 17 blocks of 256 samples.
    for (int block = 1; block <= rampBlocks; ++block)
    {
        SCOPED_TRACE (block);
        render (0.5f);

        for (int sample : { 0, 100, 255 })
        {
            const float g = rampGain (1.0f, 0.0f, (block - 1) * 256 + sample);
            EXPECT_NEAR (buffer.getSample (0, sample), -0.5f * g + 0.5f * (1.0f - g), 1.0e-5f);
            EXPECT_NEAR (buffer.getSample (1, sample), -0.5f * g + 0.5f * (1.0f - g), 1.0e-5f);
        }

        EXPECT_EQ (fx->numTailResets, block == rampBlocks ? 1 : 0);
    }

    EXPECT_EQ (fx->getSoftBypassState(), MasterEffectProcessor::Bypassed);
    EXPECT_EQ (fx->getDisplayValue (1), 0.0f);

    // From then on the input passes unprocessed.
    render (0.5f);
    EXPECT_EQ (fx->numApplyCalls, rampBlocks);
    EXPECT_EQ (buffer.getSample (0, 10), 0.5f);
}

TEST_F (MasterEffectRender, TheCrossfadeTakesOneStepPerBlockOfThePreparedSize)
{
    // floor (rate / block size x 0.1) blocks: the wet gain after block b is 1 - b / steps, and
    // the state turns to bypassed with the last of them.
    struct Case
    {
        double sampleRate;
        int blockSize;
        int numBlocks;
    };

    const Case cases[] = { { 44100.0, 256, 17 }, { 44100.0, 64, 68 }, { 44100.0, 512, 8 }, { 48000.0, 480, 10 }, { 44100.0, 8192, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.blockSize);
        fx->setSoftBypass (false, false);
        owner->prepareToPlay (c.sampleRate, c.blockSize);
        ASSERT_EQ (fx->getNumRampSteps(), c.numBlocks);

        fx->factor = -1.0f;
        fx->setBypassed (true, dispatch::dontDispatch);

        juce::AudioBuffer<float> block (2, c.blockSize);
        int numRendered = 0;

        while (fx->getSoftBypassState() != MasterEffectProcessor::Bypassed && numRendered < 1000)
        {
            fillBuffer (block, 0.5f);
            fx->renderWholeBuffer (block);
            ++numRendered;

            const float g0 = 1.0f - (float) (numRendered - 1) / (float) c.numBlocks;
            const float g1 = 1.0f - (float) numRendered / (float) c.numBlocks;
            EXPECT_NEAR (fx->getBypassGain(), juce::jmax (0.0f, g1), 1.0e-5f) << numRendered;

            // Within the block the gain runs from the one before the step towards the one after.
            for (int i : { 0, c.blockSize / 2, c.blockSize - 1 })
            {
                const float g = g0 + (g1 - g0) * (float) i / (float) c.blockSize;
                EXPECT_NEAR (block.getSample (0, i), -0.5f * g + 0.5f * (1.0f - g), 1.0e-4f) << numRendered << ", sample " << i;
            }
        }

        // A ramp of no steps (a block longer than 100 ms) switches at once.
        EXPECT_EQ (numRendered, c.numBlocks);
        EXPECT_EQ (fx->getSoftBypassState(), MasterEffectProcessor::Bypassed);
    }
}

TEST_F (MasterEffectRender, ToggledBypassReversesFromTheCurrentGain)
{
    fx->factor = -1.0f;
    fx->setBypassed (true, dispatch::dontDispatch);

    // Five of the 17 steps down, then back up from there.
    for (int i = 0; i < 5; ++i)
        render (0.5f);

    const float reached = fx->getBypassGain();
    EXPECT_NEAR (reached, rampGain (1.0f, 0.0f, 5 * 256), 1.0e-5f);

    fx->setBypassed (false, dispatch::dontDispatch);
    EXPECT_FALSE (fx->isFadingOut());
    EXPECT_EQ (fx->getSoftBypassState(), MasterEffectProcessor::Ramping);

    render (0.5f);
    EXPECT_NEAR (fx->getBypassGain(), reached + (1.0f - reached) / (float) rampBlocks, 1.0e-5f);

    for (int i = 0; i < rampBlocks - 1; ++i)
        render (0.5f);

    EXPECT_EQ (fx->getSoftBypassState(), MasterEffectProcessor::Active);

    render (0.5f);
    EXPECT_EQ (buffer.getSample (0, 200), -0.5f);
}

TEST_F (MasterEffectRender, SingleConnectionPairCrossfadesItsChannelOnce)
{
    // A stereo-pair matrix with one connection processes the same channel as both sides.
    fx->getMatrix().restoreFromValueTree (juce::ValueTree ("RoutingMatrix").setProperty ("Channel0", 0, nullptr));
    ASSERT_EQ (fx->getLeftSourceChannel(), 0);
    ASSERT_EQ (fx->getRightSourceChannel(), 0);

    fx->factor = -1.0f;
    fx->setBypassed (true, dispatch::dontDispatch);
    render (0.5f);

    for (int sample : { 0, 128, 255 })
    {
        const float g = rampGain (1.0f, 0.0f, sample);
        EXPECT_NEAR (buffer.getSample (0, sample), -0.5f * g + 0.5f * (1.0f - g), 1.0e-5f);
    }

    EXPECT_EQ (buffer.getSample (1, 7), 0.5f);
}

TEST_F (MasterEffectRender, MetersSeeWatchedChannelsOnBothSides)
{
    fx->factor = 2.0f;
    auto& m = fx->getMatrix();
    m.setPeakSmoothing (1.0f, 1.0f);
    m.addMeterWatcher (1);

    fillBuffer (buffer, 0.25f);
    buffer.setSample (1, 30, -0.375f);
    fx->renderWholeBuffer (buffer);

    EXPECT_EQ (m.getSourcePeak (0), 0.0f);
    EXPECT_EQ (m.getSourcePeak (1), 0.75f);
    EXPECT_EQ (m.getDestinationPeak (1), 0.75f);
    EXPECT_EQ (m.getDestinationPeak (0), 0.0f);
}

TEST_F (MasterEffectRender, TailFlagFollowsTheOutput)
{
    fx->tail = true;

    render (0.5f);
    EXPECT_TRUE (fx->isTailActive());

    render (0.0f);
    EXPECT_FALSE (fx->isTailActive());

    // An effect without a tail never reports one.
    fx->tail = false;
    render (0.5f);
    EXPECT_FALSE (fx->isTailActive());
}

} // namespace kobu::test
