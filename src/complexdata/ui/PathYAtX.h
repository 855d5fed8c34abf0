#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kobu
{

/** The y of a path at x, for the handles and position dots that the complex-data editors put
    on their curves.

    The path is walked as straight pieces (flattened at a tolerance of 0.36, no transform); the
    first piece that does not close a sub-path and whose columns from its start x (included) to
    the larger of its start and end x (excluded) hold x gives y, interpolated between its ends.
    So pieces that run leftwards never count, and where two pieces meet the later one does.
    Where no piece holds x the answer is -1.
*/
inline float getPathYAtX (const juce::Path& p, float x)
{
    for (juce::PathFlatteningIterator it (p, {}, 0.36f); it.next();)
        if (! it.closesSubPath && it.x1 <= x && x < juce::jmax (it.x1, it.x2))
            return it.y1 + (it.y2 - it.y1) * (x - it.x1) / (it.x2 - it.x1);

    return -1.0f;
}

} // namespace kobu
