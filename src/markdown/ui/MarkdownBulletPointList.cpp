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

    // A row without a list of its own (fewer link lists than items) has no links.
    for (int i = 0; i < items.size(); ++i)
        rows.add ({ items[i], MarkdownLayout (items[i], 0.0f, p->stringWidthFunction), links[i] });

    for (const auto& row : rows)
        hyperLinks.addArray (row.rowLinks);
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

void MarkdownParser::BulletPointList::drawMarker (juce::Graphics& g, int, juce::Rectangle<float> area, float y, float h)
{
    const auto font = MarkdownLayout::getGlyphFont (style().font.withHeight (style().fontSize));
    g.setColour (style().textColour);
    g.setFont (font);
    g.drawText (juce::String (juce::CharPointer_UTF8 (" \xe2\x80\xa2 ")),
                juce::Rectangle<float> (area.getX(), y - font.getHeight(), area.getWidth(), h),
                juce::Justification::topLeft, true);
}

void MarkdownParser::BulletPointList::draw (juce::Graphics& g, juce::Rectangle<float> area)
{
    drawHighlight (g, area);

    if (rows.isEmpty())
        return;

    area.removeFromTop (juce::jmin (listPadding, area.getHeight()));

    for (int i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows.getReference (i);
        const auto gap = juce::jmin (area.getHeight(), rowGap);
        const auto rowHeight = row.layout.getHeight();

        // The layout's first baseline is its y = 0: the row is drawn where getHeightForWidth()
        // put its link areas.
        const auto y = area.getY() + gap;
        const auto h = juce::jmin (area.getHeight() - gap, rowHeight);

        drawMarker (g, i, area, y, h);
        row.layout.draw (g, { area.getX(), y });

        // The row took its gap and its height off the area; what is left lies below it.
        area = { area.getX(), y + h, area.getWidth(), juce::jmax (0.0f, area.getHeight() - gap - h) };
    }
}

void MarkdownParser::BulletPointList::searchInContent (const juce::String& searchString)
{
    juce::RectangleList<float> hits;
    const auto indent = 1.2f * style().fontSize;

    // searchInText() finds the hits one top margin down, but draw() puts the first row's
    // baseline one padding and one gap down.
    auto y = rowGap + listPadding - getTopMargin();

    // The rows wrap at the width they are drawn at, the element's less the indent.
    const auto rowWidth = (lastLayoutWidth >= 0.0f ? lastLayoutWidth : lastWidth) - indent;

    for (const auto& row : rows)
    {
        searchInText (row.content, searchString, rowWidth);

        for (auto r : searchResults)
            hits.addWithoutMerging (r.translated (indent, y));

        y += row.layout.getHeight() + rowGap;
    }

    searchResults = hits;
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
