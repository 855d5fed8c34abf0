// The polyphonic filter: its attributes, when it filters the voices and when the summed
// signal, the 64-sample grid of the summed path and its tail, the display curve and its
// default filter statistics.

#include "EffectModuleTestHelpers.h"

#include "modules/effects/PolyFilterEffect.h"

#include "../../support/AllocationCounter.h"
#include "../../support/MessageLoop.h"

namespace kobu::test
{

// Runs one polyphonic filter through its two paths: the voice path, which can filter each voice by
// itself, and the summed path, which filters the mixed signal. Each test starts with a new filter,
// prepared at 48 kHz for blocks of 256 samples. render() starts a voice, then for each block
// renders the modulation first, the voice second and the summed path last, on a copy of the
// voice's output. Which path filters depends on the envelopes in the modulation chains, so tests
// add, bypass or remove one and compare the two buffers with the input.
class PolyFilterEffectTest : public BuiltInEffectTest
{
protected:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 256;

    void SetUp() override
    {
        filter = create<PolyFilterEffect> ("PolyphonicFilter");
        filter->prepareToPlay (sampleRate, blockSize);
    }

    void set (int index, float value)               { filter->setAttribute (index, value, dispatch::dontDispatch); }

    /** Renders a voice through the effect as a sound generator's chain does, then the summed
        path on a copy of it; the last block may be shorter.
    */
    void render (int voiceIndex, juce::AudioBuffer<float>& voice, juce::AudioBuffer<float>& summed)
    {
        filter->startVoice (voiceIndex, KobuEvent (KobuEvent::Type::NoteOn, 1, 60, 100));

        for (int start = 0; start < voice.getNumSamples(); start += blockSize)
        {
            const int n = juce::jmin (blockSize, voice.getNumSamples() - start);
            filter->renderModulationSpan (0, n);

            // The block only refers to the voice's own samples, so the effect writes straight into
            // the caller's buffer.
            float* channels[2] = { voice.getWritePointer (0, start), voice.getWritePointer (1, start) };
            juce::AudioBuffer<float> block (channels, 2, n);
            filter->renderVoice (voiceIndex, block, 0, n);

            // Copied after renderVoice(), so the summed path receives what the voice path left. If
            // both paths filtered, the two buffers would differ.
            for (int c = 0; c < 2; ++c)
                summed.copyFrom (c, start, voice, c, start, n);

            float* summedChannels[2] = { summed.getWritePointer (0, start), summed.getWritePointer (1, start) };
            juce::AudioBuffer<float> summedBlock (summedChannels, 2, n);
            filter->renderNextBlock (summedBlock, 0, n);
        }
    }

    // The filter is prepared again once the envelope is in its chain, so that the preparation
    // covers the envelope too.
    TestEnvelope* addEnvelope (int chainIndex)
    {
        auto* e = new TestEnvelope (&mc, "Env" + juce::String (chainIndex));
        filter->getModulationChains()[chainIndex].getChain()->getHandler()->add (e, nullptr);
        filter->prepareToPlay (sampleRate, blockSize);
        return e;
    }

