/*
 * Fills a single rectangle with the background colour: the parent tile's content bounds or,
 * without a parent tile, the panel's own bounds.
 */
#include "ui/tiles/SpacerPanel.h"

#include "ui/tiles/FloatingTile.h"

namespace kobu
{

SpacerPanel::SpacerPanel (FloatingTile* parentTile)
    : FloatingTileContent (parentTile)
{
    setInterceptsMouseClicks (false, false);
}

void SpacerPanel::paint (juce::Graphics& g)
{
    const auto area = getParentTile() != nullptr ? getParentTile()->getContentBounds() : getLocalBounds();
    g.setColour (getColour (ColourHolder::bgColour));
    g.fillRect (area);
}

} // namespace kobu
