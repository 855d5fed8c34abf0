#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/tiles/FloatingTileContent.h"

namespace kobu
{

/** The panel "Spacer": a gap between other tiles that only paints its background
    ("bgColour") and lets every click through to what lies behind it. It asks for no title
    bar. A type id that the registry does not know builds a spacer.
*/
class SpacerPanel : public juce::Component,
                    public FloatingTileContent
{
public:
    explicit SpacerPanel (FloatingTile* parentTile);

    static juce::Identifier getPanelTypeId()                        { static const juce::Identifier id ("Spacer"); return id; }
    juce::Identifier getTypeId() const override                     { return getPanelTypeId(); }
    bool wantsTitleBar() const override                             { return false; }

    /** Fills the tile's content area with "bgColour" (nothing while the tile is folded). */
    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE (SpacerPanel)
};

} // namespace kobu