    std::unique_ptr<PolyFilterEffect> filter;
};

TEST_F (PolyFilterEffectTest, AttributesKeepTheirLimits)
{
    struct Case { int index; float value; float expected; };

    // The cases run in this order on one filter, so Quality is already 512 when it is set to 0.
    // Mode cuts the fraction off: 4.7 gives 4, where rounding would give 5.
    const Case cases[] = {
        { PolyFilterEffect::Quality, 100.0f, 256.0f },      // not a power of two
        { PolyFilterEffect::Quality, 512.0f, 512.0f },
        { PolyFilterEffect::Quality, 0.0f, 512.0f },
        { PolyFilterEffect::BipolarIntensity, 3.0f, 1.0f },
        { PolyFilterEffect::BipolarIntensity, -2.0f, -1.0f },
        { PolyFilterEffect::Mode, 4.7f, 4.0f },
    };

    for (const auto& c : cases)
    {
        set (c.index, c.value);
        EXPECT_EQ (filter->getAttribute (c.index), c.expected) << c.index << " " << c.value;
    }

    EXPECT_EQ (filter->getDefaultValue (7), 1.0f);
    EXPECT_EQ (filter->getDescription(), "The filter module of KOBU.");
}

TEST_F (PolyFilterEffectTest, WithoutVoiceModulationTheSummedSignalIsFilteredAndTheVoicesPass)
{
    set (PolyFilterEffect::Frequency, 300.0f);
    EXPECT_FALSE (filter->isPolyphonic());

    auto voice = makeSine (4096, 0.5f, 8000.0, sampleRate);
    const auto input = voice;
    juce::AudioBuffer<float> summed (2, voice.getNumSamples());

    // Created after the test's own buffers, so that only allocations made while rendering count.
    // The blocks in render() refer to existing samples and need none.
    ScopedAllocationCounter allocations;
    render (0, voice, summed);
    EXPECT_EQ (allocations.getCount(), 0);

    // Compared for equality, without a tolerance: the voice path must leave the samples untouched,
    // not merely close.
    for (int i = 0; i < voice.getNumSamples(); ++i)
        ASSERT_EQ (voice.getSample (0, i), input.getSample (0, i)) << i;

    // Only the second half is measured, which leaves the filter 2048 samples to settle. The limit
    // of 0.05 is a tenth of the sine's 0.5, so at least 20 dB must be gone.
    EXPECT_LT (summed.getMagnitude (0, 2048, 2048), 0.05f);
    EXPECT_TRUE (allFinite (summed));
}

TEST_F (PolyFilterEffectTest, AnEnvelopeInTheGainChainMakesItFilterEachVoice)
{
    set (PolyFilterEffect::Frequency, 300.0f);
    set (PolyFilterEffect::Mode, (float) FilterBank::LowPass);

    // While monophonic, the polyphonic bank is left alone.
    EXPECT_EQ (filter->getPolyphonicBank().getMode(), PolyFilterEffect::defaultMode);

    addEnvelope (PolyFilterEffect::GainChain);
    ASSERT_TRUE (filter->isPolyphonic());

    // Becoming polyphonic re-applied Frequency, Q, Gain and Mode to the polyphonic bank.
    EXPECT_EQ (filter->getPolyphonicBank().getMode(), (int) FilterBank::LowPass);
    EXPECT_DOUBLE_EQ (filter->getPolyphonicBank().getFrequency(), 300.0);

    auto voice = makeSine (4096, 0.5f, 8000.0, sampleRate);
    juce::AudioBuffer<float> summed (2, voice.getNumSamples());
    render (3, voice, summed);

    EXPECT_LT (voice.getMagnitude (0, 2048, 2048), 0.05f);

    // The summed path does not filter a second time.
    for (int i = 0; i < voice.getNumSamples(); ++i)
        ASSERT_EQ (summed.getSample (0, i), voice.getSample (0, i)) << i;

    // Bypassing the envelope makes it monophonic again.
    auto* gainChain = filter->getModulationChains()[PolyFilterEffect::GainChain].getChain();
    // Makes sure that child 0 exists, and that it is the only envelope whose state can decide the
    // result below.
    ASSERT_EQ (gainChain->getNumChildProcessors(), 1);
    // The envelope stays in the chain, so the answer must depend on active envelopes and not on
    // how many the chain holds.
    gainChain->getChildProcessor (0)->setBypassed (true);
    EXPECT_FALSE (filter->isPolyphonic());

    // And so does removing it, once it is switched on again.
    gainChain->getChildProcessor (0)->setBypassed (false);
    // Without this check the result after the removal could still come from the bypass.
    ASSERT_TRUE (filter->isPolyphonic());
    gainChain->getHandler()->remove (gainChain->getChildProcessor (0));
    EXPECT_FALSE (filter->isPolyphonic());
}

TEST_F (PolyFilterEffectTest, TheSummedPathKeepsItsGridAcrossCalls)
{
    filter->startVoice (0, KobuEvent (KobuEvent::Type::NoteOn, 1, 60, 100));

    juce::AudioBuffer<float> b (2, 100);
    b.clear();

    struct Step { int numSamples; int phaseAfter; };
    // The phase is the running sample count modulo 64: 100 leaves 36, 36 + 100 = 136 leaves 8, 8 +
    // 56 = 64 leaves 0, a full 64 stays at 0, and one more sample gives 1. No step may exceed the
    // 100 samples of the buffer.
    const Step steps[] = { { 100, 36 }, { 100, 8 }, { 56, 0 }, { 64, 0 }, { 1, 1 } };

    for (const auto& s : steps)
    {
        filter->renderModulationSpan (0, s.numSamples);
        filter->renderNextBlock (b, 0, s.numSamples);
        EXPECT_EQ (filter->getGridPhase(), s.phaseAfter) << s.numSamples;
    }
}

TEST_F (PolyFilterEffectTest, TheSummedFilterStops32CallsAfterTheLastVoice)
{
    filter->startVoice (0, KobuEvent (KobuEvent::Type::NoteOn, 1, 60, 100));
    EXPECT_TRUE (filter->isMonophonicActive());

    juce::AudioBuffer<float> b (2, 64);
    b.clear();

    // A voice rendered in a span keeps the tail full.
    filter->applyEffect (0, b, 0, 64);
    EXPECT_EQ (filter->getMonophonicTailCounter(), PolyFilterEffect::monophonicTailLength);

    // The tail counts calls, not samples. The check stands before the render, so the filter must
    // still be active going into the last call and idle only after it.
    for (int call = 1; call <= PolyFilterEffect::monophonicTailLength; ++call)
    {
        EXPECT_TRUE (filter->isMonophonicActive()) << call;
        filter->renderNextBlock (b, 0, 64);
    }

    EXPECT_FALSE (filter->isMonophonicActive());

    // While idle, the summed signal passes.
    auto sine = makeSine (64, 0.5f, 8000.0, sampleRate);
    const auto input = sine;
    // At 100 Hz a running filter would clearly change the 8 kHz sine, so equal samples show that
    // it is idle.
    set (PolyFilterEffect::Frequency, 100.0f);
    filter->renderNextBlock (sine, 0, 64);

    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (sine.getSample (0, i), input.getSample (0, i));
}

TEST_F (PolyFilterEffectTest, ARestoredStateWithoutFrequencyRunsAtTwentyHertz)
{
    auto v = filter->storeAsValueTree();
    v.removeProperty ("Frequency", nullptr);
    filter->restoreFromValueTree (v);

    // The attribute reports the missing value as 0, while the curve below is that of 20 Hz. The
    // limit applies to the frequency the filter runs at, not to the stored attribute.
    EXPECT_EQ (filter->getAttribute (PolyFilterEffect::Frequency), 0.0f);

    const auto display = filter->getDisplayCoefficients();
    const auto expected = FilterBank::getDisplayCoefficients (PolyFilterEffect::defaultMode, 20.0, 1.0, 1.0, sampleRate);

    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ (display.coefficients.coefficients[i], expected.coefficients.coefficients[i]);
}

TEST_F (PolyFilterEffectTest, TheDisplayShowsTheSummedPathsModulatedCurve)
{
    set (PolyFilterEffect::Mode, (float) FilterBank::Peak);
    set (PolyFilterEffect::Frequency, 1000.0f);
    set (PolyFilterEffect::Gain, 6.0f);

    // Silence is enough here, as the curve is computed from the filter's coefficients and not from
    // the audio. The span and the block still have to be rendered before the curve is fetched.
    juce::AudioBuffer<float> b (2, 64);
    b.clear();
    filter->startVoice (0, KobuEvent (KobuEvent::Type::NoteOn, 1, 60, 100));
    filter->renderModulationSpan (0, 64);
    filter->renderNextBlock (b, 0, 64);

    FilterDataObject::CoefficientData d;
    ASSERT_TRUE (filter->fillCoefficientData (d));

    // A 6 dB peak at 1 kHz.
    EXPECT_NEAR (toDecibels (d.getMagnitude (1000.0 / sampleRate)), 6.0, 0.05);
}

TEST_F (PolyFilterEffectTest, AFreshFilterDescribesOneDraggableBand)
{
    auto stats = filter->getFilterStatistics();
    ASSERT_NE (stats, nullptr);

    EXPECT_EQ (stats->getNumFilterBands(), 1);
    EXPECT_EQ (stats->getParameterForDragAction (ProcessorFilterStatistics::DragX), (int) ProcessorFilterStatistics::FrequencyParameter);
    // A drag is resolved in two steps: the action gives a filter parameter, then the band and that
    // parameter give the attribute to change.
    EXPECT_EQ (stats->getAttributeIndex (0, stats->getParameterForDragAction (ProcessorFilterStatistics::DragX)),
               (int) PolyFilterEffect::Frequency);
    EXPECT_EQ (stats->getAttributeIndex (0, ProcessorFilterStatistics::GainParameter), (int) PolyFilterEffect::Gain);
    EXPECT_EQ (stats->getFFTBuffer(), nullptr);

    const auto& description = filter->getCustomStatisticsData();
    EXPECT_EQ ((int) description["FilterDataSlot"], 0);
    EXPECT_EQ (description["DragActions"]["DragX"].toString(), "Freq");

    // Its curve comes from the filter data of slot 0.
    EXPECT_TRUE (runMessageLoopUntil ("the filter data to hold the curve", [&] { return ! stats->getCoefficients (0).isOff(); }));
    EXPECT_TRUE (stats->getCoefficients (1).isOff());
}

} // namespace kobu::test

namespace kobu::test
{

// Uses the base fixture, since it creates its modules by type name and needs no prepared filter.
TEST_F (BuiltInEffectTest, FilterHostsStartWithTheDefaultDraggableDescription)
{
    for (auto* type : { "PolyphonicFilter", "Hardcoded Master FX", "ScriptFX" })
    {
        auto fx = create (type, "Host");
        // The cast gives null for a module without this interface. The assertion then ends the
        // whole test, so the types after it are not checked.
        auto* holder = dynamic_cast<ProcessorWithCustomFilterStatistics*> (fx.get());
        ASSERT_NE (holder, nullptr) << type;

        auto stats = holder->getFilterStatistics();
        ASSERT_NE (stats, nullptr) << type;
        EXPECT_EQ (stats->getNumFilterBands(), 1) << type;
        EXPECT_EQ ((int) holder->getCustomStatisticsData()["FilterDataSlot"], 0) << type;
        EXPECT_EQ (holder->getCustomStatisticsData()["DragActions"]["DragX"].toString(), "Freq") << type;
        EXPECT_EQ (stats->getParameterForDragAction (ProcessorFilterStatistics::DragX), (int) ProcessorFilterStatistics::FrequencyParameter) << type;
    }
}

} // namespace kobu::test
