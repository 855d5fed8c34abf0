// The AHDSR engine: the shared coefficients, the per-voice rates with their factors, and the
// stage machine step by step.

#include "nodegraph/dsp/AhdsrBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace vantra::envelope::pimpl
{

namespace ahdsrtest
{
    using AhdsrStage = ahdsr_base::Stage;

    /** Starts a voice as the owners do: factors and target written, rates set, stage Attack. */
    ahdsr_base::state_base startVoice (const ahdsr_base& engine, float factor = 1.0f)
    {
        ahdsr_base::state_base s (&engine);
        s.attackTimeFactor = s.decayTimeFactor = s.sustainLevelFactor = s.releaseTimeFactor = factor;
        s.attackTarget = engine.attackLevel;
        s.setScaledStageTime (engine.attackTime);
        s.setScaledLevelAndTime (engine.decayTime);
        s.setExponentialStageTime (engine.releaseTime);
        s.stage = AhdsrStage::Attack;
        s.level = 0.0f;
        return s;
    }

    /** Steps until the stage changes (at most limit steps); returns the number of steps. */
    int stepsUntilLeaving (ahdsr_base::state_base& s, AhdsrStage stage, int limit = 10000000)
    {
        int n = 0;

        while (s.stage == stage && n < limit)
        {
            s.advance();
            ++n;
        }

        return n;
    }
} // namespace ahdsrtest

using namespace ahdsrtest;

TEST (AhdsrBase, SharedCoefficientsFollowTheCurveAndClampTheTimes)
{
    ahdsr_base engine;
    EXPECT_EQ (engine.holdLength, 441.0f) << "10 ms at the step rate of 44100 until an owner prepares it";
    EXPECT_FLOAT_EQ (engine.targetRatio, 1.0e-7f);

    struct Case { float curve; float ratio; };
    const Case curves[] = { { 0.0f, 1.0e-7f }, { 1.0f, 1.0e-4f }, { 2.0f, 1.0e-4f }, { -1.0f, 1.0e-7f },
                            { std::numeric_limits<float>::quiet_NaN(), 1.0e-7f } };

    for (const auto& c : curves)
    {
        engine.setCurvedStageTime (c.curve);
        EXPECT_FLOAT_EQ (engine.targetRatio, c.ratio) << c.curve;
        EXPECT_GE (engine.decayCurve, 0.0f);
        EXPECT_LE (engine.decayCurve, 1.0f);
    }

    struct TimeCase { float stored; float clamped; };
    const TimeCase times[] = { { 0.0f, 1.0f }, { std::numeric_limits<float>::quiet_NaN(), 1.0f },
                               { 50000.0f, 30000.0f }, { 300.0f, 300.0f } };

    for (const auto& t : times)
    {
        engine.decayTime = engine.releaseTime = t.stored;
        engine.setCurvedStageTime (0.0f);
        EXPECT_EQ (engine.decayTime, t.clamped) << t.stored;
        EXPECT_EQ (engine.releaseTime, t.clamped) << t.stored;
        EXPECT_GT (engine.decayCoefficient, 0.0f);
        EXPECT_LT (engine.decayCoefficient, 1.0f);
    }

    // The attack shape base over the curve.
    struct BaseCase { float curve; float base; };
    const BaseCase bases[] = { { 0.0f, 0.01f }, { 0.5f, 1.2f }, { 1.0f, 100.0f }, { 0.75f, 50.0f }, { 0.25f, 0.02f },
                               { 0.49f, 0.5f }, { 0.51f, 2.0f }, { 0.4999f, 1.2f }, { 0.5001f, 1.2f } };

    for (const auto& b : bases)
        EXPECT_NEAR (ahdsr_base::getAttackShapeBase (b.curve), b.base, 1.0e-4f) << b.curve;
}

TEST (AhdsrBase, AVoiceRunsEveryStageInItsTime)
{
    ahdsr_base engine;
    engine.sampleRate = 1000.0;             // one step a millisecond
    engine.attackTime = 10.0f;
    engine.holdLength = 3.0f;
    engine.sustainLevel = 0.5f;
    engine.decayTime = 100.0f;
    engine.releaseTime = 50.0f;
    engine.setAttackCurve (0.5f);
    engine.setCurvedStageTime (0.0f);

    auto s = startVoice (engine);

    // The attack reaches the peak after the attack time's steps.
    const int attackSteps = stepsUntilLeaving (s, AhdsrStage::Attack);
    EXPECT_NEAR (attackSteps, 10, 1);
    EXPECT_EQ (s.level, 1.0f);
    EXPECT_EQ (s.stage, AhdsrStage::Hold);

    // Hold length 3: the peak is repeated for two steps, the third starts the decay.
    EXPECT_EQ (s.advance(), 1.0f);
    EXPECT_EQ (s.advance(), 1.0f);
    EXPECT_LT (s.advance(), 1.0f);
    EXPECT_EQ (s.stage, AhdsrStage::Decay);

    // The decay lands on the sustain level within the decay time; with the smallest ratio
    // most of the fall happens early (0.001 of the distance after ln(500) / ln(1e7) of it).
    const int decaySteps = stepsUntilLeaving (s, AhdsrStage::Decay);
    EXPECT_NEAR (decaySteps, 39, 2);
    EXPECT_EQ (s.stage, AhdsrStage::Sustain);
    EXPECT_NEAR (s.sustainEntryLevel, 0.5f, 0.001f);
    EXPECT_EQ (s.advance(), 0.5f);

    // The release ends exactly at 0, then the voice goes idle.
    s.stage = AhdsrStage::Release;
    const int releaseSteps = stepsUntilLeaving (s, AhdsrStage::Release);
    EXPECT_NEAR (releaseSteps, 20, 2);
    EXPECT_EQ (s.level, 0.0f);
    EXPECT_EQ (s.stage, AhdsrStage::Idle);
    EXPECT_TRUE (s.active);
    s.advance();
    EXPECT_FALSE (s.active);
}

TEST (AhdsrBase, ShortcutsOfTheStageMachine)
{
    struct Case
    {
        const char* name;
        float attackTime, attackLevel, sustainLevel, holdLength, factor;
        std::vector<float> expectedLevels;      // after each of the first steps
        AhdsrStage expectedStage;
    };

    const Case cases[] = {
        // No attack time, hold length 0: the first step jumps to the peak and decays at once.
        { "instant attack", 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, {}, AhdsrStage::Decay },
        // A zero attack factor: the first step reaches the peak.
        { "attack factor 0", 100.0f, 1.0f, 0.5f, 5.0f, 0.0f, { 1.0f }, AhdsrStage::Hold },
        // Attack level below the sustain level, an attack shorter than 1 ms: the first step
        // ends at the sustain, skipping hold and decay.
        { "one-step peak below sustain", 0.5f, 0.5f, 0.8f, 5.0f, 1.0f, { 0.8f, 0.8f }, AhdsrStage::Sustain },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        ahdsr_base engine;
        engine.sampleRate = 1000.0;
        engine.attackTime = c.attackTime;
        engine.attackLevel = c.attackLevel;
        engine.sustainLevel = c.sustainLevel;
        engine.holdLength = c.holdLength;
        engine.setCurvedStageTime (0.0f);

        auto s = startVoice (engine, c.factor);
        s.sustainLevelFactor = 1.0f;

        if (c.expectedLevels.empty())
        {
            const float first = s.advance();
            EXPECT_LT (first, c.attackLevel);
            EXPECT_GT (first, 0.0f);
        }

        for (auto expected : c.expectedLevels)
            EXPECT_FLOAT_EQ (s.advance(), expected);

        EXPECT_EQ (s.stage, c.expectedStage);
    }
}

// An attack that peaks below the sustain rises to the sustain within its time, whatever its
// curve: a curve that levels off (curve 0) would otherwise stop short of it for good.
TEST (AhdsrBase, AnAttackThatPeaksBelowTheSustainEndsInTheSustainWithinItsTime)
{
    for (const float curve : { 0.0f, 0.25f, 0.5f, 1.0f })
    {
        SCOPED_TRACE (curve);

        ahdsr_base engine;
        engine.sampleRate = 1000.0;
        engine.attackTime = 100.0f;
        engine.attackLevel = 0.5f;
        engine.sustainLevel = 0.8f;
        engine.holdLength = 5.0f;
        engine.setAttackCurve (curve);
        engine.setCurvedStageTime (0.0f);

        auto s = startVoice (engine);
        const int steps = stepsUntilLeaving (s, AhdsrStage::Attack, 10000);

        EXPECT_LE (steps, 101) << "100 ms at 1 kHz";
        EXPECT_GT (steps, 50);
        EXPECT_EQ (s.stage, AhdsrStage::Sustain) << "hold and decay never run";
        EXPECT_FLOAT_EQ (s.level, 0.8f);
        EXPECT_FLOAT_EQ (s.advance(), 0.8f);
    }
}

TEST (AhdsrBase, SustainZeroRetriggerAndDamagedFactors)
{
    ahdsr_base engine;
    engine.sampleRate = 1000.0;
    engine.attackTime = 10.0f;
    engine.sustainLevel = 0.0f;
    engine.decayTime = 20.0f;
    engine.setCurvedStageTime (0.0f);

    // Sustain 0: the decay ends the voice.
    auto s = startVoice (engine);
    stepsUntilLeaving (s, AhdsrStage::Attack);
    stepsUntilLeaving (s, AhdsrStage::Hold);
    stepsUntilLeaving (s, AhdsrStage::Decay);
    EXPECT_EQ (s.stage, AhdsrStage::Idle);
    s.advance();
    EXPECT_FALSE (s.active);

    // A retrigger restarts the attack from the level the voice has.
    auto r = startVoice (engine);
    r.level = 0.6f;
    r.stage = AhdsrStage::Retrigger;
    const float next = r.advance();
    EXPECT_EQ (r.stage, AhdsrStage::Attack);
    EXPECT_GT (next, 0.6f);

    // NaN factors count as 0: the attack and decay complete in one step, the release factor
    // gives an instant release.
    auto n = startVoice (engine, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (n.attackCoefficient, 0.0f);
    EXPECT_EQ (n.attackOffset, 1.0f);
    EXPECT_EQ (n.decayCoefficient, 0.0f);
    EXPECT_EQ (n.releaseCoefficient, 0.0f);
    EXPECT_FALSE (std::isnan (n.advance()));
}

} // namespace vantra::envelope::pimpl

namespace vantra::envelope::pimpl
{

TEST (AhdsrBase, AnAttackCurveWithABaseNearOneStillRises)
{
    // Near 0.495 and 0.505 the shape base is within a hair of 1: in single precision the
    // coefficient rounded to 1 and the offset to 0, and the level never left 0. Such an
    // attack is a straight line, as long as its time says.
    for (const float curve : { 0.495f, 0.505f, std::nextafter (0.495f, 0.0f), std::nextafter (0.505f, 1.0f), 0.4951f, 0.49f, 0.25f, 0.75f })
    {
        for (const float attackMs : { 5.0f, 100.0f, 10000.0f })
        {
            SCOPED_TRACE (juce::String (curve, 6) + ", " + juce::String (attackMs) + " ms");
            ahdsr_base engine;
            engine.sampleRate = 48000.0;
            engine.attackTime = attackMs;
            engine.setAttackCurve (curve);
            engine.setCurvedStageTime (0.0f);

            auto s = ahdsrtest::startVoice (engine);
            const int expectedSteps = juce::roundToInt (48000.0 * attackMs / 1000.0);

            float previous = -1.0f;
            int steps = 0;

            while (s.stage == ahdsr_base::Stage::Attack && steps < 2 * expectedSteps)
            {
                const float level = s.advance();
                ASSERT_GT (level, previous) << "step " << steps;
                previous = level;
                ++steps;
            }

            EXPECT_NE (s.stage, ahdsr_base::Stage::Attack);
            EXPECT_NEAR (steps, expectedSteps, 0.03 * expectedSteps + 2);
        }
    }
}

} // namespace vantra::envelope::pimpl
