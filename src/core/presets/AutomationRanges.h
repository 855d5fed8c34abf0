#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

namespace kobu
{

/** The number rules that the automation sources share: host parameters, custom automation
    slots, MIDI mappings and macro targets all map values through JUCE ranges, and all of them
    read those ranges from presets, scripts and host states. These helpers keep such ranges
    usable whatever the stored numbers were.
*/
struct AutomationRanges
{
    /** A value that is zero, subnormal, infinite or not a number becomes 0 (the exponent bits
        are all zero or all one); any other value is returned as it is.
    */
    static float sanitise (float value) noexcept
    {
        return std::isnormal (value) ? value : 0.0f;
    }

    static double sanitise (double value) noexcept
    {
        return std::isnormal (value) ? value : 0.0;
    }

    /** A range from stored numbers. Numbers that are not finite become the defaults of a
        0 ... 1 range; an end that is not above the start is moved just above it; a negative
        interval becomes 0 and a skew that is not positive becomes 1.
    */
    template <typename ValueType>
    static juce::NormalisableRange<ValueType> makeRange (double start, double end, double interval = 0.0,
                                                         double skew = 1.0, bool symmetricSkew = false)
    {
        if (! std::isfinite (start))
            start = 0.0;

        if (! std::isfinite (end))
            end = juce::jmax (1.0, start + 1.0);

        if (! (end > start))
            end = start + juce::jmax (1.0e-6, std::abs (start) * 1.0e-6);

        if (! std::isfinite (interval) || interval < 0.0)
            interval = 0.0;

        if (! std::isfinite (skew) || skew <= 0.0)
            skew = 1.0;

        juce::NormalisableRange<ValueType> r;
        r.start = (ValueType) start;
        r.end = (ValueType) end;
        r.interval = (ValueType) interval;
        r.skew = (ValueType) skew;
        r.symmetricSkew = symmetricSkew;
        return r;
    }

    /** The position of a value in the range, 0 ... 1: the range's own function when it has
        one (its result limited to 0 ... 1), else the proportion limited to 0 ... 1, shaped by
        the skew (symmetrically around the middle for a symmetric range). A range whose end is
        not above its start gives 0.
    */
    template <typename ValueType>
    static ValueType normalise (const juce::NormalisableRange<ValueType>& r, ValueType value)
    {
        if (! (r.end > r.start))
            return (ValueType) 0;

        return r.convertTo0to1 (value);
    }

    /** Limits the value to the range and snaps it: the range's snapping function when it has
        one, else to the interval when that is above 0, and limits it again. A range whose end
        is not above its start gives its start.
    */
    template <typename ValueType>
    static ValueType limitAndSnap (const juce::NormalisableRange<ValueType>& r, ValueType value)
    {
        if (! (r.end > r.start))
            return r.start;

        return r.snapToLegalValue (juce::jlimit (r.start, r.end, value));
    }
};

} // namespace kobu
