// The smoothers stepped at the control rate: the linear ramp's step counts and its values, the
// low-pass filter's course and exact rest on its target, the dynamic smoother's modes, and the
// per-voice records of the 256-voice forms.

#include "nodegraph/control/smoothers/dynamic.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantra::smoothers
{

namespace smoothers_test
{

/** Control rate 100 Hz: 44100 Hz in blocks of 441. */
PrepareSpecs hundredHertz (const brel::Types::PolyHandler* voice = nullptr)     { return { 44100.0, 441, 2, voice }; }

// Each call of advance moves the smoother by one control step, so the list is its course from
// where it stood; a second call carries on from there.
template <typename S>
std::vector<float> advanceTimes (S& s, int n)
{
    std::vector<float> values;

    for (int i = 0; i < n; ++i)
        values.push_back (s.advance());

    return values;
}

// The tolerance allows for steps such as 0.2 that have no exact binary form. The size is checked
// first because the loop indexes both lists.
void expectValues (const std::vector<float>& actual, const std::vector<float>& expected)
{
    ASSERT_EQ (actual.size(), expected.size());

    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], 1.0e-6f) << "step " << i;
}

// The owner of the property tree that a dynamic smoother binds to, reduced to what the binding
// needs.
struct ModeOwner : public ObjectWithValueTree
{
    juce::ValueTree getValueTree() const override       { return tree; }
    juce::UndoManager* getUndoManager() const override  { return nullptr; }

    void setMode (const juce::String& m)
    {
        // Works only once the property exists: a smoother's initialise creates it in the empty
        // tree, so the tests bind first and set the mode afterwards.
        tree.getChildWithName ("Properties").getChildWithProperty ("ID", "Mode").setProperty ("Value", m, nullptr);
    }

    juce::ValueTree tree { "Node" };
};

} // namespace smoothers_test

using namespace smoothers_test;

TEST (LinearRampSmoother, RampsInFiveStepsAtAHundredHertzAndFiftyMilliseconds)
{
    linear_ramp<1> s;
    s.setSmoothingTime (50.0);
    s.prepare (hundredHertz());
    s.set (1.0);

    // 50 ms at 100 Hz are 5 steps of 0.2. The value is given before the step is made, so the start
    // value comes first and 1.0 arrives with the sixth call, then stays.
    expectValues (advanceTimes (s, 7), { 0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.0f });
}

TEST (LinearRampSmoother, LongRampsKeepTheirStepsBesideLargeValues)
{
    // At 44.1 kHz in blocks of 1 a second is 44100 steps: the ramp runs in double precision,
    // so its steps are not lost beside the value, nor its sum short of the target.
    struct Case { double from, to, halfway; };

    for (const auto c : { Case { 0.0, 1.0, 0.5 }, Case { 1000.0, 1001.0, 1000.5 } })
    {
        linear_ramp<1> s;
        s.setSmoothingTime (1000.0);
        s.prepare ({ 44100.0, 1, 1 });
        // Setting and then resetting puts the smoother on the start value at once. Without the
        // reset the second target would begin a ramp from 0 rather than from 1000.
        s.set (c.from);
        s.reset();
        s.set (c.to);

        // One call more than there are steps, because the first one gives the start value. For the
        // same reason index 22050 is exactly half way.
        const auto values = advanceTimes (s, 44101);
        EXPECT_NEAR (values[22050], c.halfway, 1.0e-4) << c.from;
        // The record is checked in double precision as well, since rounding to float could hide a
        // sum that fell a little short.
        EXPECT_NEAR (s.getRecord (0).current, c.to, 1.0e-6) << c.from;
        EXPECT_FLOAT_EQ (values.back(), (float) c.to) << c.from;
    }
}

