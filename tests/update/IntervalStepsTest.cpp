// The step rule of ranges with an interval: a value is cut to the step at or below it (towards
// zero when negative), and a value that lies on a step keeps it although std::fmod leaves
// almost a whole interval as its remainder (fmod (1.0, 0.1) is 0.0999...).

#include "update/IntervalSteps.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kobu::test
{

TEST (IntervalSteps, CutsToTheStepAtOrBelowAndKeepsValuesOnAStep)
{
    struct Case { const char* name; double value, interval, expected; };

    const Case cases[] =
    {
        { "1.0 on a step of 0.1", 1.0, 0.1, 1.0 },
        { "0.3 on a step of 0.1", 0.3, 0.1, 0.3 },
        { "0.5 on a step of 0.1", 0.5, 0.1, 0.5 },
        { "the first step", 0.1, 0.1, 0.1 },
        { "zero", 0.0, 0.1, 0.0 },
        { "between two steps", 0.35, 0.1, 0.3 },
        { "just below a step is cut", 0.0999, 0.1, 0.0 },
        { "a millionth below 1.0 is cut", 1.0 - 1.0e-6, 0.1, 0.9 },
        { "above a step", 0.3 + 1.0e-6, 0.1, 0.3 },
        { "negative on a step", -1.0, 0.1, -1.0 },
        { "negative 0.3 on a step", -0.3, 0.1, -0.3 },
        { "negative between steps goes towards zero", -0.35, 0.1, -0.3 },
        { "a negative interval steps as its size", 1.0, -0.1, 1.0 },
        { "a binary interval", 0.8, 0.25, 0.75 },
        { "a whole interval", 45.0, 10.0, 40.0 },
        { "a tiny interval, on a step", 3.0e-9, 1.0e-9, 3.0e-9 },
        { "a tiny interval, between steps", 2.5e-9, 1.0e-9, 2.0e-9 },
        { "many tiny steps", 0.3, 1.0e-6, 0.3 },
        { "a large value on a step", 1.0e6, 0.1, 1.0e6 },
        { "a larger value on a step", 1.0e8, 0.1, 1.0e8 },
        { "a large value with a fraction", 123456.7, 0.1, 123456.7 },
        { "a large value between steps", 1.0e6 + 0.05, 0.1, 1.0e6 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (IntervalSteps::truncateToStep (c.value, c.interval), c.expected, 1.0e-9 * std::abs (c.interval)) << c.name;
}

TEST (IntervalSteps, EveryStepOfCommonIntervalsIsKept)
{
    // The steps as a range computes them (k / n); halfway to the next step is cut back.
    for (const int perUnit : { 10, 20, 100, 1000 })
    {
        const double interval = 1.0 / perUnit;

        for (int k = -5 * perUnit; k <= 5 * perUnit; ++k)
        {
            const double step = (double) k / perUnit;
            const double between = step + (k < 0 ? -0.5 : 0.5) * interval;

            ASSERT_EQ (IntervalSteps::truncateToStep (step, interval), step) << k << " / " << perUnit;
            ASSERT_NEAR (IntervalSteps::truncateToStep (between, interval), step, 1.0e-12) << k << " / " << perUnit;
        }
    }
}

TEST (IntervalSteps, AFloatIntervalAllowsForItsOwnRounding)
{
    // 0.1f is 0.10000000149: ten of them pass 1.0, which still counts as the tenth step (the
    // interval reaches the rule as a double, as a definition's float does in a range).
    struct Case { const char* name; double value; float interval; double expected; };

    const Case cases[] =
    {
        { "1.0", 1.0, 0.1f, 1.0 },
        { "0.3", 0.3, 0.1f, 0.3 },
        { "the first step", 0.1, 0.1f, 0.1 },
        { "negative", -0.7, 0.1f, -0.7 },
        { "a hundred", 100.0, 0.1f, 100.0 },
        { "between steps", 0.95, 0.1f, 0.9 },
        { "a millionth below 1.0 is still cut", 1.0 - 1.0e-6, 0.1f, 0.9 },
        { "a semitone", 7.0, 1.0f, 7.0 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (IntervalSteps::truncateToStep (c.value, c.interval), c.expected, 1.0e-6) << c.name;
}

TEST (IntervalSteps, AFloatValueAllowsForItsOwnRounding)
{
    // A modulator's float output of 0.7 is 0.69999998808 as a double: against a double
    // interval of 0.1 it still lies on the seventh step.
    struct Case { const char* name; float value; double interval; double expected; };

    const Case cases[] =
    {
        { "0.7", 0.7f, 0.1, 0.7f },
        { "0.9", 0.9f, 0.1, 0.9f },
        { "negative", -0.3f, 0.1, -0.3f },
        { "between steps", 0.65f, 0.1, 0.6 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (IntervalSteps::truncateToStep ((double) c.value, c.interval), c.expected, 1.0e-6) << c.name;
}

TEST (IntervalSteps, ValuesThatAreNotNumbersStayNotNumbersAndAHugeIntervalCutsToZero)
{
    EXPECT_EQ (IntervalSteps::truncateToStep (5.0, 1.0e300), 0.0) << "an interval beyond any float";
    EXPECT_TRUE (std::isnan (IntervalSteps::truncateToStep (std::nan (""), 0.1)));
    EXPECT_TRUE (std::isnan (IntervalSteps::truncateToStep (INFINITY, 0.1)));
}

} // namespace kobu::test
