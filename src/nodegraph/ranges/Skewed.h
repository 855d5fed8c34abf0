#pragma once

#include <cmath>

namespace vantra::ranges
{

/** A constant range Min ... Max with a skew (1 = linear), for the connections of compiled
    networks:

    @code
    using DelayTimeRange = ranges::Skewed<0.0, 50.0>;
    DelayTimeRange::from0To1 (0.5);   // 25.0
    @endcode
*/
template <double Min, double Max, double Skew = 1.0>
struct Skewed
{
    static_assert (Max != Min, "a range needs a width");
    static_assert (Skew > 0.0, "the skew of a range is positive");

    static constexpr double min = Min;
    static constexpr double max = Max;
    static constexpr double skew = Skew;

    static double from0To1 (double v) noexcept
    {
        if constexpr (Skew != 1.0)
        {
            if (v > 0.0)
                v = std::exp (std::log (v) / Skew);
        }

        return Min + v * (Max - Min);
    }

    static double to0To1 (double v) noexcept
    {
        const double x = (v - Min) / (Max - Min);

        if constexpr (Skew != 1.0)
            return x > 0.0 ? std::pow (x, Skew) : x;
        else
            return x;
    }
};

} // namespace vantra::ranges
