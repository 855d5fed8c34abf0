/*
 * Fills a floating tile with one tooltip bar and keeps the bar's look in step with the panel's.
 * The constructor gives the panel's defaults and the bar the same three colours, so the bar looks
 * right before any properties arrive. Later property changes pass through the panel's colour and
 * font getters to the bar.
 */
#include "ui/panels/TooltipPanel.h"

#include "identifiers/StaticTypefaces.h"

namespace kobu
{

TooltipPanel::TooltipPanel (FloatingTile* parentTile)
    : FloatingTileContent (parentTile)
{
    using Ids = ColourHolder;
    setDefaultColour (Ids::bgColour, juce::Colour (0xFF383838));
    setDefaultColour (Ids::textColour, juce::Colour (0xCCFFFFFF));
    setDefaultColour (Ids::itemColour1, juce::Colour (0x33FFFFFF));

    tooltipBar = std::make_unique<TooltipBar>();
    tooltipBar->setColour (TooltipBar::backgroundColour, juce::Colour (0xFF383838));
    tooltipBar->setColour (TooltipBar::iconColour, juce::Colour (0x33FFFFFF));
    tooltipBar->setColour (TooltipBar::textColour, juce::Colour (0xCCFFFFFF));
    tooltipBar->setFont (StaticTypefaces::getDefaultFont (14.0f));
    addAndMakeVisible (*tooltipBar);
}

TooltipPanel::~TooltipPanel()
{
    tooltipBar.reset();
}

juce::Identifier TooltipPanel::getPanelId()
{
    static const juce::Identifier id ("TooltipPanel");
    return id;
}

// The base call has to come first, because the getters below return what it has taken from the
// object.
void TooltipPanel::fromDynamicObject (const juce::var& object)
{
    FloatingTileContent::fromDynamicObject (object);

    tooltipBar->setColour (TooltipBar::backgroundColour, getColour (ColourHolder::bgColour));
    tooltipBar->setColour (TooltipBar::iconColour, getColour (ColourHolder::itemColour1));
    tooltipBar->setColour (TooltipBar::textColour, getColour (ColourHolder::textColour));
    tooltipBar->setFont (getFont());
    tooltipBar->repaint();
}

void TooltipPanel::resized()
{
    tooltipBar->setBounds (getLocalBounds());
}

} // namespace kobu
