#include "EffectTestHelpers.h"

namespace kobu::test
{

/** A whole-buffer effect in the chain of a stand-in generator, prepared at 44100 Hz with
    256-sample blocks (a ramp of 8 steps of 512 samples, 86 silent blocks to wait).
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

    /** The samples of a ramp at 44100 Hz: 8 steps of 512. */
    static constexpr int rampLength = 8 * MasterEffectProcessor::samplesPerRampStep;

    /** The wet gain of the crossfade a number of samples into its ramp. */
    static float rampGain (float from, float to, int samplesIntoRamp)
    {
        return from + (to - from) * (float) juce::jmin (samplesIntoRamp, rampLength) / (float) rampLength;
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

    // 4096 samples: 16 blocks of 256.
    for (int block = 1; block <= 16; ++block)
    {
        SCOPED_TRACE (block);
        render (0.5f);

        for (int sample : { 0, 100, 255 })
        {
            const float g = rampGain (1.0f, 0.0f, (block - 1) * 256 + sample);
            EXPECT_NEAR (buffer.getSample (0, sample), -0.5f * g + 0.5f * (1.0f - g), 1.0e-5f);
            EXPECT_NEAR (buffer.getSample (1, sample), -0.5f * g + 0.5f * (1.0f - g), 1.0e-5f);
        }

        EXPECT_EQ (fx->numTailResets, block == 16 ? 1 : 0);
    }

    EXPECT_EQ (fx->getSoftBypassState(), MasterEffectProcessor::Bypassed);
    EXPECT_EQ (fx->getDisplayValue (1), 0.0f);

    // From then on the input passes unprocessed.
    render (0.5f);
    EXPECT_EQ (fx->numApplyCalls, 16);
    EXPECT_EQ (buffer.getSample (0, 10), 0.5f);
}

TEST_F (MasterEffectRender, TheCrossfadeFollowsTheStreamWhateverTheBlockSizes)
{
    // The same stream of a ramp input, cut into blocks of 512, of 8, of 4096 and of changing
    // lengths (one ramp step ends inside a block, one block holds several steps, the ramp
    // ends inside a block): every cut gives the 512 render.
    const auto renderStream = [this] (std::vector<int> sizes)
    {
        fx->setSoftBypass (false, false);
        owner->prepareToPlay (44100.0, 4096);
        fx->factor = -1.0f;
        fx->setBypassed (true, dispatch::dontDispatch);

        std::vector<float> stream;
        juce::AudioBuffer<float> block (2, 4096);

        for (size_t b = 0; stream.size() < 6000; ++b)
        {
            const auto n = sizes[b % sizes.size()];
            block.setSize (2, n, false, false, true);

            for (int i = 0; i < n; ++i)
                for (int c = 0; c < 2; ++c)
                    block.setSample (c, i, 0.25f + 1.0e-4f * (float) (stream.size() + (size_t) i));

            if (fx->getSoftBypassState() != MasterEffectProcessor::Bypassed)
                fx->renderWholeBuffer (block);

            stream.insert (stream.end(), block.getReadPointer (0), block.getReadPointer (0) + n);
        }

        stream.resize (6000);
        return stream;
    };

    const auto reference = renderStream ({ 512 });

    for (const auto& sizes : std::vector<std::vector<int>> { { 8 }, { 4096 }, { 1, 4096, 7, 512 }, { 440, 448, 24 } })
    {
        SCOPED_TRACE (::testing::PrintToString (sizes));
        const auto stream = renderStream (sizes);

        for (size_t i = 0; i < stream.size(); ++i)
            ASSERT_NEAR (stream[i], reference[i], 1.0e-6f) << "sample " << i;
    }

    // Halfway through, wet and dry cancel; after 4096 samples the input passes.
    EXPECT_NEAR (reference[2048], 0.0f, 1.0e-5f);
    EXPECT_EQ (reference[5000], 0.25f + 1.0e-4f * 5000.0f);
}

TEST_F (MasterEffectRender, ToggledBypassReversesFromTheCurrentGain)
{
    fx->factor = -1.0f;
    fx->setBypassed (true, dispatch::dontDispatch);

    // Five blocks of 256: two and a half steps of 512 down, the turn halfway through a step.
    for (int i = 0; i < 5; ++i)
        render (0.5f);

    const float reached = fx->getBypassGain();
    EXPECT_NEAR (reached, rampGain (1.0f, 0.0f, 5 * 256), 1.0e-5f);

    fx->setBypassed (false, dispatch::dontDispatch);
    EXPECT_FALSE (fx->isFadingOut());
    EXPECT_EQ (fx->getSoftBypassState(), MasterEffectProcessor::Ramping);

    render (0.5f);
    EXPECT_NEAR (fx->getBypassGain(), reached + (1.0f - reached) * 256.0f / (float) rampLength, 1.0e-5f);

    for (int i = 0; i < 15; ++i)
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