TEST (LinearRampSmoother, StepCountsRoundHalvesToEven)
{
    // The count is time times sample rate divided by block size, rounded. 100 ms at 44100 / 512
    // are 8.61 steps, so 9; 0.1 ms are 0.0086, so 0, which means a jump. A rate or block size of 0
    // must give 0 as well instead of a division by zero.
    const struct { double ms; double sampleRate; int blockSize; int steps; } cases[] = {
        { 50.0, 44100.0, 441, 5 },
        { 25.0, 44100.0, 441, 2 },      // 2.5 rounds to 2
        { 35.0, 44100.0, 441, 4 },      // 3.5 rounds to 4
        { 100.0, 44100.0, 512, 9 },
        { 0.1, 44100.0, 512, 0 },
        { 50.0, 44100.0, 0, 0 },        // no block size: no control rate
        { 50.0, 0.0, 512, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.ms) + " ms at " + juce::String (c.sampleRate) + " / " + juce::String (c.blockSize));
        linear_ramp<1> s;
        s.setSmoothingTime (c.ms);
        s.prepare ({ c.sampleRate, c.blockSize, 2, nullptr });
        EXPECT_EQ (s.getRecord (0).steps, c.steps);
    }
}

TEST (LinearRampSmoother, NewTimeAppliesFromTheNextTarget)
{
    linear_ramp<1> s;
    s.setSmoothingTime (50.0);
    s.prepare (hundredHertz());
    s.set (1.0);
    s.advance();
    s.advance();                        // 0.2 given, 0.4 next

    s.setSmoothingTime (20.0);          // 2 steps, for the next ramp only
    // The running ramp keeps its step of 0.2 and is not cut short by the new time.
    expectValues (advanceTimes (s, 4), { 0.4f, 0.6f, 0.8f, 1.0f });

    s.set (0.0);
    // The next ramp uses the new time: 2 steps of 0.5, after the starting value of 1.0.
    expectValues (advanceTimes (s, 3), { 1.0f, 0.5f, 0.0f });
}

TEST (LinearRampSmoother, TimesThatCannotRampMakeItJump)
{
    // A negative or not-a-number time would leave a ramp that never moves.
    for (const double ms : { 0.0, -50.0, std::numeric_limits<double>::quiet_NaN() })
    {
        SCOPED_TRACE (ms);
        linear_ramp<1> s;
        // Prepared before the time is set, the reverse of the other ramp tests, so the step count
        // also has to be worked out when the time changes.
        s.prepare (hundredHertz());
        s.setSmoothingTime (ms);
        s.set (0.7);
        // The very first call gives the target; a ramp would have given its start value of 0 here.
        EXPECT_FLOAT_EQ (s.advance(), 0.7f);
    }
}

TEST (LinearRampSmoother, DisabledReportsTheTarget)
{
    linear_ramp<1> s;
    s.setSmoothingTime (50.0);
    s.prepare (hundredHertz());
    s.set (1.0);
    // Switched off with the whole ramp still ahead. This smoother then passes its target through,
    // whereas the dynamic one holds its last value.
    s.enabled = false;

    EXPECT_FLOAT_EQ (s.get(), 1.0f);
    EXPECT_FLOAT_EQ (s.advance(), 1.0f);
}

TEST (LowPassSmoother, FollowsTheOnePoleCourseAndSettlesExactlyOnTheTarget)
{
    low_pass<1> s;
    s.setSmoothingTime (100.0);
    s.prepare (hundredHertz());
    s.set (1.0);

    // 100 ms at 100 Hz are 10 steps, and exp(-2 pi / 10) is 0.53349.
    EXPECT_NEAR (s.getRecord (0).filter.pole.load(), 0.53349f, 1.0e-5f);

    const auto first = advanceTimes (s, 3);
    // Each step multiplies the distance to the target by the pole: 1 - 0.53349, then 1 minus its
    // square, then 1 minus its cube. Unlike the ramp, the filter moves before it gives its first
    // value.
    EXPECT_NEAR (first[0], 0.46651f, 1.0e-5f);
    EXPECT_NEAR (first[1], 0.71539f, 1.0e-5f);
    EXPECT_NEAR (first[2], 0.84816f, 1.0e-5f);

    // It filters until it is closer than 0.001, then gives the exact target for good.
    float v = first[2];
    int steps = 3;

    // The limit of 100 only keeps a filter that never settles from hanging the test. The loop ends
    // at step 11, where the distance is about 0.000996.
    while (1.0f - v >= 0.001f && steps < 100)
    {
        v = s.advance();
        ++steps;
    }

    EXPECT_NEAR (v, 0.99900f, 1.0e-5f);
    // Reading the value must not move the filter.
    EXPECT_NEAR (s.get(), v, 0.0f);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (s.advance(), 1.0f);
}

