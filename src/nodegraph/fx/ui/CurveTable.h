#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cmath>

namespace vantra::fx
{

/** The 100-value tables that the effect displays draw: one cycle of a sine, and a curve of
    100 values as a path (x the index, y = 1 - value).
*/
struct CurveTable
{
    static constexpr int size = 100;
    using Values = std::array<float, size>;

    /** t[i] = sin (2 pi i / 100). */
    static Values sine()
    {
        Values t;

        for (int i = 0; i < size; ++i)
            t[(size_t) i] = (float) std::sin (juce::MathConstants<double>::twoPi * i / size);

        return t;
    }

    /** A sub-path from (0, 1 - v[0]) through (i, 1 - v[i]). */
    static void addCurve (juce::Path& p, const Values& v)
    {
        p.startNewSubPath (0.0f, 1.0f - v[0]);

        for (int i = 1; i < size; ++i)
            p.lineTo ((float) i, 1.0f - v[(size_t) i]);
    }
};

} // namespace vantra::fx
