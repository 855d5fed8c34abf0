/*
 * Writes five colours into the component as its own settings under the KobuColourIds, so a later
 * setColour() with the same id replaces the value set here.
 */
#include "complexdata/ui/DefaultCellColours.h"

#include "identifiers/KobuColourIds.h"

namespace kobu
{

void setDefaultCellColours (juce::Component& c)
{
    c.setColour (KobuColourIds::bgColour, juce::Colour (0x00000000));
    c.setColour (KobuColourIds::itemColour1, juce::Colour (0x66333333));
    c.setColour (KobuColourIds::itemColour2, juce::Colour (0xfb111111));
    c.setColour (KobuColourIds::outlineColour, juce::Colour (0x4cffffff));
    c.setColour (KobuColourIds::textColour, juce::Colours::white);
}

} // namespace kobu
