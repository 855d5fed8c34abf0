#include "ModulatorTestHelpers.h"

#include "nodegraph/envelope/flex_ahdsr.h"

namespace kobu::test
{

/** A flexible AHDSR envelope in a constant-value generator's gain chain at 48 kHz (control
    rate 6000 Hz); the generator's voices carry the events that start them.
*/
class FlexAhdsrEnvelopeTest : public ModulatorUnitTest
{
protected:
    using State = vantra::envelope::pimpl::flex_ahdsr_state;

    void SetUp() override
    {
        synth = makeDcSynth (4);
        envelope = new FlexAhdsrEnvelope (&mc, "Flex", 4, Modulation::Gain);
        synth->getGainChain()->getHandler()->add (envelope, nullptr);
        envelope->prepareToPlay (48000.0, 512);
    }

    float start (int voiceIndex)
    {
        auto e = note (60, 100, 1, (uint16_t) (voiceIndex + 1));
        synth->getVoiceAt (voiceIndex)->setCurrentEvent (e);
        return envelope->startVoice (voiceIndex);
    }

    const State& stateOf (int voiceIndex) const     { return envelope->getEngine().getState (voiceIndex); }

    std::unique_ptr<TestDcSynth> synth;
    FlexAhdsrEnvelope* envelope = nullptr;
};

TEST_F (FlexAhdsrEnvelopeTest, ANewModuleRunsItsAttributesDefaults)
{
    FlexAhdsrEnvelope fresh (&mc, "Fresh", 4, Modulation::Gain);
    fresh.prepareToPlay (48000.0, 512);

    // Decay 100 ms is 600 control samples (the engine alone starts with 300 ms).
    EXPECT_EQ (fresh.getAttribute (FlexAhdsrEnvelope::Decay), 100.0f);
    EXPECT_FLOAT_EQ (fresh.getEngine().getState (0).records[State::Decay].time, 600.0f);
    EXPECT_FLOAT_EQ (fresh.getEngine().getState (0).records[State::Attack].time, 30.0f);
    EXPECT_FLOAT_EQ (fresh.getEngine().getState (0).records[State::Sustain].level.target, 0.5f);

    // Defaults of 1.0 for every attribute but Monophonic.
    EXPECT_EQ (fresh.getDefaultValue (FlexAhdsrEnvelope::Decay), 1.0f);
    EXPECT_EQ (fresh.getDefaultValue (EnvelopeModulator::Monophonic), 0.0f);
}

TEST_F (FlexAhdsrEnvelopeTest, NoteModeWithoutAttackHoldAndDecaySustainsAtOnce)
{
    set (*envelope, FlexAhdsrEnvelope::Attack, 0.0f);
    set (*envelope, FlexAhdsrEnvelope::Hold, 0.0f);
    set (*envelope, FlexAhdsrEnvelope::Decay, 0.0f);
    set (*envelope, FlexAhdsrEnvelope::Sustain, 0.6f);

    EXPECT_FLOAT_EQ (start (0), 0.6f);
    EXPECT_FLOAT_EQ (steps (*envelope, 0, 64)[63], 0.6f);
    EXPECT_TRUE (envelope->isPlaying (0));

    envelope->stopVoice (0);
    steps (*envelope, 0, 6000);
    EXPECT_FALSE (envelope->isPlaying (0));
}

TEST_F (FlexAhdsrEnvelopeTest, PlaybackModesDecideWhatHappensAfterTheDecay)
{
    struct Case { float mode; bool reachesReleaseWithKeyHeld; bool playsAfterCycle; };

    // Trigger runs through to its end; Note waits in the sustain; Loop starts again.
    const Case cases[] = { { 0.0f, true, false }, { 1.0f, false, true }, { 2.0f, true, true } };

    set (*envelope, FlexAhdsrEnvelope::Attack, 10.0f);
    set (*envelope, FlexAhdsrEnvelope::Decay, 10.0f);
    set (*envelope, FlexAhdsrEnvelope::Release, 10.0f);

    for (const auto& c : cases)
    {
        set (*envelope, FlexAhdsrEnvelope::PlaybackMode, c.mode);
        start (1);

        bool sawRelease = false;

        for (int i = 0; i < 40; ++i)
        {
            steps (*envelope, 1, 8);
            sawRelease = sawRelease || stateOf (1).stage == State::Release;
        }

        EXPECT_EQ (sawRelease, c.reachesReleaseWithKeyHeld) << c.mode;
        EXPECT_EQ (envelope->isPlaying (1), c.playsAfterCycle) << c.mode;

        envelope->stopVoice (1);
        steps (*envelope, 1, 2000);
        envelope->reset (1);
    }
}

TEST_F (FlexAhdsrEnvelopeTest, TheSegmentsFollowTheirCurvesLevelsAndTheGate)
{
    // Attack, decay and release of 10 ms are 60 control samples each; the values are set
    // before a prepare, so that no curve or level is still gliding.
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, float>> attributes;
        int releaseAfter;           // control samples after the start, or -1 for no note-off
        int at;                     // index into the values after the start
        float expected, tolerance;
    };

