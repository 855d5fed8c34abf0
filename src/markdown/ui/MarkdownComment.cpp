/*
 * Lays out and paints a quote whose measurements all scale with the font size. getHeightForWidth()
 * builds the text layout and keeps it for the last width, and draw() paints that stored layout, so
 * measuring has to come first. A search lays the text out separately at the same wrap width and
 * shifts its results to match the padding.
 */
#include "markdown/ui/MarkdownComment.h"

namespace kobu
{

//==============================================================================
MarkdownParser::Comment::Comment (MarkdownParser* p, int line, const juce::AttributedString& s)
    : Element (p, line), content (s), layout (s, 0.0f)
{
    stringWidthFunction = p->stringWidthFunction;
}

float MarkdownParser::Comment::getPadding() const
{
    // 12 at a font size of 17, 24 at 34.
    return style().fontSize / 17.0f * 12.0f;
}

float MarkdownParser::Comment::getHeightForWidth (float width)
{
    const auto p = getPadding();
    const auto w = width - 2.0f * p;

    if (w == lastLayoutWidth)
        return lastLayoutHeight;

    // With a font size of 17 and a width of 424, the padding is 12, w is 400, the text wraps at
    // 388 and the height is 36 plus that of the text.
    lastLayoutWidth = w;
    layout = MarkdownLayout (content, w - p, parent->stringWidthFunction, false);
    layout.addYOffset (getTopMargin() + p);
    layout.addXOffset (p);
    layout.styleData = style();
    assignLinkAreas (layout, getTopMargin());
    lastLayoutHeight = 3.0f * p + layout.getHeight();
    return lastLayoutHeight;
}

void MarkdownParser::Comment::draw (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto p = getPadding();
    area.removeFromBottom (juce::jmin (2.0f * p, area.getHeight()));
    drawHighlight (g, area);
    g.setColour (juce::Colour (0xff808080).withAlpha ((juce::uint8) 0x33));
    g.fillRect (area);
    // The bar uses the same translucent grey as the box, and stands out because it is painted over
    // it.
    g.fillRect (area.withWidth (juce::jmax (0.0f, style().fontSize / 17.0f * 3.0f)));
    layout.draw (g, area.getTopLeft());
}

void MarkdownParser::Comment::searchInContent (const juce::String& s)
{
    // Laid out at the width the text wraps at inside the box, as getHeightForWidth() does.
    const auto p = getPadding();
    const auto boxWidth = lastLayoutWidth >= 0.0f ? lastLayoutWidth : lastWidth - 2.0f * p;
    searchInText (content, s, boxWidth - p);
    juce::RectangleList<float> moved;

    // The search measures from the text's own corner, so each rectangle moves right and down by
    // one padding, 12 at a font size of 17.
    for (auto r : searchResults)
        moved.add (r.translated (p, p));

    searchResults = moved;
}

juce::String MarkdownParser::Comment::generateHtml() const
{
    int counter = 0;
    return getHtmlTag (attributedStringToHtml (content, counter), "p", "class=\"comment\"");
}

} // namespace kobu
