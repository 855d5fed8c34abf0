/*
 * Paints a tile that has no panel with a faint tint, chosen once so that repaints keep it.
 */
#include "ui/tiles/EmptyComponent.h"

namespace kobu
{

EmptyComponent::EmptyComponent (FloatingTile* parentTile)
    : FloatingTileContent (parentTile)
{
    setTooltip ("Right click to create a Panel");
    setInterceptsMouseClicks (false, true);

    juce::Random r;
    // Drops the random top byte, which holds the alpha.
    const auto rgb = (juce::uint32) r.nextInt() & 0x00ffffffu;
    fillColour = juce::Colour (0x1a000000u | rgb);
}

void EmptyComponent::paint (juce::Graphics& g)
{
    g.fillAll (fillColour);
}

} // namespace kobu
