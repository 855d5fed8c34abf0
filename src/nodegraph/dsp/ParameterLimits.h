#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace kobu
{

/** The ranges that nodes compute with, whatever range their parameters store.

    A network file or a script may give a parameter a wider range than the node's own, and a
    user may do so on purpose; the node then receives any finite value. So a node does not
    trust the stored range: it limits a value where it uses it, once, at the setter. These
    are the limits that keep the arithmetic of the nodes finite:

    - a frequency above 0 and below half the sample rate (the oscillator, which mutes
      frequencies above half the sample rate, takes any frequency up to the sample rate);
    - a ratio of frequencies (a frequency multiplier) within 0.001 ... 100;
    - a time not below 0 (and finite);
    - a level in decibels of at most +100 dB, so that its factor (100,000) stays finite
      through any chain of nodes;
    - a mode or an index as an integer, converted without leaving the range of an int.

    Each maps a value that is not a number to the lowest value of its range (toInt() to 0).

    @code
    increment = ParameterLimits::frequency (hz, ParameterLimits::belowHalf (sampleRate)) / sampleRate;
    @endcode
*/
struct ParameterLimits
{
    static constexpr double lowestFrequency = 0.001;
    static constexpr double lowestRatio = 0.001;
    static constexpr double highestRatio = 100.0;
    static constexpr double highestDecibels = 100.0;

    /** The highest frequency below half the sample rate. */
    static double belowHalf (double sampleRate) noexcept
    {
        return std::max (lowestFrequency, std::nextafter (0.5 * sampleRate, 0.0));
    }

    /** A frequency within lowestFrequency ... highest (Hz). */
    static double frequency (double hz, double highest) noexcept
    {
        return hz > lowestFrequency ? std::min (hz, std::max (lowestFrequency, highest)) : lowestFrequency;
    }

    /** A frequency multiplier within lowestRatio ... highestRatio. */
    static double ratio (double r) noexcept
    {
        return r > lowestRatio ? std::min (r, highestRatio) : lowestRatio;
    }

    /** A time that is not negative (in whatever unit the caller counts); a time that is not
        a finite number counts as 0 too.
    */
    static double time (double t) noexcept
    {
        return std::isfinite (t) && t > 0.0 ? t : 0.0;
    }

    /** The value truncated toward zero to an int. A value beyond what an int holds gives the
        largest (or smallest) int, so that a mode or an index far beyond its list stays beyond
        it (a plain conversion of such a value is undefined); a value that is not a number
        gives 0.
    */
    static int toInt (double v) noexcept
    {
        if (v >= 2147483648.0)
            return std::numeric_limits<int>::max();

        if (v <= -2147483649.0)
            return std::numeric_limits<int>::min();

        return std::isnan (v) ? 0 : (int) v;
    }

    /** A level in decibels of at most highestDecibels. There is no lower limit (the caller
        decides where silence starts): a value that is not a number gives minus infinity.
    */
    static double decibels (double dB) noexcept
    {
        if (std::isnan (dB))
            return -HUGE_VAL;

        return std::min (dB, highestDecibels);
    }
};

} // namespace kobu
