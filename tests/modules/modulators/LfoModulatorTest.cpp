#include "ModulatorTestHelpers.h"

#include "complexdata/SliderPackData.h"
#include "complexdata/Table.h"
#include "support/LockHeldByAnotherThread.h"

#include <cmath>

namespace kobu::test
{

/** An LFO in gain mode prepared at 48 kHz (control rate 6000 Hz), without fade-in and
    smoothing, so that its values are the waveform itself.
*/
class LfoModulatorTest : public ModulatorUnitTest
{
protected:
    void SetUp() override
    {
        lfo = std::make_unique<LfoModulator> (&mc, "LFO", Modulation::Gain);
        lfo->prepareToPlay (48000.0, 512);
        set (*lfo, LfoModulator::FadeIn, 0.0f);
        set (*lfo, LfoModulator::SmoothingTime, 0.0f);
    }

    void noteOn (int number = 60)   { lfo->handleKobuEvent (note (number)); }
    void noteOff (int number = 60)  { lfo->handleKobuEvent (release (number)); }

    /** The control sample of the first peak after the values fell below a half: the length
        of a cycle that starts at its peak (0 when there is none).
    */
    static int cycleLength (const std::vector<float>& v)
    {
        bool fell = false;

        for (size_t i = 1; i + 1 < v.size(); ++i)
        {
            fell = fell || v[i] < 0.5f;

            if (fell && v[i] > 0.99f && v[i] >= v[i - 1] && v[i] >= v[i + 1])
                return (int) i;
        }

        return 0;
    }

    /** Four steps, one per 100 control samples, with the sliders below; null without a pack. */
    SliderPackData* makeFourSteps()
    {
        set (*lfo, LfoModulator::WaveFormType, (float) LfoModulator::Steps);
        set (*lfo, LfoModulator::NumSteps, 4.0f);
        set (*lfo, LfoModulator::Frequency, 60.0f);
        auto* pack = lfo->getSliderPack (0);

        for (int i = 0; pack != nullptr && i < 4; ++i)
            pack->setValue (i, sliders[i], juce::dontSendNotification);

        return pack;
    }

