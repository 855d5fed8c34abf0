#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vantra::faders
{

/** The crossfade laws: the gain of output i of n for a normalised input x, in double
    precision. x is used as it is (not limited to 0 ... 1).

    With m = n - 1 the triangle t(i) = clamp (1 - |i - x m|, 0, 1) is 1 at x = i / m and 0 at
    the neighbouring outputs' peaks; with one output it is 1 - x (not limited).

    | index | mode          | gain                                                  |
    |-------|---------------|-------------------------------------------------------|
    | 0     | "Switch"      | 1 for output min (trunc (n x), n - 1), else 0         |
    | 1     | "Linear"      | t                                                     |
    | 2     | "Overlap"     | clamp (2 t', 0, 1): t' the triangle before limiting    |
    | 3     | "Squared"     | t squared                                             |
    | 4     | "RMS"         | square root of t (0 where t is below 0)               |
    | 5     | "Cosine"      | (sin (t pi - pi / 2) + 1) / 2                         |
    | 6     | "Cosine Half" | sin (t pi / 2)                                        |
    | 7     | "Harmonics"   | x (i + 1), not limited                                |
    | 8     | "Threshold"   | 1 when x >= i / n, else 0                             |

    "Overlap" widens every output's triangle to twice its width and limits it at 1, so
    neighbouring outputs are both fully on around the point between them: with two outputs
    output 0 gets clamp (2 - 2x) and output 1 clamp (2x) for any x; with one output
    clamp (2 - 2x).
*/
struct FadeLaws
{
    enum Mode { Switch = 0, Linear, Overlap, Squared, RMS, Cosine, CosineHalf, Harmonics, Threshold, numModes };

    static const juce::StringArray& getModeNames()
    {
        static const juce::StringArray names { "Switch", "Linear", "Overlap", "Squared", "RMS",
                                               "Cosine", "Cosine Half", "Harmonics", "Threshold" };
        return names;
    }

    /** The triangle of output i before it is limited (1 - x with one output). */
    static double unlimitedTriangle (int i, int n, double x) noexcept
    {
        if (n == 1)
            return 1.0 - x;

        return 1.0 - std::abs ((double) i - x * (double) (n - 1));
    }

    static double triangle (int i, int n, double x) noexcept
    {
        const auto u = unlimitedTriangle (i, n, x);
        return n == 1 ? u : std::clamp (u, 0.0, 1.0);
    }

    /** Converts toward zero; a value outside the 32-bit range (or NaN) gives the lowest one. */
    static int32_t truncate (double v) noexcept
    {
        if (! (std::abs (v) < 2147483648.0))
            return INT32_MIN;

        return (int32_t) v;
    }

    static double overlapGain (int i, int n, double x) noexcept
    {
        if (n == 2)
            return std::clamp (i == 0 ? 2.0 - 2.0 * x : 2.0 * x, 0.0, 1.0);

        return std::clamp (2.0 * unlimitedTriangle (i, n, x), 0.0, 1.0);
    }

    static double getGain (int mode, int i, int n, double x) noexcept
    {
        constexpr double pi = 3.141592653589793;
        constexpr double halfPi = 1.5707963267948966;

        switch (mode)
        {
            case Switch:     return std::min (truncate ((double) n * x), (int32_t) (n - 1)) == i ? 1.0 : 0.0;
            case Linear:     return triangle (i, n, x);
            case Overlap:    return overlapGain (i, n, x);
            case Squared:    { const auto t = triangle (i, n, x); return t * t; }
            case RMS:        return std::sqrt (std::max (0.0, triangle (i, n, x)));
            case Cosine:     return (std::sin (triangle (i, n, x) * pi - halfPi) + 1.0) * 0.5;
            case CosineHalf: return std::sin (triangle (i, n, x) * halfPi);
            case Harmonics:  return x * (double) (i + 1);
            case Threshold:  return x >= (double) i / (double) n ? 1.0 : 0.0;
            default:         return 0.0;
        }
    }
};

//==============================================================================
/** A fixed fade law of the compiled networks: the gain of output I of numOutputs. */
template <int Mode>
struct fixed
{
    template <int I>
    static double getGain (int numOutputs, double x) noexcept   { return FadeLaws::getGain (Mode, I, numOutputs, x); }
};

using linear = fixed<FadeLaws::Linear>;
using overlap = fixed<FadeLaws::Overlap>;
using rms = fixed<FadeLaws::RMS>;

} // namespace vantra::faders
