/*
 * Supplies what sets a numbered list apart from the bullet list it derives from: the copied text
 * and the marker drawn before each row.
 */
#include "markdown/ui/MarkdownEnumerationList.h"

namespace kobu
{

//==============================================================================
juce::String MarkdownParser::EnumerationList::getTextToCopy() const
{
    juce::String s;

    // Rows count from 0 but are numbered from 1, giving "1. first", then "2. second", each ending
    // in a line feed.
    for (int i = 0; i < rows.size(); ++i)
        s << juce::String (i + 1) << ". " << rows.getReference (i).content.getText() << "\n";

    return s;
}

void MarkdownParser::EnumerationList::drawMarker (juce::Graphics& g, int rowIndex, juce::Rectangle<float> area, float y, float h)
{
    const auto& st = style();
    const auto font = MarkdownLayout::getGlyphFont (st.useSpecialBoldFont ? st.boldFont
                                                                           : getBoldFont (st.font.withHeight (st.fontSize)));
    // An opaque text colour gives 255 * 0.8 = 204; alpha scales with the style's own transparency.
    const auto alpha = juce::jmin (255, juce::roundToInt ((float) st.textColour.getAlpha() * 0.8f));

    g.setColour (st.textColour.withAlpha ((juce::uint8) alpha));
    g.setFont (font);
    g.drawText (juce::String (rowIndex + 1) + ".",
                juce::Rectangle<float> (area.getX() + 5.0f, y + 3.0f - font.getHeight(), area.getWidth(), h),
                juce::Justification::topLeft, true);
}

} // namespace kobu