TEST (LowPassSmoother, EqualTargetsDoNotStartSmoothing)
{
    low_pass<1> s;
    s.setSmoothingTime (100.0);
    s.prepare (hundredHertz());

    // Nothing would change, so the smoother must stay at rest.
    s.set (0.0);                        // equal to the value
    EXPECT_FALSE (s.getRecord (0).isSmoothing);

    s.set (1.0);
    s.advance();
    const auto v = s.get();
    s.set (1.0);                        // the same target again changes nothing
    // Setting the target in the middle of the course must neither restart the filter nor jump to
    // the end.
    EXPECT_FLOAT_EQ (s.get(), v);
    EXPECT_TRUE (s.getRecord (0).isSmoothing);
}

TEST (LowPassSmoother, ZeroTimeReachesTheTargetAtTheNextStep)
{
    low_pass<1> s;
    s.prepare (hundredHertz());
    s.set (0.3);
    // No time was set, so the filter has no memory and a single step is enough.
    EXPECT_FLOAT_EQ (s.advance(), 0.3f);
}

TEST (LowPassSmoother, RecoversFromATargetThatIsNotANumber)
{
    low_pass<1> s;
    s.setSmoothingTime (100.0);
    s.prepare (hundredHertz());

    // NaN would stay in the filter's memory for good, since every sum with it is NaN again. The
    // next finite target has to get rid of it.
    s.set (std::numeric_limits<double>::quiet_NaN());
    s.advance();
    s.set (0.5);

    float v = 0.0f;

    // More than enough steps for this time: a distance of 1 needs only 12 to come to rest.
    for (int i = 0; i < 100; ++i)
        v = s.advance();

    EXPECT_FLOAT_EQ (v, 0.5f);
}

TEST (LowPassSmoother, NegativeTimeDoesNotRunAway)
{
    low_pass<1> s;
    s.prepare (hundredHertz());
    // Taken as it is, this time would give a pole of exp(2 pi / 10), about 1.87, and the distance
    // to the target would grow with every step.
    s.setSmoothingTime (-100.0);
    s.set (1.0);

    for (int i = 0; i < 50; ++i)
        EXPECT_LE (std::abs (s.advance()), 1.0f);
}

TEST (DynamicSmoother, ModeTextsChooseTheSmoother)
{
    // Neither flag set means the low pass. The texts are compared with their case, and what
    // matches none of them falls back to the linear ramp.
    const struct { const char* mode; bool jumps; bool ramps; } cases[] = {
        { "NoSmoothing", true, false },
        { "Linear Ramp", false, true },
        { "Low Pass", false, false },
        { "low pass", false, true },    // not a mode name: the linear ramp
        { "", false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);

        ModeOwner owner;
        dynamic<1> s;
        s.initialise (&owner);
        owner.setMode (c.mode);
        s.setSmoothingTime (50.0);
        s.prepare (hundredHertz());
        s.set (1.0);

        const auto values = advanceTimes (s, 2);

        if (c.jumps)
            EXPECT_FLOAT_EQ (values[0], 1.0f);
        else if (c.ramps)
            expectValues (values, { 0.0f, 0.2f });
        else
            EXPECT_TRUE (values[0] > 0.0f && values[0] < 1.0f);
    }
}

TEST (DynamicSmoother, StoredModeIsAppliedWhenBound)
{
    ModeOwner owner;
    owner.tree.appendChild (juce::ValueTree ("Properties"), nullptr);
    // The mode is in the tree before the smoother is bound, so no change is ever announced and the
    // binding itself has to read it.
    owner.tree.getChildWithName ("Properties").appendChild (juce::ValueTree ("Property", { { "ID", "Mode" }, { "Value", "NoSmoothing" } }), nullptr);

    dynamic<1> s;
    s.setSmoothingTime (50.0);
    s.prepare (hundredHertz());
    // Bound last, so the mode chosen here must also get the time and rate that were set before.
    s.initialise (&owner);

    s.set (0.4);
    EXPECT_FLOAT_EQ (s.advance(), 0.4f);
}

