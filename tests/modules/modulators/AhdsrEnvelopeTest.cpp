#include "ModulatorTestHelpers.h"

#include "support/MessageLoop.h"

#include <atomic>
#include <cmath>
#include <optional>
#include <thread>

namespace kobu::test
{

/** An AHDSR envelope of four voices prepared at 44.1 kHz (control rate 5512.5 Hz). */
class AhdsrEnvelopeTest : public ModulatorUnitTest
{
protected:
    void SetUp() override
    {
        envelope = std::make_unique<AhdsrEnvelope> (&mc, "AHDSR", 4, Modulation::Gain);
        envelope->prepareToPlay (44100.0, 512);
    }

    AhdsrEnvelope::Stage stageOf (int voiceIndex) const
    {
        auto* s = envelope->getState (voiceIndex);
        return s != nullptr ? s->stage : AhdsrEnvelope::Stage::Idle;
    }

    /** Steps a voice one value at a time until its stage leaves the given one; returns the
        number of steps (0 when it does not within the limit).
    */
    int stepsInStage (int voiceIndex, AhdsrEnvelope::Stage stage, int limit = 100000)
    {
        for (int i = 1; i <= limit; ++i)
        {
            steps (*envelope, voiceIndex, 1);

            if (stageOf (voiceIndex) != stage)
                return i;
        }

        return 0;
    }

