#include "../../core/synth/SynthTestHelpers.h"

#include <cmath>

namespace kobu::test
{

/** A simple envelope of four voices prepared at 44.1 kHz (control rate 5512.5 Hz). */
class SimpleEnvelopeTest : public SynthTest
{
protected:
    void SetUp() override
    {
        envelope = std::make_unique<SimpleEnvelope> (&mc, "Envelope", 4, Modulation::Gain);
        envelope->prepareToPlay (44100.0, 512);
    }

    /** The next control-rate values of a voice (-1: the monophonic state). */
    std::vector<float> steps (int voiceIndex, int numSteps)
    {
        std::vector<float> values ((size_t) numSteps);
        envelope->setCurrentVoice (voiceIndex);
        envelope->setComputedValuesBuffer (values.data(), numSteps);
        envelope->calculateBlock (0, numSteps);
        envelope->setCurrentVoice (-1);
        return values;
    }

    /** The 1-based step at which the values first reach the target (0: never). */
    static int stepReaching (const std::vector<float>& values, float target, bool downwards)
    {
        for (size_t i = 0; i < values.size(); ++i)
            if (downwards ? values[i] <= target : values[i] >= target)
                return (int) i + 1;

        return 0;
    }

    /** The stage of a voice (-1: the monophonic state); -1 when there is no such state. */
    int stageOf (int voiceIndex) const
    {
        auto* state = voiceIndex < 0 ? static_cast<SimpleEnvelope::SimpleEnvelopeState*> (envelope->getMonophonicState())
                                     : envelope->getState (voiceIndex);
        return state != nullptr ? state->stage : -1;
    }

    void set (int index, float value)
    {
        envelope->setAttribute (index, value, dispatch::dontDispatch);
    }

