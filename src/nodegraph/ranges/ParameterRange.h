#pragma once

#include <juce_core/juce_core.h>

namespace vantra
{

/** The numeric range of a node parameter: JUCE's range (start, end, interval, skew) and
    whether the parameter runs from end to start.

    @code
    ParameterRange r;                               // 0 ... 1, linear
    r.range = { 0.0, 10.0, 1.0 };
    r.checkIfIdentity();
    ParameterRange::convertTo0to1 (r, true, 7.6);  // 0.7: snapped to the interval first
    @endcode
*/
struct ParameterRange
{
    ParameterRange() = default;
    ParameterRange (const juce::NormalisableRange<double>& r, bool isInverted = false)
        : range (r), inverted (isInverted)
    {
        checkIfIdentity();
    }

    /** Sets isUnitRange from the other fields. */
    void checkIfIdentity() noexcept
    {
        isUnitRange = ! inverted && range.skew == 1.0 && range.start == 0.0 && range.end == 1.0;
    }

    /** The value's position in the range as 0 ... 1 (skewed, snapped to the interval when
        linear), flipped for an inverted range when asked; not clamped. A unit range gives the
        value back unchanged.
    */
    static double convertTo0to1 (const ParameterRange& r, bool applyInversion, double value) noexcept;

    juce::NormalisableRange<double> range { 0.0, 1.0 };
    bool inverted = false;
    bool isUnitRange = true;
};

} // namespace vantra
