#include "markdown/ui/MarkdownEnumerationList.h"

namespace kobu
{

//==============================================================================
juce::String MarkdownParser::EnumerationList::getTextToCopy() const
{
    juce::String s;

    for (int i = 0; i < rows.size(); ++i)
        s << juce::String (i + 1) << ". " << rows.getReference (i).content.getText() << "\n";

    return s;
}

void MarkdownParser::EnumerationList::drawMarker (juce::Graphics& g, int rowIndex, float x, float baseline)
{
    g.setColour (style().textColour.withAlpha ((juce::uint8) 0xcc));
    const auto f = getBoldFont (style().font.withHeight (style().fontSize));
    g.setFont (MarkdownLayout::getGlyphFont (f));
    g.drawSingleLineText (juce::String (rowIndex + 1) + ".", juce::roundToInt (x), juce::roundToInt (baseline));
}

} // namespace kobu
