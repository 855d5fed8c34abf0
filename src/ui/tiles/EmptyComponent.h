#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/tiles/FloatingTileContent.h"

namespace kobu
{

/** The panel "Empty": what a tile shows when it has no panel of its own (every new tile, the
    type "Empty", an empty type, a description that is not an object, a closed tile).

    It tints the tile with a faint colour of its own (alpha 0x1A, a random hue) and takes no
    clicks: a click on an empty tile goes to the tile.
*/
class EmptyComponent : public juce::Component,
                       public FloatingTileContent,
                       public juce::SettableTooltipClient
{
public:
    explicit EmptyComponent (FloatingTile* parentTile);

    static juce::Identifier getPanelTypeId()                        { static const juce::Identifier id ("Empty"); return id; }
    juce::Identifier getTypeId() const override                     { return getPanelTypeId(); }

    juce::Colour getFillColour() const noexcept                     { return fillColour; }

    void paint (juce::Graphics& g) override;

private:
    juce::Colour fillColour;

    JUCE_DECLARE_NON_COPYABLE (EmptyComponent)
};

} // namespace kobu
