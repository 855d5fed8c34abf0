// The limits nodes compute with whatever range a network stores: their ends, the values far
// beyond them, and values that are not numbers.

#include "nodegraph/dsp/ParameterLimits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kobu
{

namespace
{
    // NaN compares unequal even to itself, so each case below expects an ordinary value or an
    // infinity in its place.
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
}

TEST (ParameterLimits, FrequenciesStayAbove0AndBelowTheHighest)
{
    const auto half = ParameterLimits::belowHalf (22050.0);
    EXPECT_LT (half, 11025.0);
    // Together the two bounds pin the limit to within 0.001 Hz under half of 22050, so 11025
    // itself is already too high and comes back as `half` below.
    EXPECT_GT (half, 11024.999);

    const struct { double hz, expected; } cases[] = {
        { 440.0, 440.0 }, { 11025.0, half }, { 1.0e30, half }, { 0.0, ParameterLimits::lowestFrequency },
        { -1.0e30, ParameterLimits::lowestFrequency }, { nan, ParameterLimits::lowestFrequency },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ParameterLimits::frequency (c.hz, half), c.expected) << c.hz;
}

TEST (ParameterLimits, RatiosTimesAndLevels)
{
    // The first element is spelled std::pair so that the list's type can be deduced; the bare
    // braces after it convert to that type.
    for (const auto& [r, expected] : { std::pair { 2.0, 2.0 }, { 0.0, 0.001 }, { -1.0, 0.001 }, { 1.0e9, 100.0 }, { nan, 0.001 } })
        EXPECT_EQ (ParameterLimits::ratio (r), expected) << r;

    // An infinite time gives 0, not some longest time, just as NaN does.
    for (const auto& [t, expected] : { std::pair { 20.0, 20.0 }, { -1.0, 0.0 }, { -1.0e30, 0.0 }, { HUGE_VAL, 0.0 }, { nan, 0.0 } })
        EXPECT_EQ (ParameterLimits::time (t), expected) << t;

    // Only the top is limited, at 100 dB: -1e30 passes unchanged, and NaN becomes minus infinity,
    // which is zero gain.
    for (const auto& [dB, expected] : { std::pair { -6.0, -6.0 }, { -1.0e30, -1.0e30 }, { 100.0, 100.0 }, { 1.0e9, 100.0 }, { nan, -HUGE_VAL } })
        EXPECT_EQ (ParameterLimits::decibels (dB), expected) << dB;
}

TEST (ParameterLimits, IntegersTruncateTowardZeroAndStayWithinAnInt)
{
    constexpr auto top = std::numeric_limits<int>::max();
    constexpr auto bottom = std::numeric_limits<int>::min();

    // Converting a double beyond int's range is undefined in C++, so limiting has to precede the
    // cast. 2147483647.5 still truncates to the top value; 2147483648.0 is the first whole number
    // past it.
    const struct { double v; int expected; } cases[] = {
        { 2.9, 2 }, { -2.9, -2 }, { 2147483647.5, top }, { 2147483648.0, top }, { 1.0e30, top },
        { -2147483648.5, bottom }, { -1.0e30, bottom }, { nan, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ParameterLimits::toInt (c.v), c.expected) << c.v;
}

} // namespace kobu
