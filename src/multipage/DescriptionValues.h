#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>

namespace kobu::multipage
{

/** A whole number from a value of a description or the state: numbers outside the int range
    are clamped and a value that is not a number (NaN) gives the default, where a plain
    conversion of such a double would be undefined.
*/
inline int readInt (const juce::var& v, int defaultValue = 0)
{
    if (v.isDouble())
    {
        const auto d = (double) v;

        if (std::isnan (d))
            return defaultValue;

        return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), d);
    }

    if (v.isInt64())
        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(), (juce::int64) std::numeric_limits<int>::max(), (juce::int64) v);

    if (v.isVoid() || v.isUndefined())
        return defaultValue;

    if (v.isString())
        return readInt (juce::var (v.toString().getDoubleValue()), defaultValue);

    return (int) v;
}

} // namespace kobu::multipage