    static constexpr float sliders[] = { 0.2f, 0.4f, 0.6f, 0.8f };
    std::unique_ptr<LfoModulator> lfo;
};

TEST_F (LfoModulatorTest, SineStartsAtFullLevelAndFallsToSilenceHalfACycleLater)
{
    set (*lfo, LfoModulator::Frequency, 2.0f);
    noteOn();

    const auto v = steps (*lfo, 3001);

    EXPECT_FLOAT_EQ (v[0], 1.0f);
    EXPECT_NEAR (v[1500], 0.0f, 1.0e-4f);
    EXPECT_NEAR (v[3000], 1.0f, 1.0e-4f);
}

TEST_F (LfoModulatorTest, TempoSyncLengthsFollowTheHostTempo)
{
    struct Case { float tempoIndex; double bpm; int cycleSamples; };

    // At 6000 control samples a second: "1/4" at 120 bpm is 2 Hz; a tempo of 0 counts as
    // 120; an index of 19 and more plays as "1/4", a negative one as "1/1".
    const Case cases[] = { { 5.0f, 120.0, 3000 }, { 5.0f, 0.0, 3000 }, { 30.0f, 120.0, 3000 },
                           { 8.0f, 120.0, 1500 }, { 5.0f, 60.0, 6000 }, { -3.0f, 120.0, 12000 } };

    set (*lfo, LfoModulator::TempoSync, 1.0f);

    for (const auto& c : cases)
    {
        mc.setHostBpm (c.bpm);
        set (*lfo, LfoModulator::Frequency, c.tempoIndex);
        noteOn();
        EXPECT_NEAR (cycleLength (steps (*lfo, 13000)), c.cycleSamples, 1) << c.tempoIndex << " at " << c.bpm;
        noteOff();
    }
}

TEST_F (LfoModulatorTest, NoteOnsRetriggerUnlessLegatoOrIgnored)
{
    set (*lfo, LfoModulator::Frequency, 2.0f);

    struct Case { float legato, ignoreNoteOn; bool restarts; };
    const Case cases[] = { { 1.0f, 0.0f, false }, { 0.0f, 0.0f, true }, { 0.0f, 1.0f, false } };

    for (const auto& c : cases)
    {
        set (*lfo, LfoModulator::IgnoreNoteOn, 0.0f);
        set (*lfo, LfoModulator::Legato, c.legato);
        noteOn (60);
        steps (*lfo, 700);

        set (*lfo, LfoModulator::IgnoreNoteOn, c.ignoreNoteOn);
        steps (*lfo, 100);

        // A second key while the first is held.
        noteOn (62);
        const float value = steps (*lfo, 1)[0];

        if (c.restarts)
            EXPECT_FLOAT_EQ (value, 1.0f) << c.legato;
        else
            EXPECT_LT (value, 0.99f) << c.legato << " " << c.ignoreNoteOn;

        noteOff (62);
        noteOff (60);
    }

    // Switching IgnoreNoteOn on restarts the cycle once.
    set (*lfo, LfoModulator::IgnoreNoteOn, 0.0f);
    noteOn (64);
    steps (*lfo, 700);
    set (*lfo, LfoModulator::IgnoreNoteOn, 1.0f);
    EXPECT_FLOAT_EQ (steps (*lfo, 1)[0], 1.0f);

    // Sent again while it is on (a host's automation, a preset that holds it), it is no switch:
    // the cycle runs on.
    steps (*lfo, 700);
    set (*lfo, LfoModulator::IgnoreNoteOn, 1.0f);
    EXPECT_LT (steps (*lfo, 1)[0], 0.99f);
}

TEST_F (LfoModulatorTest, StepsPlayOnceOrCycle)
{
    auto* pack = makeFourSteps();
    ASSERT_NE (pack, nullptr);

    for (const bool loop : { false, true })
    {
        set (*lfo, LfoModulator::LoopEnabled, loop ? 1.0f : 0.0f);
        noteOn();
        const auto v = steps (*lfo, 800);

        // In gain mode a step gives its slider value, the middle of two steps at the change.
        for (int step = 0; step < 4; ++step)
            EXPECT_NEAR (v[(size_t) (step * 100 + 50)], sliders[step], 1.0e-5f) << loop;

        EXPECT_NEAR (v[450], loop ? sliders[0] : sliders[3], 1.0e-5f) << loop;
        EXPECT_NEAR (v[750], loop ? sliders[3] : sliders[3], 1.0e-5f) << loop;
        noteOff();
    }

    // The step count never falls below one.
    set (*lfo, LfoModulator::NumSteps, 0.0f);
    EXPECT_EQ (lfo->getAttribute (LfoModulator::NumSteps), 1.0f);
    noteOn();
    EXPECT_FALSE (std::isnan (steps (*lfo, 300)[250]));
}

TEST_F (LfoModulatorTest, StepsNeverWaitForThePackWhileAnotherThreadChangesIt)
{
    auto* pack = makeFourSteps();
    ASSERT_NE (pack, nullptr);

    set (*lfo, LfoModulator::LoopEnabled, 1.0f);
    noteOn();
    EXPECT_NEAR (steps (*lfo, 150)[140], sliders[1], 1.0e-5f);

    // A resize or a new set of values on the message thread holds the pack's write side.
    LockHeldByAnotherThread heldPack (pack->getDataLock());
    ASSERT_TRUE (heldPack.isHeld());

    // Two step changes go by while the pack is held: the level of the step before stays. The
    // step count, read as a script or a host reads it, is the one read last.
    const auto whileHeld = steps (*lfo, 200);
    const auto numStepsWhileHeld = lfo->getAttribute (LfoModulator::NumSteps);
    EXPECT_TRUE (heldPack.letGo()) << "the values waited for the other thread's change";
    EXPECT_EQ (numStepsWhileHeld, 4.0f);
    EXPECT_NEAR (whileHeld[190], sliders[1], 1.0e-5f);

    // Once the pack is free the steps are read again.
    EXPECT_NEAR (steps (*lfo, 100)[60], sliders[0], 1.0e-5f);
}

// The step count read while another thread holds the pack is the count read last by anyone,
// also when the audio thread has not played the steps (another waveform, or no block yet).
TEST_F (LfoModulatorTest, TheStepCountReadWhileThePackIsBusyIsTheLastOneReadAlsoWithoutSteps)
{
    struct Case { const char* name; int waveform; bool render; };
    const Case cases[] = { { "sine, rendered", LfoModulator::Sine, true },
                           { "steps, not rendered", LfoModulator::Steps, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SetUp();

        set (*lfo, LfoModulator::WaveFormType, (float) c.waveform);
        set (*lfo, LfoModulator::NumSteps, 7.0f);
        ASSERT_EQ (lfo->getAttribute (LfoModulator::NumSteps), 7.0f);

        if (c.render)
        {
            noteOn();
            steps (*lfo, 100);
        }

        auto* pack = lfo->getSliderPack (0);
        ASSERT_NE (pack, nullptr);

        LockHeldByAnotherThread heldPack (pack->getDataLock());
        ASSERT_TRUE (heldPack.isHeld());
        const auto numStepsWhileHeld = lfo->getAttribute (LfoModulator::NumSteps);
        EXPECT_TRUE (heldPack.letGo()) << "the count waited for the other thread's change";
        EXPECT_EQ (numStepsWhileHeld, 7.0f);
    }
}

// A step that begins while another thread holds the pack takes up its own level as soon as the
// pack is free, not only at the next step: a slow LFO would otherwise play a whole step (or,
// once, the rest of the note) at the level of the step before.
TEST_F (LfoModulatorTest, AStepThatBeganWhileThePackWasBusyTakesItsLevelOnceItIsFree)
{
    struct Case
    {
        const char* name;
        bool loop;
        int before, whileHeld;   // control samples before and while the pack is held
        float expectedAfter;     // the level right after, and one step later
        float expectedStepLater;
    };

    // One step per 100 control samples; sliders 0.2, 0.4, 0.6, 0.8.
    const Case cases[] = {
        { "looping: step 2 began while held", true, 150, 100, 0.6f, 0.8f },
        { "once: the last step began and ended while held", false, 250, 200, 0.8f, 0.8f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* pack = makeFourSteps();
        ASSERT_NE (pack, nullptr);
        set (*lfo, LfoModulator::LoopEnabled, c.loop ? 1.0f : 0.0f);

        noteOn();
        steps (*lfo, c.before);

        LockHeldByAnotherThread heldPack (pack->getDataLock());
        ASSERT_TRUE (heldPack.isHeld());
        steps (*lfo, c.whileHeld);
        ASSERT_TRUE (heldPack.letGo()) << "the values waited for the other thread's change";

        const auto after = steps (*lfo, 120);
        EXPECT_NEAR (after[0], c.expectedAfter, 1.0e-5f);
        EXPECT_NEAR (after[110], c.expectedStepLater, 1.0e-5f);
        noteOff();
    }
}

TEST_F (LfoModulatorTest, CustomTableOnceHoldsItsLastValue)
{
    set (*lfo, LfoModulator::WaveFormType, (float) LfoModulator::Custom);
    set (*lfo, LfoModulator::Frequency, 60.0f);     // a cycle of 100 control samples
    set (*lfo, LfoModulator::LoopEnabled, 0.0f);

    auto* table = lfo->getTable (0);
    ASSERT_NE (table, nullptr);
    const Table::GraphPoint points[] = { { 0.0f, 0.0f, 0.5f }, { 1.0f, 0.7f, 0.5f } };
    table->setGraphPoints (points, 2, juce::dontSendNotification);

    noteOn();
    const auto v = steps (*lfo, 400);

    // The table rises over the cycle, then its last value stays.
    EXPECT_LT (v[10], v[80]);
    EXPECT_NEAR (v[150], 0.7f, 1.0e-3f);
    EXPECT_NEAR (v[399], 0.7f, 1.0e-3f);
}

TEST_F (LfoModulatorTest, FadeInReachesFullDepthAfterItsTime)
{
    auto rate = std::make_unique<LfoModulator> (&mc, "Fading", Modulation::Gain);
    rate->prepareToPlay (44100.0, 512);
    set (*rate, LfoModulator::SmoothingTime, 0.0f);
    set (*rate, LfoModulator::FadeIn, 500.0f);
    rate->handleKobuEvent (note (60));

    int reached = 0;

    for (int i = 1; i <= 3000 && reached == 0; ++i)
    {
        steps (*rate, 1);

        if (rate->getFadeValue() >= 1.0f)
            reached = i;
    }

    // 500 ms at 5512.5 control samples a second.
    EXPECT_EQ (reached, 2757);
}

TEST_F (LfoModulatorTest, ANewLfoAnswersAndStoresItsDefaultsBeforeItIsPrepared)
{
    // As the modulator chain's factory makes it, before any host prepares it: a preset saved
    // now must keep the defaults that a restore reads back.
    auto fresh = build<LfoModulator> ("LFO", Modulation::Gain);
    ASSERT_NE (fresh, nullptr);

    for (int i = 0; i <= LfoModulator::IgnoreNoteOn; ++i)
        EXPECT_EQ (fresh->getAttribute (i), fresh->getDefaultValue (i)) << "attribute " << i;

    const auto stored = fresh->storeAsValueTree();
    EXPECT_EQ ((float) stored.getProperty ("SmoothingTime"), 5.0f);

    auto restored = build<LfoModulator> ("LFO", Modulation::Gain);
    restored->restoreFromValueTree (stored);
    restored->prepareToPlay (48000.0, 512);
    EXPECT_EQ (restored->getAttribute (LfoModulator::SmoothingTime), 5.0f);
}

TEST_F (LfoModulatorTest, RestoreWithoutFrequencyStandsStillAndKeepsTheLoopFlag)
{
    set (*lfo, LfoModulator::LoopEnabled, 0.0f);

    auto v = lfo->storeAsValueTree();
    EXPECT_TRUE (v.hasProperty ("WaveformType"));
    EXPECT_FALSE (v.hasProperty ("WaveFormType"));
    v.removeProperty ("Frequency", nullptr);
    v.removeProperty ("LoopEnabled", nullptr);

    lfo->restoreFromValueTree (v);
    EXPECT_EQ (lfo->getAttribute (LfoModulator::Frequency), 0.0f);
    EXPECT_EQ (lfo->getPhaseIncrement(), 0.0);
    EXPECT_EQ (lfo->getAttribute (LfoModulator::LoopEnabled), 0.0f);
}

TEST_F (LfoModulatorTest, FrequencyChainScalesTheRateAtTheRetrigger)
{
    set (*lfo, LfoModulator::Frequency, 2.0f);

    auto* half = new TestVoiceStart (&mc, "Half");
    lfo->getFrequencyChain()->getHandler()->add (half, nullptr);
    half->nextValue = 0.5f;

    noteOn();
    EXPECT_NEAR (cycleLength (steps (*lfo, 7000)), 6000, 1);
}

TEST_F (LfoModulatorTest, EachModeMapsTheFadedWaveAndItsIntensity)
{
    // The first control sample of a saw is its full raw value (f = 1). With a fade of one
    // second the fade level m after that sample is the curve's first step; with no fade it is
    // 1, and an intensity modulator of 0.5 then scales the mapped value the mode's way.
    const float a = std::exp (-std::log (1.3f / 0.3f) / 6000.0f);
    const float m = (1.0f - a) * 1.3f;

    struct Case { Modulation::Mode mode; bool bipolar; float faded; float halfIntensity; };

    const Case cases[] = {
        { Modulation::Gain,     false, 1.0f - m,            0.5f },
        { Modulation::Gain,     true,  1.0f - m,            0.5f },
        { Modulation::Pitch,    false, m,                   0.5f },
        { Modulation::Pitch,    true,  m + 0.5f * (1 - m),  0.75f },
        { Modulation::Pan,      true,  m + 0.5f * (1 - m),  0.75f },
        { Modulation::Offset,   false, m,                   0.5f },
        { Modulation::Raw,      false, 1.0f - m,            0.5f },
        { Modulation::Raw,      true,  m + 0.5f * (1 - m),  0.75f },
        { Modulation::Combined, false, 1.0f,                1.0f },
    };

    for (const auto& c : cases)
    {
        for (const bool withIntensity : { false, true })
        {
            LfoModulator l (&mc, "Mapped", c.mode);
            l.setBipolar (c.bipolar);
            l.prepareToPlay (48000.0, 512);
            set (l, LfoModulator::SmoothingTime, 0.0f);
            set (l, LfoModulator::WaveFormType, (float) LfoModulator::Saw);
            set (l, LfoModulator::Frequency, 1.0f);
            set (l, LfoModulator::FadeIn, withIntensity ? 0.0f : 1000.0f);

            if (withIntensity)
            {
                auto* half = new TestVoiceStart (&mc, "Half");
                l.getIntensityChain()->getHandler()->add (half, nullptr);
                half->nextValue = 0.5f;
            }

            l.handleKobuEvent (note (60));
            const float expected = withIntensity ? c.halfIntensity : c.faded;
            EXPECT_NEAR (steps (l, 1)[0], expected, 1.0e-6f) << "mode " << (int) c.mode << (c.bipolar ? " bipolar" : "")
                                                            << (withIntensity ? " at half intensity" : " fading");
        }
    }
}

TEST_F (LfoModulatorTest, RandomDrawsOncePerCycleAndHoldsItsValueOverARetrigger)
{
    // 46.875 Hz at 6000 control samples a second: 4 table units a sample, a cycle of 128.
    set (*lfo, LfoModulator::WaveFormType, (float) LfoModulator::Random);
    set (*lfo, LfoModulator::Frequency, 46.875f);
    noteOn();

    auto isHeld = [] (const std::vector<float>& v, size_t from, size_t to)
    {
        for (size_t i = from + 1; i <= to; ++i)
            if (v[i] != v[from])
                return false;

        return true;
    };

    // A cycle ends where the next step would reach it: the new value comes one sample early.
    const auto v = steps (*lfo, 400);
    EXPECT_TRUE (isHeld (v, 0, 126));
    EXPECT_NE (v[127], v[126]);
    EXPECT_TRUE (isHeld (v, 127, 254));
    EXPECT_NE (v[255], v[254]);

    for (const auto x : v)
        EXPECT_TRUE (x >= 0.0f && x <= 1.0f) << x;

    // After a retrigger the value drawn last stays until the first cycle boundary.
    noteOff();
    noteOn();
    const auto w = steps (*lfo, 200);
    EXPECT_TRUE (isHeld (w, 0, 126));
    EXPECT_EQ (w[0], v.back());
    EXPECT_NE (w[127], w[126]);
}

TEST_F (LfoModulatorTest, TheDisplayShowsTheWaveFromItsPhaseOffsetAndTheStepsAsBlocks)
{
    const float* values = nullptr;
    int numValues = 0;
    float normalise = 0.0f;

    // The sine starts at its peak (entry 0), falls through a half at entry 128.
    set (*lfo, LfoModulator::PhaseOffset, 0.25f);
    lfo->getWaveformTableValues (0, &values, numValues, normalise);
    ASSERT_EQ (numValues, 512);
    EXPECT_EQ (normalise, 1.0f);
    EXPECT_NEAR (values[0], 0.5f, 1.0e-6f);
    EXPECT_NEAR (values[128], 0.0f, 1.0e-6f);
    EXPECT_NEAR (values[384], 1.0f, 1.0e-6f);

    set (*lfo, LfoModulator::PhaseOffset, 0.0f);
    lfo->getWaveformTableValues (0, &values, numValues, normalise);
    EXPECT_NEAR (values[0], 1.0f, 1.0e-6f);

    // Four steps: each slider value fills a quarter of the display.
    set (*lfo, LfoModulator::WaveFormType, (float) LfoModulator::Steps);
    set (*lfo, LfoModulator::NumSteps, 4.0f);
    dispatchPendingMessages();
    auto* pack = lfo->getSliderPack (0);
    ASSERT_EQ (pack->getNumSliders(), 4);

    for (int i = 0; i < 4; ++i)
        pack->setValue (i, 0.1f * (float) (i + 1), juce::dontSendNotification);

    lfo->getWaveformTableValues (0, &values, numValues, normalise);
    ASSERT_EQ (numValues, 512);

    for (const auto& [entry, value] : { std::pair { 0, 0.1f }, { 127, 0.1f }, { 128, 0.2f }, { 383, 0.3f }, { 384, 0.4f }, { 511, 0.4f } })
        EXPECT_FLOAT_EQ (values[entry], value) << entry;
}

TEST_F (LfoModulatorTest, SyncToTheMasterClockPlacesThePhaseAtTheSongPosition)
{
    struct Case { float tempoIndex; double songPosition; float expected; };

    // "1/4" (one quarter a cycle) at 2.25 quarters: a quarter into the cycle, the sine at a
    // half. "1/1" (four quarters) at 3.5: 448 of 512, 0.5 cos (1.75 pi) + 0.5.
    const Case cases[] = { { 5.0f, 2.25, 0.5f }, { 0.0f, 3.5, 0.5f * std::cos (1.75f * 3.1415927f) + 0.5f } };

    set (*lfo, LfoModulator::TempoSync, 1.0f);
    set (*lfo, LfoModulator::SyncToMasterClock, 1.0f);

    for (const auto& c : cases)
    {
        set (*lfo, LfoModulator::Frequency, c.tempoIndex);
        noteOn();
        steps (*lfo, 37);

        lfo->onResync (c.songPosition);
        EXPECT_NEAR (steps (*lfo, 1)[0], c.expected, 1.0e-5f) << c.songPosition;

        lfo->onTransportChange (true, c.songPosition);
        EXPECT_NEAR (steps (*lfo, 1)[0], c.expected, 1.0e-5f) << "on play at " << c.songPosition;
        noteOff();
    }

    // A stopped transport, or sync switched off, leaves the phase where it is: the slow
    // "1/1" cycle stays at its peak for these few samples.
    noteOn();
    EXPECT_FLOAT_EQ (steps (*lfo, 1)[0], 1.0f);
    lfo->onTransportChange (false, 2.25);
    EXPECT_GT (steps (*lfo, 1)[0], 0.999f);

    set (*lfo, LfoModulator::SyncToMasterClock, 0.0f);
    lfo->onResync (2.25);
    EXPECT_GT (steps (*lfo, 1)[0], 0.999f);
}

} // namespace kobu::test
