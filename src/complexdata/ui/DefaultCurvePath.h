#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kobu
{

/** The shared default style of the curves of the complex-data editors (filter graph, table
    editor, envelope graphs): a light 1-pixel stroke, a faint frame around the curve's bounds,
    a gradient fill and a soft glow. A path whose bounds are not finite draws nothing.
*/
void drawDefaultCurvePath (juce::Graphics& g, const juce::Path& p);

} // namespace kobu
