#pragma once

#include "nodegraph/ranges/ParameterRange.h"
#include "update/IntervalSteps.h"

#include <cmath>

namespace vantra::routing
{

/** The conversions between a cable's normalised 0 ... 1 value and a value range that OSC
    addresses, script references and module parameter targets put on a cable.

    A skewed range maps without stepping; a linear one snaps to its interval, counted from 0.
    An empty range (start = end) and values that are not finite give no number (see
    fromRange()).
*/
struct CableRange
{
    /** The value in the range for a normalised value (inverted first when the range is). */
    static double toRange (const ParameterRange& r, double v) noexcept
    {
        if (r.isUnitRange)
            return v;

        const auto& n = r.range;
        const double c = r.inverted ? 1.0 - v : v;
        double x;

        if (n.skew != 1.0)
        {
            x = n.start + (n.end - n.start) * std::exp (std::log (c) / n.skew);
        }
        else
        {
            x = n.start + (n.end - n.start) * c;

            if (n.interval != 0.0)
                x = kobu::IntervalSteps::truncateToStep (x, n.interval);
        }

        return x;
    }

    /** The normalised value of a value in the range, not clamped; NaN for an empty range or
        a value that is not finite, which callers refuse.
    */
    static double fromRange (const ParameterRange& r, double x) noexcept
    {
        if (r.isUnitRange)
            return std::isfinite (x) ? x : std::numeric_limits<double>::quiet_NaN();

        const auto& n = r.range;

        if (isEmpty (r) || ! std::isfinite (x))
            return std::numeric_limits<double>::quiet_NaN();

        double v;

        if (n.skew != 1.0)
            v = std::pow ((x - n.start) / (n.end - n.start), n.skew);
        else if (n.interval != 0.0)
            v = (kobu::IntervalSteps::truncateToStep (x, n.interval) - n.start) / (n.end - n.start);
        else
            v = (x - n.start) / (n.end - n.start);

        if (r.inverted)
            v = 1.0 - v;

        return std::isfinite (v) ? v : std::numeric_limits<double>::quiet_NaN();
    }

    /** True for a range without extent or with ends or a skew that are not finite numbers. */
    static bool isEmpty (const ParameterRange& r) noexcept
    {
        const auto& n = r.range;
        return ! (std::isfinite (n.start) && std::isfinite (n.end) && std::isfinite (n.skew) && n.skew > 0.0) || n.start == n.end;
    }
};

} // namespace vantra::routing
