#include "markdown/ui/MarkdownTable.h"

namespace kobu
{

//==============================================================================
MarkdownParser::MarkdownTable::MarkdownTable (MarkdownParser* p, int line, const Row& header, const juce::Array<Row>& bodyRows)
    : Element (p, line), headerRow (header), rows (bodyRows)
{
    stringWidthFunction = p->stringWidthFunction;
    hyperLinks.clearQuick();
}

void MarkdownParser::MarkdownTable::layoutRow (Row& row, float& y, float width)
{
    row.rowHeight = 0.0f;

    if (row.cells.isEmpty())
        return;

    float totalLength = 0.0f;

    for (const auto& c : row.cells)
        if (c.widthSpec <= 100000)
            totalLength += (float) c.widthSpec;

    float x = 0.0f;

    for (auto& cell : row.cells)
    {
        float columnWidth = 0.0f;

        if (cell.widthSpec > 100000)
            columnWidth = (float) (cell.widthSpec - 100000);
        else if (totalLength >= 1.0f)
            columnWidth = (float) cell.widthSpec / totalLength * width;

        const auto contentWidth = juce::jmax (0.0f, columnWidth - 2.0f * cellInset);
        cell.layout = MarkdownLayout (cell.content, contentWidth, parent->stringWidthFunction, false);
        cell.layout.styleData = style();
        auto h = cell.layout.getHeight();

        if (cell.imageURL.isValid())
        {
            cell.image = parent->resolveImage (cell.imageURL, contentWidth - 4.0f);
            h = cell.image.isValid() ? (float) cell.image.getHeight() : 0.0f;
        }

        row.rowHeight = juce::jmax (row.rowHeight, h + 2.0f * cellInset);
        cell.layout.addYOffset (2.0f * cellInset + 10.0f);
        cell.layout.addXOffset (cellInset + x);

        for (const auto& la : cell.layout.linkAreas)
            for (auto& l : cell.cellLinks)
                if (l.urlRange == la.range)
                {
                    l.area = la.area.translated (0.0f, 2.0f * cellInset + y);
                    break;
                }

        cell.x = x;
        cell.width = columnWidth;
        x += columnWidth;
    }

    y += row.rowHeight;
}

float MarkdownParser::MarkdownTable::getHeightForWidth (float width)
{
    // Laid out again when the parser cleared the renderer's measure (an image arrived).
    if (width == layoutWidth && lastWidth == width)
        return layoutHeight;

    layoutWidth = width;
    layoutHeight = 20.0f;
    hyperLinks.clearQuick();
    float y = 0.0f;

    auto addRow = [&] (Row& r)
    {
        layoutRow (r, y, width);

        for (const auto& c : r.cells)
            hyperLinks.addArray (c.cellLinks);

        layoutHeight += r.rowHeight;
    };

    addRow (headerRow);

    for (auto& r : rows)
        addRow (r);

    return layoutHeight;
}

void MarkdownParser::MarkdownTable::draw (juce::Graphics& g, juce::Rectangle<float> area)
{
    drawHighlight (g, area);
    const auto top = area.getY();
    area.removeFromTop (juce::jmin (10.0f, area.getHeight()));
    area.removeFromBottom (juce::jmin (10.0f, area.getHeight()));

    g.setColour (style().tableBgColour);
    g.fillRect (area);

    if (headerRow.rowHeight > 0.0f)
    {
        g.setColour (style().tableHeaderBgColour);
        g.fillRect (area.withHeight (juce::jmin (headerRow.rowHeight, area.getHeight())));
    }

    g.setColour (style().tableLineColour);
    auto y = area.getY();

    auto drawRow = [&] (const Row& r)
    {
        for (const auto& c : r.cells)
        {
            if (c.imageURL.isValid())
            {
                if (c.image.isValid())
                {
                    g.setOpacity (1.0f);
                    g.drawImageAt (c.image, (int) (area.getX() + c.x + (c.width - (float) c.image.getWidth()) * 0.5f),
                                   (int) (y + (r.rowHeight - (float) c.image.getHeight()) * 0.5f));
                }
            }
            else
            {
                c.layout.draw (g, { area.getX(), top + (y - area.getY()) });
            }

            g.setColour (style().tableLineColour);
            g.fillRect (juce::Rectangle<float> (area.getX() + c.x, y, 1.0f, r.rowHeight));
        }

        y += r.rowHeight;
        g.fillRect (juce::Rectangle<float> (area.getX(), y, area.getWidth(), 1.0f));
    };

    drawRow (headerRow);

    for (const auto& r : rows)
        drawRow (r);

    g.drawRect (area, 1.0f);
}

juce::String MarkdownParser::MarkdownTable::getTextToCopy() const
{
    juce::String s;

    auto add = [&s] (const Row& r)
    {
        s << "|";

        for (const auto& c : r.cells)
            s << " " << c.content.getText().trim() << " |";

        s << "\n";
    };

    add (headerRow);

    for (const auto& r : rows)
        add (r);

    return s;
}

void MarkdownParser::MarkdownTable::addImageLinks (juce::Array<MarkdownLink>& links)
{
    for (const auto& c : headerRow.cells)
        if (c.imageURL.isValid())
            links.add (c.imageURL);

    for (const auto& r : rows)
        for (const auto& c : r.cells)
            if (c.imageURL.isValid())
                links.add (c.imageURL);
}

juce::String MarkdownParser::MarkdownTable::generateHtml() const
{
    int counter = 0;
    juce::String head, body;

    // Header cells never show an image.
    for (const auto& c : headerRow.cells)
        head << getHtmlTag (c.imageURL.isValid() ? juce::String() : attributedStringToHtml (c.content, counter), "th");

    for (const auto& r : rows)
    {
        juce::String cells;

        for (const auto& c : r.cells)
        {
            const auto inner = c.imageURL.isValid()
                                 ? getHtmlTag ({}, "img", "src=\"" + c.imageURL.toString (MarkdownLink::HtmlFilePath) + "\"")
                                 : attributedStringToHtml (c.content, counter);
            cells << getHtmlTag (inner, "td");
        }

        body << getHtmlTag (cells, "tr");
    }

    return getHtmlTag (getHtmlTag (getHtmlTag (head, "tr"), "thead") + getHtmlTag (body, "tbody"), "table");
}

} // namespace kobu