    std::unique_ptr<SimpleEnvelope> envelope;
};

TEST_F (SimpleEnvelopeTest, FreshEnvelopeHasItsIdentityAndAttributes)
{
    EXPECT_EQ (envelope->getType().toString(), "SimpleEnvelope");
    EXPECT_EQ (envelope->getName(), "Simple Envelope");
    EXPECT_EQ (envelope->getDescription(), "The most simple envelope (only attack and release).");

    EXPECT_EQ (envelope->getAttribute (SimpleEnvelope::Attack), 5.0f);
    EXPECT_EQ (envelope->getAttribute (SimpleEnvelope::Release), 10.0f);
    EXPECT_EQ (envelope->getAttribute (SimpleEnvelope::LinearMode), 1.0f);
    EXPECT_EQ (envelope->getAttribute (5), -1.0f);
    EXPECT_EQ (envelope->getDefaultValue (5), -1.0f);

    // A negative attack is stored as 0.
    set (SimpleEnvelope::Attack, -3.0f);
    EXPECT_EQ (envelope->getAttribute (SimpleEnvelope::Attack), 0.0f);

    auto* attackChain = envelope->getAttackChain();
    ASSERT_NE (attackChain, nullptr);
    EXPECT_EQ (envelope->getChildProcessor (7), attackChain);
    EXPECT_EQ (attackChain->getColour().getARGB(), 0xFFFF0000u);
}

TEST_F (SimpleEnvelopeTest, LinearAttackReachesFullLevelOnItsStep)
{
    EXPECT_EQ (envelope->startVoice (0), 0.0f);

    const auto values = steps (0, 40);

    EXPECT_NEAR (values[0], 1.0f / (0.005f * 5512.5f), 1.0e-5f);
    EXPECT_EQ (stepReaching (values, 1.0f, false), 28);
    EXPECT_EQ (values[39], 1.0f);
    EXPECT_EQ (stageOf (0), SimpleEnvelope::sustainStage);
}

TEST_F (SimpleEnvelopeTest, ZeroAttackStartsAtFullLevel)
{
    set (SimpleEnvelope::Attack, 0.0f);

    EXPECT_EQ (envelope->startVoice (1), 1.0f);
    EXPECT_EQ (steps (1, 4), std::vector<float> (4, 1.0f));
    EXPECT_EQ (stageOf (1), SimpleEnvelope::sustainStage);
}

TEST_F (SimpleEnvelopeTest, ReleaseEndsTheVoiceOnItsStep)
{
    struct Case { bool linear; float release; int idleStep; };

    // Linear 10 ms: 55.125 steps. Exponential 10 ms: coefficient 0.846, idle on the 51st step.
    // A release of 0 ends on the first step in both modes, and so does a negative one (as
    // given, it would raise the level without end).
    const Case cases[] = { { true, 10.0f, 56 }, { false, 10.0f, 51 }, { true, 0.0f, 1 }, { false, 0.0f, 1 },
                           { true, -10.0f, 1 }, { false, -10.0f, 1 } };

    for (const auto& c : cases)
    {
        set (SimpleEnvelope::LinearMode, c.linear ? 1.0f : 0.0f);
        set (SimpleEnvelope::Release, c.release);
        set (SimpleEnvelope::Attack, 0.0f);

        envelope->startVoice (2);
        steps (2, 2);
        envelope->stopVoice (2);

        const auto values = steps (2, 80);

        EXPECT_EQ (stepReaching (values, 0.0f, true), c.idleStep) << c.linear << " " << c.release;
        EXPECT_FALSE (envelope->isPlaying (2));
    }

    set (SimpleEnvelope::LinearMode, 0.0f);
    set (SimpleEnvelope::Release, 10.0f);
    EXPECT_NEAR (envelope->getReleaseCoefficient(), 0.846f, 1.0e-3f);
}

TEST_F (SimpleEnvelopeTest, MonophonicWithoutRetriggerFollowsTheHeldKeys)
{
    set (EnvelopeModulator::Monophonic, 1.0f);
    set (EnvelopeModulator::Retrigger, 0.0f);
    dispatchPendingMessages();

    envelope->handleKobuEvent (KobuEvent (KobuEvent::Type::NoteOn, 1, 60, 100));
    envelope->startVoice (0);
    const float reached = steps (0, 10).back();

    // A second key while one is held does not restart: the value goes on from where it is.
    envelope->handleKobuEvent (KobuEvent (KobuEvent::Type::NoteOn, 1, 62, 100));
    EXPECT_EQ (envelope->startVoice (1), reached);
    EXPECT_GT (steps (1, 1)[0], reached);

    // Releasing one of two held keys does not release the envelope; releasing both does.
    envelope->handleKobuEvent (KobuEvent (KobuEvent::Type::NoteOff, 1, 60, 0));
    envelope->stopVoice (0);
    EXPECT_NE (stageOf (-1), SimpleEnvelope::releaseStage);

    envelope->handleKobuEvent (KobuEvent (KobuEvent::Type::NoteOff, 1, 62, 0));
    envelope->stopVoice (1);
    EXPECT_EQ (stageOf (-1), SimpleEnvelope::releaseStage);
    EXPECT_TRUE (envelope->isPlaying (1));
}

TEST_F (SimpleEnvelopeTest, AttackChainScalesTheAttackTimePerVoice)
{
    auto* start = new TestVoiceStart (&mc, "Half");
    auto* attackChain = envelope->getAttackChain();
    ASSERT_NE (attackChain, nullptr);
    attackChain->getHandler()->add (start, nullptr);
    start->setPending (0.5f);

    envelope->startVoice (3);
    EXPECT_EQ (stepReaching (steps (3, 40), 1.0f, false), 14);
}

TEST_F (SimpleEnvelopeTest, RestoreWithoutLinearModeRunsLinear)
{
    set (SimpleEnvelope::LinearMode, 0.0f);
    set (SimpleEnvelope::Release, 30.0f);

    auto v = envelope->storeAsValueTree();
    EXPECT_EQ ((int) v["LinearMode"], 0);
    v.removeProperty ("LinearMode", nullptr);

    SimpleEnvelope copy (&mc, "Copy", 4, Modulation::Gain);
    copy.prepareToPlay (44100.0, 512);
    copy.restoreFromValueTree (v);

    EXPECT_EQ (copy.getAttribute (SimpleEnvelope::LinearMode), 1.0f);
    EXPECT_EQ (copy.getAttribute (SimpleEnvelope::Release), 30.0f);
    EXPECT_NEAR (copy.getReleaseStep(), 1.0f / (0.03f * 5512.5f), 1.0e-6f);
}

TEST_F (SimpleEnvelopeTest, ASteadyValueIsClaimedOnlyWhereTheRunIsThatValueThroughout)
{
    // Each case brings voice 1 to a point of its envelope; where the envelope claims a steady
    // value, the next two runs must be that value everywhere (the state stays where it is).
    struct Case
    {
        const char* name;
        bool monophonic, linear;
        float attack;
        int stepsAfterStart;        // -1: never started
        bool release;
        bool expectSteady;
        float expectedValue;
    };

    const std::vector<Case> cases =
    {
        { "at rest, never started",        false, true,  5.0f,   -1, false, true,  0.0f },
        { "in its linear attack",          false, true,  5.0f,    3, false, false, 0.0f },
        { "in its curved attack",          false, false, 5.0f,    3, false, false, 0.0f },
        { "held at its sustain",           false, true,  5.0f,  200, false, true,  1.0f },
        { "no attack, before its step",    false, true,  0.0f,    0, false, false, 0.0f },
        { "at sustain after no attack",    false, true,  0.0f,    1, false, true,  1.0f },
        { "in its release",                false, true,  5.0f,  200, true,  false, 0.0f },
        { "at rest after its release",     false, false, 5.0f,  200, true,  true,  0.0f },
        { "monophonic at its sustain",     true,  true,  5.0f,  200, false, false, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        envelope = std::make_unique<SimpleEnvelope> (&mc, "Envelope", 4, Modulation::Gain);
        envelope->prepareToPlay (44100.0, 512);
        set (EnvelopeModulator::Monophonic, c.monophonic ? 1.0f : 0.0f);
        dispatchPendingMessages();
        set (SimpleEnvelope::LinearMode, c.linear ? 1.0f : 0.0f);
        set (SimpleEnvelope::Attack, c.attack);

        if (c.stepsAfterStart >= 0)
        {
            envelope->startVoice (1);

            if (c.stepsAfterStart > 0)
                steps (1, c.stepsAfterStart);
        }

        if (c.release)
        {
            envelope->stopVoice (1);
            steps (1, 3);

            // The curved release of 10 ms ends within 120 steps; the linear one does not stop
            // after 3.
            if (! c.linear)
                steps (1, 120);
        }

        float value = -1.0f;
        const bool steady = envelope->getSteadyValue (1, value);
        EXPECT_EQ (steady, c.expectSteady);

        if (! steady)
            continue;

        EXPECT_EQ (value, c.expectedValue);
        const int stage = stageOf (1);

        for (int run = 0; run < 2; ++run)
            EXPECT_EQ (steps (1, 9), std::vector<float> (9, value)) << "run " << run;

        EXPECT_EQ (stageOf (1), stage);
    }

    // Outside the voices nothing is claimed.
    float value = -1.0f;
    EXPECT_FALSE (envelope->getSteadyValue (4, value));
    EXPECT_FALSE (envelope->getSteadyValue (-1, value));
}

} // namespace kobu::test
