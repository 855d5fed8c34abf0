#pragma once

#include <cmath>
#include <limits>

namespace kobu
{

/** The step rule of a range with an interval: a value is cut by its remainder by the interval,
    so it lands on the step at or below it (towards zero for negative values).

    std::fmod works on the binary values, and an interval such as 0.1 has none: fmod (1.0, 0.1)
    is 0.09999999999999995, which would cut 1.0 to 0.9. A remainder that falls short of a whole
    interval by no more than the rounding the two numbers can carry (1e-9 of the interval, plus
    a few units of the value's last place, in float units when the interval or the value is a
    float's value)
    means the value lies on a step: it is kept as it is.

    Runs per sample in some paths: one remainder, a few flops and one branch, no allocation.
    The callers skip an interval of 0 (the remainder by 0 is not a number).
*/
struct IntervalSteps
{
    static double truncateToStep (double value, double interval) noexcept
    {
        const double remainder = std::fmod (value, interval);
        const double size = std::abs (interval);

        // Most intervals come from a float (a parameter's definition), and many values too (a
        // modulator's output, a normalised position): a float's rounding is allowed for when the
        // interval or the value is a float's value.
        const auto isFloatValue = [] (double x)
        {
            return std::abs (x) <= (double) std::numeric_limits<float>::max() && (double) (float) x == x;
        };

        const double epsilon = isFloatValue (size) || isFloatValue (value) ? (double) std::numeric_limits<float>::epsilon()
                                                                           : std::numeric_limits<double>::epsilon();
        const double tolerance = 1.0e-9 * size + 4.0 * epsilon * std::abs (value);

        return size - std::abs (remainder) < tolerance ? value : value - remainder;
    }
};

} // namespace kobu
