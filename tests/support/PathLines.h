#pragma once

// The straight lines of a path, for tests of what a drawing strokes.

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace kobu::test
{

/** Every line segment of the path (each lineTo from the point before it), in order; curves and
    sub-paths without lines give none.
*/
inline std::vector<juce::Line<float>> getLinesOf (const juce::Path& p)
{
    std::vector<juce::Line<float>> lines;
    juce::Point<float> last;

    for (juce::Path::Iterator it (p); it.next();)
    {
        if (it.elementType == juce::Path::Iterator::startNewSubPath)
            last = { it.x1, it.y1 };
        else if (it.elementType == juce::Path::Iterator::lineTo)
        {
            lines.push_back ({ last, { it.x1, it.y1 } });
            last = { it.x1, it.y1 };
        }
    }

    return lines;
}

} // namespace kobu::test
