#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/tiles/FloatingTileContent.h"
#include "ui/widgets/TooltipBar.h"

namespace kobu
{

/** The panel "TooltipPanel": a tooltip bar over the whole panel, a strip 30 pixels high in a
    resizable container. The bar takes the panel's colours ("bgColour" its background,
    "itemColour1" its icon, "textColour" its text) and font.
*/
class TooltipPanel : public FloatingTileContent,
                     public juce::Component
{
public:
    explicit TooltipPanel (FloatingTile* parentTile);
    ~TooltipPanel() override;

    static juce::Identifier getPanelId();

    /** The base properties, then the bar's colours and font. */
    void fromDynamicObject (const juce::var& object) override;

    juce::Identifier getTypeId() const override                     { return getPanelId(); }
    bool wantsTitleBar() const override                             { return false; }
    int getFixedHeight() const override                             { return 30; }

    void resized() override;

    TooltipBar& getTooltipBar() noexcept                            { return *tooltipBar; }

private:
    std::unique_ptr<TooltipBar> tooltipBar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TooltipPanel)
};

} // namespace kobu