    const Case cases[] = {
        { "a curve of 0.5 is a straight attack", { { FlexAhdsrEnvelope::AttackCurve, 0.5f } }, -1, 29, 0.5f, 0.01f },
        { "a curve of 1 starts slowly", { { FlexAhdsrEnvelope::AttackCurve, 1.0f } }, -1, 29, 0.0f, 0.01f },
        { "a curve of 0 starts fast", { { FlexAhdsrEnvelope::AttackCurve, 0.0f } }, -1, 29, 1.0f, 0.01f },
        { "the attack peaks at the attack level", { { FlexAhdsrEnvelope::AttackLevel, 0.8f } }, -1, 59, 0.8f, 0.01f },
        { "a sustain above the attack level is the peak", { { FlexAhdsrEnvelope::AttackLevel, 0.3f }, { FlexAhdsrEnvelope::Sustain, 0.7f } }, -1, 59, 0.7f, 0.01f },
        { "and the decay stays there", { { FlexAhdsrEnvelope::AttackLevel, 0.3f }, { FlexAhdsrEnvelope::Sustain, 0.7f } }, -1, 100, 0.7f, 0.01f },
        { "without an attack the note starts at the attack level", { { FlexAhdsrEnvelope::Attack, 0.0f }, { FlexAhdsrEnvelope::Hold, 10.0f } }, -1, 0, 1.0f, 0.001f },
        { "the note waits in the sustain", {}, -1, 400, 0.5f, 0.001f },
        { "a release during the attack starts from the value reached", { { FlexAhdsrEnvelope::ReleaseCurve, 0.5f } }, 30, 60, 0.25f, 0.02f },
        { "a release of 0 ends at once", { { FlexAhdsrEnvelope::Release, 0.0f } }, 150, 151, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        const std::pair<int, float> base[] = {
            { FlexAhdsrEnvelope::PlaybackMode, 1.0f }, { FlexAhdsrEnvelope::Attack, 10.0f }, { FlexAhdsrEnvelope::Hold, 0.0f },
            { FlexAhdsrEnvelope::Decay, 10.0f }, { FlexAhdsrEnvelope::Sustain, 0.5f }, { FlexAhdsrEnvelope::Release, 10.0f },
            { FlexAhdsrEnvelope::AttackLevel, 1.0f }, { FlexAhdsrEnvelope::AttackCurve, 0.5f },
            { FlexAhdsrEnvelope::DecayCurve, 0.5f }, { FlexAhdsrEnvelope::ReleaseCurve, 0.5f },
        };

        for (const auto& [index, value] : base)
            set (*envelope, index, value);

        for (const auto& [index, value] : c.attributes)
            set (*envelope, index, value);

        envelope->prepareToPlay (48000.0, 512);
        start (0);

        std::vector<float> values;

        if (c.releaseAfter >= 0)
        {
            values = steps (*envelope, 0, c.releaseAfter);
            envelope->stopVoice (0);
            const auto after = steps (*envelope, 0, 300);
            values.insert (values.end(), after.begin(), after.end());
        }
        else
        {
            values = steps (*envelope, 0, 600);
        }

        ASSERT_LT ((size_t) c.at, values.size());
        EXPECT_NEAR (values[(size_t) c.at], c.expected, c.tolerance);

        envelope->reset (0);
    }
}

TEST_F (FlexAhdsrEnvelopeTest, NegativeTimesPlayAsZero)
{
    // Kept as given, a negative time left the stage without a length: the note never sounded,
    // or its voice never ended after the note-off.
    struct Case { int attribute; float startValue; };

    const Case cases[] = {
        { FlexAhdsrEnvelope::Attack, 1.0f },     // no ramp: the note starts at the attack level
        { FlexAhdsrEnvelope::Release, 0.0f },    // the attack rises from 0; the note-off ends the voice
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attribute);

        set (*envelope, FlexAhdsrEnvelope::PlaybackMode, 1.0f);
        set (*envelope, FlexAhdsrEnvelope::Attack, 10.0f);
        set (*envelope, FlexAhdsrEnvelope::Hold, 10.0f);
        set (*envelope, FlexAhdsrEnvelope::Release, 10.0f);
        set (*envelope, c.attribute, -10.0f);
        envelope->prepareToPlay (48000.0, 512);

        EXPECT_FLOAT_EQ (start (0), c.startValue);

        steps (*envelope, 0, 200);
        EXPECT_TRUE (envelope->isPlaying (0));
        EXPECT_EQ (envelope->getAttribute (c.attribute), -10.0f);

        // Past the 60 control samples of a 10 ms release.
        envelope->stopVoice (0);
        steps (*envelope, 0, 100);
        EXPECT_FALSE (envelope->isPlaying (0));

        envelope->reset (0);
    }
}

