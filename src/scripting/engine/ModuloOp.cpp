/*
 * Takes the remainder in integers for both operand kinds, answering the divisors 0 and -1 before
 * `%` is reached.
 */
#include "scripting/engine/ModuloOp.h"

#include <cmath>

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

namespace
{
    /** The nearest 32-bit integer (halves to even); values outside the range wrap, NaN is 0. */
    juce::int32 roundToInt32 (double d) noexcept
    {
        if (! std::isfinite (d))
            return 0;

        const auto r = std::nearbyint (d);

        // Casting a double beyond the 64-bit range is undefined, so huge magnitudes give 0.
        if (r >= 9.2e18 || r <= -9.2e18)
            return 0;

        // Keeps the low 32 bits: 4294967301.0 becomes 5.
        return (juce::int32) (juce::uint32) (juce::uint64) (juce::int64) r;
    }
}

juce::var RootObject::ModuloOp::applyToInts (juce::int64 a, juce::int64 b) const
{
    if (b == 0)
        return std::numeric_limits<double>::infinity();

    if (b == -1)
        return (juce::int64) 0;

    return a % b;
}

juce::var RootObject::ModuloOp::applyToDoubles (double a, double b) const
{
    const auto ia = roundToInt32 (a);
    const auto ib = roundToInt32 (b);

    // Tested after rounding, so 7.0 by 0.4 gives infinity too.
    if (ib == 0)
        return std::numeric_limits<double>::infinity();

    if (ib == -1)
        return 0;

    return ia % ib;
}

} // namespace kobu