TEST (DynamicSmoother, SwitchingModeStartsTheNewSmootherAtTheLastTarget)
{
    ModeOwner owner;
    dynamic<1> s;
    s.initialise (&owner);
    s.setSmoothingTime (50.0);
    s.prepare (hundredHertz());
    s.set (1.0);
    s.advance();
    s.advance();                        // 0.2, in the middle of the ramp

    // The low pass begins at the target of 1.0, not at the ramp's 0.2, so both calls below give
    // 1.0 and no filter course is heard.
    owner.setMode ("Low Pass");
    EXPECT_FLOAT_EQ (s.advance(), 1.0f);
    EXPECT_FLOAT_EQ (s.advance(), 1.0f);
}

TEST (DynamicSmoother, DisabledHoldsTheLastValueWhileTheTargetMoves)
{
    ModeOwner owner;
    dynamic<1> s;
    s.initialise (&owner);
    s.prepare (hundredHertz());         // no time: the ramp jumps
    s.set (0.3);
    EXPECT_FLOAT_EQ (s.advance(), 0.3f);
    // Cleared by hand, as a reader does after taking a value, so that a later 1 can only stem from
    // a new change.
    s.valueChanged = 0;

    s.enabled = false;
    s.set (0.9);
    EXPECT_FLOAT_EQ (s.advance(), 0.3f);
    // Holding is no change, even though the target has moved.
    EXPECT_EQ (s.valueChanged.load(), 0);
    // The target is remembered while switched off; that is where the value goes once the smoother
    // is on again.
    EXPECT_DOUBLE_EQ (s.lastTarget, 0.9);

    s.enabled = true;
    EXPECT_FLOAT_EQ (s.advance(), 0.9f);
    EXPECT_EQ (s.valueChanged.load(), 1);
}

TEST (PolyphonicSmoothers, ChangesReachTheRenderedVoiceOrAllVoices)
{
    brel::Types::PolyHandler voice { true };
    voice.setVoiceIndex (3);
    linear_ramp<256> ramp;
    low_pass<256> filter;
    no<256> none;

    // All three keep the handler they are given here and look up the voice index at each call.
    for (base* s : std::initializer_list<base*> { &ramp, &filter, &none })
        s->prepare (hundredHertz (&voice));

    ramp.set (0.5);
    filter.set (0.5);
    none.set (0.5);

    // Set inside voice 3, so its neighbours and the first record keep their 0.
    EXPECT_FLOAT_EQ (ramp.getRecord (3).target, 0.5f);
    EXPECT_FLOAT_EQ (ramp.getRecord (0).target, 0.0f);
    EXPECT_FLOAT_EQ (filter.getRecord (3).target, 0.5f);
    EXPECT_FLOAT_EQ (filter.getRecord (4).target, 0.0f);

    // An index of -1 means that no single voice is being rendered, and a change then goes to every
    // record.
    voice.setVoiceIndex (-1);
    ramp.set (0.25);
    filter.set (0.25);

    // The first and the last record, and voice 3, whose own earlier target is replaced as well.
    for (const int v : { 0, 3, 255 })
    {
        EXPECT_FLOAT_EQ (ramp.getRecord (v).target, 0.25f);
        EXPECT_FLOAT_EQ (filter.getRecord (v).target, 0.25f);
    }

    // Outside a voice the first record steps; the no-smoothing value is one for all voices.
    EXPECT_FLOAT_EQ (ramp.advance(), 0.25f);
    voice.setVoiceIndex (7);
    // The 0.5 was set in voice 3 and is read in voice 7.
    EXPECT_FLOAT_EQ (none.advance(), 0.5f);
}

} // namespace vantra::smoothers