TEST_F (FlexAhdsrEnvelopeTest, RestoreAppliesEveryValueAndMissingOnesAsZero)
{
    set (*envelope, FlexAhdsrEnvelope::PlaybackMode, 2.0f);
    auto tree = envelope->storeAsValueTree();
    tree.removeProperty ("Mode", nullptr);
    tree.removeProperty ("AttackLevel", nullptr);

    envelope->restoreFromValueTree (tree);
    EXPECT_EQ (envelope->getAttribute (FlexAhdsrEnvelope::PlaybackMode), 0.0f);

    // The voice takes the restored values up at its next block.
    steps (*envelope, 0, 1);
    EXPECT_EQ (stateOf (0).mode, State::Trigger);

    // Without "AttackLevel" the attack peaks at the sustain level.
    EXPECT_FLOAT_EQ (stateOf (0).records[State::Attack].level.target, envelope->getAttribute (FlexAhdsrEnvelope::Sustain));
}

TEST_F (FlexAhdsrEnvelopeTest, GraphDragsBecomeAttributeChanges)
{
    envelope->getEngine().setParameterFromDisplay (2, 250.0);
    EXPECT_EQ (envelope->getAttribute (FlexAhdsrEnvelope::Decay), 250.0f);
    EXPECT_FLOAT_EQ (stateOf (3).records[State::Decay].time, 600.0f);

    // Every voice takes the new decay up at its next block.
    steps (*envelope, 3, 1);
    EXPECT_FLOAT_EQ (stateOf (3).records[State::Decay].time, 1500.0f);

    auto* ring = envelope->getDisplayBuffer (0);
    ASSERT_NE (ring, nullptr);
    ASSERT_NE (ring->getPropertyObject(), nullptr);
    EXPECT_EQ (ring->getPropertyObject()->getClassIndex(), flex_ahdsr_base::displayPropertyType);
}

TEST_F (FlexAhdsrEnvelopeTest, AMonophonicEnvelopeRestartsOnlyAsRetriggerSays)
{
    // Attack 10 ms (60 control samples), decay 10 ms to the sustain of 0.5, Note mode.
    struct Case { float retrigger; bool restarts; };
    const Case cases[] = { { 0.0f, false }, { 1.0f, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.retrigger);

        FlexAhdsrEnvelope mono (&mc, "Mono", 4, Modulation::Gain);
        set (mono, EnvelopeModulator::Monophonic, 1.0f);
        set (mono, EnvelopeModulator::Retrigger, c.retrigger);
        set (mono, FlexAhdsrEnvelope::Attack, 10.0f);
        set (mono, FlexAhdsrEnvelope::Decay, 10.0f);
        mono.prepareToPlay (48000.0, 512);

        const auto press = [&] (int voice, int key)
        {
            auto e = note (key, 100, 1, (uint16_t) (voice + 1));
            mono.handleKobuEvent (e);
            return mono.startVoice (voice);
        };

        press (0, 60);
        steps (mono, 0, 30);
        const auto& state = mono.getEngine().getState (0);
        ASSERT_EQ (state.stage, State::Attack);
        const float reached = state.lastOutput;

        // A second key while the first is held.
        press (1, 62);
        EXPECT_EQ (state.stage, State::Attack);

        if (c.restarts)
            EXPECT_NEAR (state.startValue, reached, 1.0e-4f) << "a restart rises from the value reached";
        else
            EXPECT_GT (state.position, 30.0f) << "the running attack continues";

        // Letting go of one of the two keys does not release the envelope; the last one does.
        mono.handleKobuEvent (release (60));
        mono.stopVoice (0);
        steps (mono, 1, 200);
        EXPECT_EQ (state.stage, State::Sustain);

        mono.handleKobuEvent (release (62));
        mono.stopVoice (1);
        EXPECT_EQ (state.stage, State::Release);
    }
}

TEST_F (FlexAhdsrEnvelopeTest, ALoopStartsEachCycleWhereThePreviousEnded)
{
    // Attack 10 ms to 1, decay 10 ms to 0.5, release 10 ms with a slow curve: the release
    // does not quite reach 0 within its 60 samples.
    set (*envelope, FlexAhdsrEnvelope::PlaybackMode, 2.0f);
    set (*envelope, FlexAhdsrEnvelope::Attack, 10.0f);
    set (*envelope, FlexAhdsrEnvelope::Decay, 10.0f);
    set (*envelope, FlexAhdsrEnvelope::Release, 10.0f);
    set (*envelope, FlexAhdsrEnvelope::ReleaseCurve, 0.0f);
    envelope->prepareToPlay (48000.0, 512);
    start (0);

    int attacks = 0;
    int previousStage = stateOf (0).stage;

    for (int i = 0; i < 600; ++i)
    {
        const float before = stateOf (0).lastOutput;
        steps (*envelope, 0, 1);

        if (stateOf (0).stage == State::Attack && previousStage != State::Attack)
        {
            ++attacks;
            EXPECT_NEAR (stateOf (0).startValue, before, 1.0e-4f) << "cycle " << attacks;
        }

        previousStage = stateOf (0).stage;
    }

    EXPECT_GE (attacks, 2);
    EXPECT_TRUE (envelope->isPlaying (0));
}

} // namespace kobu::test