    /** Starts a voice without attack and hold and with a 1 ms decay, and steps it into its
        sustain (at the default 0 dB).
    */
    ::testing::AssertionResult startVoiceIntoItsSustain (int voiceIndex)
    {
        set (*envelope, AhdsrEnvelope::Attack, 0.0f);
        set (*envelope, AhdsrEnvelope::Hold, 0.0f);
        set (*envelope, AhdsrEnvelope::Decay, 1.0f);
        envelope->startVoice (voiceIndex);
        steps (*envelope, voiceIndex, 200);

        if (stageOf (voiceIndex) != AhdsrEnvelope::Stage::Sustain)
            return ::testing::AssertionFailure() << "voice " << voiceIndex << " is not in its sustain";

        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<AhdsrEnvelope> envelope;
};

TEST_F (AhdsrEnvelopeTest, HoldLastsItsTimeInControlSteps)
{
    set (*envelope, AhdsrEnvelope::Attack, 0.0f);
    set (*envelope, AhdsrEnvelope::Hold, 10.0f);

    // Attack 0 starts in the hold at once: the first value is the attack level.
    EXPECT_FLOAT_EQ (envelope->startVoice (0), 1.0f);
    EXPECT_EQ (stageOf (0), AhdsrEnvelope::Stage::Hold);

    // 10 ms at 5512.5 Hz: 55.1 steps.
    EXPECT_EQ (stepsInStage (0, AhdsrEnvelope::Stage::Hold) + 1, 56);
}

TEST_F (AhdsrEnvelopeTest, AttackStartsAtTheAttackLevelWhenItsTimeIsZero)
{
    struct Case { float attackMs, attackLevelDb, sustainDb, holdMs; float firstValue; AhdsrEnvelope::Stage stage; };

    // An attack below 1 ms completes in one step, also to a level above 0 dB; with hold 0 the
    // decay starts in the same step. Without an attack the hold stays at the attack level, also below the sustain (the
    // decay then rises to it).
    const Case cases[] = { { 0.0f, -6.0f, -12.0f, 10.0f, 0.5011872f, AhdsrEnvelope::Stage::Hold },
                           { 0.0f, -6.0f, 0.0f, 10.0f, 0.5011872f, AhdsrEnvelope::Stage::Hold },
                           { 0.5f, 0.0f, -12.0f, 10.0f, 1.0f, AhdsrEnvelope::Stage::Hold },
                           { 0.5f, 6.0f, -12.0f, 10.0f, 1.9952623f, AhdsrEnvelope::Stage::Hold },
                           { 0.0f, 0.0f, -12.0f, 0.0f, -1.0f, AhdsrEnvelope::Stage::Decay } };

    for (const auto& c : cases)
    {
        set (*envelope, AhdsrEnvelope::Attack, c.attackMs);
        set (*envelope, AhdsrEnvelope::AttackLevel, c.attackLevelDb);
        set (*envelope, AhdsrEnvelope::Sustain, c.sustainDb);
        set (*envelope, AhdsrEnvelope::Hold, c.holdMs);

        const float first = envelope->startVoice (1);

        if (c.firstValue >= 0.0f)
            EXPECT_NEAR (first, c.firstValue, 1.0e-5f) << c.attackMs << " ms, sustain " << c.sustainDb;
        else
            EXPECT_LT (first, 1.0f) << c.attackMs;

        EXPECT_EQ (stageOf (1), c.stage) << c.attackMs << " ms, sustain " << c.sustainDb;

        if (c.stage == AhdsrEnvelope::Stage::Hold)
        {
            for (auto v : steps (*envelope, 1, 20))
                EXPECT_NEAR (v, c.firstValue, 1.0e-5f) << "the hold keeps the level, sustain " << c.sustainDb;
        }
    }
}

TEST_F (AhdsrEnvelopeTest, AttackCurveShapesTheRise)
{
    // After a tenth of a 20 ms attack: a fast start for curve 0, a line near 0.5, a slow start
    // for curve 1.
    struct Case { float curve; float low, high; };
    const Case cases[] = { { 0.0f, 0.35f, 0.45f }, { 0.5f, 0.08f, 0.12f }, { 1.0f, 0.0f, 0.03f } };

    for (const auto& c : cases)
    {
        set (*envelope, AhdsrEnvelope::AttackCurve, c.curve);
        envelope->startVoice (2);
        const auto v = steps (*envelope, 2, 11);
        EXPECT_GT (v[9], c.low) << c.curve;
        EXPECT_LT (v[9], c.high) << c.curve;
        envelope->reset (2);
    }

    // A stored envelope without "AttackCurve" or "DecayCurve" takes their default, 1.
    auto tree = envelope->storeAsValueTree();
    tree.removeProperty ("AttackCurve", nullptr);
    tree.removeProperty ("DecayCurve", nullptr);

    AhdsrEnvelope restored (&mc, "Restored", 4, Modulation::Gain);
    restored.restoreFromValueTree (tree);
    EXPECT_EQ (restored.getAttribute (AhdsrEnvelope::AttackCurve), 1.0f);
    EXPECT_FLOAT_EQ (restored.getSettings().attackBase, 100.0f);
    EXPECT_FLOAT_EQ (restored.getSettings().targetRatio, 1.0e-4f);
}

TEST_F (AhdsrEnvelopeTest, SettersLimitAndSanitiseTheirValues)
{
    struct Case { int index; float value; float readBack; };

    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();

    const Case cases[] = {
        { AhdsrEnvelope::Attack, -5.0f, 0.0f },         { AhdsrEnvelope::Attack, 40000.0f, 30000.0f },
        { AhdsrEnvelope::Attack, nan, 0.0f },           { AhdsrEnvelope::Hold, inf, 0.0f },
        { AhdsrEnvelope::Decay, 0.0f, 1.0f },           { AhdsrEnvelope::Release, 0.0f, 1.0f },
        { AhdsrEnvelope::Release, -inf, 1.0f },         { AhdsrEnvelope::AttackLevel, -100.0f, -100.0f },
        { AhdsrEnvelope::Sustain, -120.0f, -100.0f },   { AhdsrEnvelope::Sustain, 6.0f, 0.0f },
        { AhdsrEnvelope::AttackLevel, nan, -100.0f },   { AhdsrEnvelope::EcoMode, 0.0f, 1.0f },
        { AhdsrEnvelope::AttackCurve, 3.0f, 1.0f },     { AhdsrEnvelope::DecayCurve, -1.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        set (*envelope, c.index, c.value);
        EXPECT_NEAR (envelope->getAttribute (c.index), c.readBack, 1.0e-4f) << c.index << " " << c.value;
    }

    EXPECT_EQ (envelope->getAttribute (AhdsrEnvelope::numParameters), -1.0f);
    EXPECT_EQ (envelope->getDefaultValue (AhdsrEnvelope::numParameters), -1.0f);
}

TEST_F (AhdsrEnvelopeTest, SilentSustainEndsTheVoiceWithoutNoteOff)
{
    set (*envelope, AhdsrEnvelope::Attack, 1.0f);
    set (*envelope, AhdsrEnvelope::Hold, 0.0f);
    set (*envelope, AhdsrEnvelope::Decay, 20.0f);
    set (*envelope, AhdsrEnvelope::Sustain, -100.0f);

    envelope->startVoice (0);
    steps (*envelope, 0, 2000);

    EXPECT_EQ (stageOf (0), AhdsrEnvelope::Stage::Idle);
    EXPECT_FALSE (envelope->isPlaying (0));
}

TEST_F (AhdsrEnvelopeTest, SustainAboveTheAttackLevelSkipsHoldAndDecay)
{
    set (*envelope, AhdsrEnvelope::AttackLevel, -6.0f);
    set (*envelope, AhdsrEnvelope::Sustain, 0.0f);

    envelope->startVoice (0);
    const auto v = steps (*envelope, 0, 400);

    EXPECT_EQ (stageOf (0), AhdsrEnvelope::Stage::Sustain);
    EXPECT_FLOAT_EQ (v.back(), 1.0f);
    EXPECT_LE (*std::max_element (v.begin(), v.end()), 1.0f);
}

TEST_F (AhdsrEnvelopeTest, SustainGlidesOverOneBlockWhenItMoves)
{
    ASSERT_TRUE (startVoiceIntoItsSustain (0));

    set (*envelope, AhdsrEnvelope::Sustain, -6.0206f);
    const auto v = steps (*envelope, 0, 8);

    EXPECT_NEAR (v[0], 1.0f, 1.0e-3f);
    EXPECT_NEAR (v[4], 0.75f, 1.0e-3f);
    EXPECT_NEAR (steps (*envelope, 0, 1)[0], 0.5f, 1.0e-3f);
}

TEST_F (AhdsrEnvelopeTest, VoicesNeverWaitForASetterAndTakeItsValuesOnceItIsDone)
{
    ASSERT_TRUE (startVoiceIntoItsSustain (0));

    // A setter in the middle of its write: the audio thread's voice start and block go on
    // with the sustain as it was.
    std::optional<ReadWriteSpinLock::ScopedWriteLock> setterWrites (std::in_place, envelope->getSettingsLock());
    set (*envelope, AhdsrEnvelope::Sustain, -6.0206f);

    std::atomic<bool> rendered { false };
    float started = -1.0f, sustained = -1.0f;

    std::thread audio ([&]
    {
        started = envelope->startVoice (1);
        sustained = steps (*envelope, 0, 4)[3];
        rendered.store (true);
    });

    const auto result = waitUntil ("a voice start and a block beside the setter", [&] { return rendered.load(); });
    setterWrites.reset();
    audio.join();

    ASSERT_TRUE (result);
    EXPECT_FLOAT_EQ (started, 1.0f) << "the attack of no time jumps to the attack level";
    EXPECT_NEAR (sustained, 1.0f, 1.0e-3f) << "the sustain the voice had before the setter";

    // The next block takes the new sustain, and glides to it.
    steps (*envelope, 0, 8);
    EXPECT_NEAR (steps (*envelope, 0, 1)[0], 0.5f, 1.0e-3f);
}

TEST_F (AhdsrEnvelopeTest, ReleaseEndsTheVoice)
{
    set (*envelope, AhdsrEnvelope::Attack, 0.0f);
    set (*envelope, AhdsrEnvelope::Release, 10.0f);
    envelope->startVoice (3);
    steps (*envelope, 3, 4000);

    envelope->stopVoice (3);
    EXPECT_EQ (stageOf (3), AhdsrEnvelope::Stage::Release);

    // 10 ms at 5512.5 Hz is 55 steps; with the decay curve 0 the release aims 1e-7 below 0
    // and comes within 0.001 of it after 43 % of that.
    const int releaseSteps = stepsInStage (3, AhdsrEnvelope::Stage::Release);
    EXPECT_GE (releaseSteps, 22);
    EXPECT_LE (releaseSteps, 26);
    EXPECT_FALSE (envelope->isPlaying (3));
}

TEST_F (AhdsrEnvelopeTest, MonophonicRetriggerDecidesWhereASecondKeyStarts)
{
    set (*envelope, EnvelopeModulator::Monophonic, 1.0f);
    set (*envelope, AhdsrEnvelope::Sustain, -12.0f);
    dispatchPendingMessages();

    for (const bool retrigger : { false, true })
    {
        set (*envelope, EnvelopeModulator::Retrigger, retrigger ? 1.0f : 0.0f);

        envelope->handleKobuEvent (note (60));
        envelope->startVoice (0);
        steps (*envelope, -1, 3000);
        ASSERT_EQ (stageOf (-1), AhdsrEnvelope::Stage::Sustain);

        // A second key while the first is held: with Retrigger the attack starts again from
        // the sustain level (not from 0), without it nothing changes.
        envelope->handleKobuEvent (note (62));
        envelope->startVoice (1);

        EXPECT_EQ (stageOf (-1), retrigger ? AhdsrEnvelope::Stage::Attack : AhdsrEnvelope::Stage::Sustain) << retrigger;
        EXPECT_GT (envelope->getState (-1)->level, retrigger ? 0.25f : 0.2f) << retrigger;

        // Releasing one of the two keys keeps it; releasing both releases it.
        envelope->handleKobuEvent (release (60));
        EXPECT_NE (stageOf (-1), AhdsrEnvelope::Stage::Release);
        envelope->handleKobuEvent (release (62));
        EXPECT_EQ (stageOf (-1), AhdsrEnvelope::Stage::Release);
        EXPECT_TRUE (envelope->isPlaying (1));

        steps (*envelope, -1, 2000);
        EXPECT_EQ (stageOf (-1), AhdsrEnvelope::Stage::Idle);
    }
}

TEST_F (AhdsrEnvelopeTest, TimeChainsScaleTheVoice)
{
    set (*envelope, AhdsrEnvelope::Attack, 20.0f);
    set (*envelope, AhdsrEnvelope::AttackCurve, 0.5f);

    const int fullAttack = [this]
    {
        envelope->startVoice (0);
        return stepsInStage (0, AhdsrEnvelope::Stage::Attack);
    }();

    auto* half = new TestVoiceStart (&mc, "Half");
    auto* attackChain = dynamic_cast<ModulatorChain*> (envelope->getChildProcessor (AhdsrEnvelope::AttackTimeChain));
    ASSERT_NE (attackChain, nullptr);
    attackChain->getHandler()->add (half, nullptr);
    half->setPending (0.5f);

    envelope->startVoice (1);
    const int halfAttack = stepsInStage (1, AhdsrEnvelope::Stage::Attack);

    EXPECT_NEAR ((double) halfAttack, fullAttack / 2.0, 1.5);
}

TEST_F (AhdsrEnvelopeTest, DisplayShowsTheStageOfTheLastStartedVoice)
{
    set (*envelope, AhdsrEnvelope::Attack, 0.0f);
    set (*envelope, AhdsrEnvelope::Hold, 0.0f);
    set (*envelope, AhdsrEnvelope::Decay, 1.0f);
    set (*envelope, AhdsrEnvelope::Release, 1.0f);

    // 44100 Hz in blocks of 512: a position every third block of the display voice.
    EXPECT_EQ (envelope->getDisplayInterval(), 3);

    envelope->setLastStartedVoice (2);
    envelope->startVoice (2);

    for (int block = 0; block < 30; ++block)
    {
        steps (*envelope, 2, 64);
        mc.advanceUptime (512.0 / 44100.0);
    }

    EXPECT_EQ (envelope->getDisplayPosition(), 3.0f);
    EXPECT_FLOAT_EQ (envelope->getDisplayBuffer()->getLastDisplayIndex(), 3.0f);

    envelope->stopVoice (2);

    for (int block = 0; block < 6; ++block)
        steps (*envelope, 2, 64);

    EXPECT_EQ (envelope->getDisplayPosition(), -1.0f);

    // A block size of 0 keeps the interval.
    envelope->prepareToPlay (44100.0, 0);
    EXPECT_EQ (envelope->getDisplayInterval(), 3);
}

TEST_F (AhdsrEnvelopeTest, DisplayValuesAreTheValuesAsSet)
{
    set (*envelope, AhdsrEnvelope::Attack, -5.0f);
    set (*envelope, AhdsrEnvelope::Sustain, -6.0f);

    EXPECT_EQ (envelope->getDisplayValues()[0], -5.0f);
    EXPECT_EQ (envelope->getAttribute (AhdsrEnvelope::Attack), 0.0f);
    EXPECT_EQ (envelope->getDisplayValues()[4], -6.0f);
    EXPECT_EQ (envelope->getDisplayBuffer()->getPendingEvent(), ComplexDataUIUpdaterBase::EventType::ContentChange);
}

TEST_F (AhdsrEnvelopeTest, TheEngineAnswersToTheNamesOfEachOfItsUsers)
{
    using Engine = vantra::envelope::pimpl::ahdsr_base;

    Engine engine;
    engine.sampleRate = 5512.5;
    engine.setDecayCurve (0.5f);
    EXPECT_FLOAT_EQ (engine.targetRatio, 0.5e-4f);

    Engine::state_base a (&engine), b (&engine), c (&engine);

    for (auto* s : { &a, &b, &c })
    {
        s->attackTimeFactor = 0.5f;
        s->decayTimeFactor = 0.5f;
        s->releaseTimeFactor = 0.25f;
        s->sustainLevelFactor = 0.5f;
        s->stage = Engine::Stage::Attack;
    }

    a.refreshAttackTime (100.0f);
    a.refreshDecayTime (200.0f);
    a.refreshReleaseTime (400.0f);
    b.setScaledStageTime (100.0f);
    b.setScaledLevelAndTime (200.0f);
    b.setExponentialStageTime (400.0f);
    c.setAttackRate (100.0f);
    c.setDecayRate (200.0f);
    c.setReleaseRate (400.0f);

    EXPECT_EQ (a.attackCoefficient, b.attackCoefficient);
    EXPECT_EQ (a.decayOffset, b.decayOffset);
    EXPECT_EQ (a.releaseTime, 100.0f);
    EXPECT_EQ (a.releaseCoefficient, b.releaseCoefficient);

    EXPECT_EQ (c.attackCoefficient, b.attackCoefficient);
    EXPECT_EQ (c.decayOffset, b.decayOffset);
    EXPECT_EQ (c.releaseCoefficient, b.releaseCoefficient);

    for (int i = 0; i < 400; ++i)
    {
        const auto expected = b.advance();
        ASSERT_EQ (a.tick(), expected) << i;
        ASSERT_EQ (c.tick(), expected) << i;
    }

    EXPECT_EQ (a.stage, b.stage);
    EXPECT_EQ (c.stage, b.stage);
}

} // namespace kobu::test
