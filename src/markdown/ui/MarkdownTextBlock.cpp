/*
 * Keeps one laid-out copy of a paragraph and draws from it. getHeightForWidth() makes that copy,
 * so it has to run before draw(), which neither measures nor wraps the text itself.
 */
#include "markdown/ui/MarkdownTextBlock.h"

namespace kobu
{

//==============================================================================
MarkdownParser::TextBlock::TextBlock (MarkdownParser* p, int line, const juce::AttributedString& s, const juce::Array<HyperLink>& links)
    : Element (p, line), content (s), layout (s, 0.0f)
{
    hyperLinks = links;
    stringWidthFunction = p->stringWidthFunction;
}

float MarkdownParser::TextBlock::getHeightForWidth (float width)
{
    // The stored width starts at -1, so the first call with a real width lays the text out, and
    // repeated calls return the stored height.
    if (width == lastLayoutWidth)
        return lastLayoutHeight;

    layout = MarkdownLayout (content, width, parent->stringWidthFunction, false);
    layout.addYOffset (getTopMargin());
    layout.styleData = style();

    // draw() puts the text below the padding: the link areas lie where their text is drawn.
    assignLinkAreas (layout, getTopMargin() + padding);

    lastLayoutWidth = width;
    lastLayoutHeight = layout.getHeight() + 2.0f * padding;
    return lastLayoutHeight;
}

void MarkdownParser::TextBlock::draw (juce::Graphics& g, juce::Rectangle<float> area)
{
    // A low area is used up rather than overdrawn: 6 pixels lose 5 above, then the remaining 1
    // below.
    area.removeFromTop (juce::jmin (padding, area.getHeight()));
    area.removeFromBottom (juce::jmin (padding, area.getHeight()));
    drawHighlight (g, area);
    layout.draw (g, area.getTopLeft());
}

juce::String MarkdownParser::TextBlock::generateHtml() const
{
    int counter = 0;
    return getHtmlTag (attributedStringToHtml (content, counter), "p");
}

} // namespace kobu
