/*
 * Paints one path in layers, from back to front: the outline, the frame, the gradient fill, then a
 * shadow without offset that spreads evenly as a glow.
 */
#include "complexdata/ui/DefaultCurvePath.h"

#include <cmath>

namespace kobu
{

void drawDefaultCurvePath (juce::Graphics& g, const juce::Path& p)
{
    const auto b = p.getBounds();

    if (! (std::isfinite (b.getX()) && std::isfinite (b.getY()) && std::isfinite (b.getWidth()) && std::isfinite (b.getHeight())))
        return;

    const juce::PathStrokeType stroke (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    g.setColour (juce::Colours::lightgrey.withAlpha ((juce::uint8) 0xcc));
    g.strokePath (p, stroke);
    g.setColour (juce::Colours::lightgrey.withAlpha ((juce::uint8) 0x1a));
    g.drawRect (b.expanded (1.0f), 1.0f);
    // The fade runs from the path's own top to its bottom, so it follows the curve's bounds and
    // not the component's height.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x88ffffff), 0.0f, b.getY(), juce::Colour (0x11ffffff), 0.0f, b.getBottom(), false));
    g.fillPath (p);
    juce::DropShadow (juce::Colour (0x33ffffff), 5, {}).drawForPath (g, p);
}

} // namespace kobu
