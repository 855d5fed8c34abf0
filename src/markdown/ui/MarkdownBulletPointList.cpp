#include "markdown/ui/MarkdownBulletPointList.h"

namespace kobu
{

//==============================================================================
MarkdownParser::BulletPointList::BulletPointList (MarkdownParser* p, int line, const juce::Array<juce::AttributedString>& items,
                                                  const juce::Array<juce::Array<HyperLink>>& links)
    : Element (p, line)
{
    stringWidthFunction = p->stringWidthFunction;
    hyperLinks.clearQuick();

    for (int i = 0; i < items.size(); ++i)
        rows.add ({ items[i], MarkdownLayout (items[i], 0.0f), links[i] });
}

float MarkdownParser::BulletPointList::getHeightForWidth (float width)
{
    if (width == lastLayoutWidth)
        return lastLayoutHeight;

    lastLayoutWidth = width;
    lastLayoutHeight = 0.0f;
    hyperLinks.clearQuick();

    const auto indent = 1.2f * style().fontSize;

    for (auto& row : rows)
    {
        row.layout = MarkdownLayout (row.content, width - indent, parent->stringWidthFunction, false);
        row.layout.addXOffset (indent);
        row.layout.styleData = style();
        lastLayoutHeight += rowGap;

        for (const auto& la : row.layout.linkAreas)
            for (auto& h : row.rowLinks)
                if (h.urlRange == la.range)
                {
                    h.area = la.area.translated (0.0f, lastLayoutHeight + getTopMargin() + listPadding);
                    break;
                }

        lastLayoutHeight += row.layout.getHeight();
        hyperLinks.addArray (row.rowLinks);
    }

    lastLayoutHeight += 2.0f * listPadding;
    return lastLayoutHeight;
}

void MarkdownParser::BulletPointList::drawMarker (juce::Graphics& g, int, float x, float baseline)
{
    const auto size = style().fontSize / 17.0f * 5.0f;
    g.setColour (style().textColour.withAlpha ((juce::uint8) 0xcc));
    g.fillEllipse (x + size * 0.5f, baseline - style().fontSize * 0.35f - size * 0.5f, size, size);
}

void MarkdownParser::BulletPointList::draw (juce::Graphics& g, juce::Rectangle<float> area)
{
    drawHighlight (g, area);
    float y = area.getY() + listPadding;

    for (int i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows.getReference (i);
        y += rowGap;
        // A row's first baseline lies at its layout's y = 0, about one ascent below its top.
        const auto baseline = y + style().fontSize * 0.8f;
        drawMarker (g, i, area.getX(), baseline);
        row.layout.draw (g, { area.getX(), baseline });
        y += row.layout.getHeight();
    }
}

juce::String MarkdownParser::BulletPointList::getTextToCopy() const
{
    juce::String s;

    for (const auto& row : rows)
        s << "- " << row.content.getText() << "\n";

    return s;
}

juce::String MarkdownParser::BulletPointList::generateHtml() const
{
    juce::String items;
    int counter = 0;

    for (const auto& row : rows)
        items << getHtmlTag (attributedStringToHtml (row.content, counter), "li");

    return getHtmlTag (items, getListTag());
}

} // namespace kobu
