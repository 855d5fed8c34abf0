/*
 * Lays out, draws and exports a markdown table. A new width first measures what each column needs
 * over all rows, then lays out the header and the body rows one below the other, which sets row
 * heights, cell positions and link areas. Drawing only reads these results, so getHeightForWidth
 * has to run before it. The text offset and the 10 pixel bands above and below the frame are used
 * by both layout and drawing and must agree, or links would no longer lie on their text.
 */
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

void MarkdownParser::MarkdownTable::measureColumns()
{
    columnNeeds.clearQuick();

    // Laid out 1 pixel wide, a text breaks at every blank: its widest line is its longest word.
    // Set on one line, its widest line is all of it.
    const auto measure = [this] (const Cell& cell)
    {
        // A cell without text asks for no room, not even for its insets, so it never takes any
        // from other columns.
        if (cell.content.getText().isEmpty())
            return ColumnNeeds();

        const auto inset = 2.0f * cellInset;
        const MarkdownLayout words (cell.content, 1.0f, parent->stringWidthFunction, false);
        const MarkdownLayout line (cell.content, 1.0e7f, parent->stringWidthFunction, false);
        return ColumnNeeds { words.getWidestLine() + inset, line.getWidestLine() + inset };
    };

    const auto addRow = [&] (const Row& row)
    {
        for (int i = 0; i < row.cells.size(); ++i)
        {
            const auto needs = measure (row.cells.getReference (i));

            // A body row may have more cells than the header; the list grows to fit. The reference
            // below is taken after that, since adding can move the storage.
            while (columnNeeds.size() <= i)
                columnNeeds.add ({});

            auto& column = columnNeeds.getReference (i);
            column.least = juce::jmax (column.least, needs.least);
            column.oneLine = juce::jmax (column.oneLine, needs.oneLine);
        }
    };

    // Header and body both count, so that rows with the same width specs arrive at the same column
    // widths.
    addRow (headerRow);

    for (const auto& r : rows)
        addRow (r);
}

// A spec above 100000 is a fixed width in pixels, 100150 being 150. Others are weights: 1 out of a
// total of 4 at width 400 gives 100. The row's totalLength must be set beforehand, as layoutRow
// does.
juce::Array<float> MarkdownParser::MarkdownTable::getColumnWidths (const Row& row, float width) const
{
    juce::Array<float> widths;
    const auto totalLength = (float) row.totalLength;

    for (const auto& cell : row.cells)
    {
        if (cell.widthSpec > 100000)
            widths.add ((float) (cell.widthSpec - 100000));
        else if (totalLength >= 1.0f)
            widths.add ((float) cell.widthSpec / totalLength * width);
        else
            widths.add (0.0f);
    }

    // Only weighted columns give and take room: a fixed width is kept, and a column without a
    // weight has none to show its text in.
    const auto isWeighted = [&row] (int i)
    {
        const auto spec = row.cells.getReference (i).widthSpec;
        return spec >= 1 && spec <= 100000;
    };

    const auto needs = [this] (int i)
    {
        return juce::isPositiveAndBelow (i, columnNeeds.size()) ? columnNeeds.getReference (i) : ColumnNeeds();
    };

    juce::Array<float> shortfalls;
    auto totalShortfall = 0.0f;

    for (int i = 0; i < widths.size(); ++i)
    {
        const auto shortfall = isWeighted (i) ? juce::jmax (0.0f, needs (i).least - widths[i]) : 0.0f;
        shortfalls.add (shortfall);
        totalShortfall += shortfall;
    }

    // With nothing missing the plain shares stand. This also keeps the last division below from
    // being by zero.
    if (totalShortfall <= 0.0f)
        return widths;

    // The others give up room in proportion to what they hold beyond their text on one line,
    // then beyond their longest word.
    auto given = 0.0f;

    // Two equal columns share 200 pixels. The first needs 130 and is 30 short; the second needs 80
    // on one line and 40 for its longest word. The first pass takes 20, leaving it 80, and the
    // second pass the other 10, ending at 130 and 70.
    for (const auto keepsOneLine : { true, false })
    {
        const auto spareOf = [&] (int i)
        {
            // A column that is itself short never gives, even in the second pass.
            if (! isWeighted (i) || shortfalls[i] > 0.0f)
                return 0.0f;

            return juce::jmax (0.0f, widths[i] - (keepsOneLine ? juce::jmax (needs (i).oneLine, needs (i).least) : needs (i).least));
        };

        auto totalSpare = 0.0f;

        for (int i = 0; i < widths.size(); ++i)
            totalSpare += spareOf (i);

        if (totalSpare <= 0.0f)
            continue;

        const auto taken = juce::jmin (totalShortfall - given, totalSpare);

        // Each step reads its own width before changing it and divides by the sum taken
        // beforehand, so the shares stay in proportion.
        for (int i = 0; i < widths.size(); ++i)
            widths.getReference (i) -= taken * spareOf (i) / totalSpare;

        given += taken;

        if (given >= totalShortfall)
            break;
    }

    // If the room does not suffice, each short column gets the same fraction: 20 given for
    // shortfalls of 30 and 10 adds 15 and 5. The sum of the widths stays the same.
    for (int i = 0; i < widths.size(); ++i)
        widths.getReference (i) += shortfalls[i] * given / totalShortfall;

    return widths;
}

void MarkdownParser::MarkdownTable::layoutRow (Row& row, float& y, float width)
{
    row.rowHeight = 0.0f;
    // The same row is laid out again for each new width, so the total has to start from zero.
    row.totalLength = 0;

    if (row.cells.isEmpty())
        return;

    // Fixed widths stay out of the total, where their 100000 would swamp the weights.
    for (const auto& c : row.cells)
        if (c.widthSpec <= 100000)
            row.totalLength += c.widthSpec;

    const auto columnWidths = getColumnWidths (row, width);
    float x = 0.0f;

    for (int i = 0; i < row.cells.size(); ++i)
    {
        auto& cell = row.cells.getReference (i);
        const auto columnWidth = columnWidths[i];

        // A word wider than the cell goes on on the next line rather than into the next column.
        const auto contentWidth = juce::jmax (0.0f, columnWidth - 2.0f * cellInset);
        cell.layout = MarkdownLayout (cell.content, contentWidth, parent->stringWidthFunction, false, MarkdownLayout::LongWords::breakAtWidth);
        cell.layout.styleData = style();
        auto h = cell.layout.getHeight();

        if (cell.imageURL.isValid())
        {
            cell.image = parent->resolveImage (cell.imageURL, contentWidth - 4.0f);
            // An image cell counts by its image alone; one that could not be resolved adds no
            // height beyond the insets.
            h = cell.image.isValid() ? (float) cell.image.getHeight() : 0.0f;
        }

        row.rowHeight = juce::jmax (row.rowHeight, h + 2.0f * cellInset);
        cell.layout.addYOffset (2.0f * cellInset + 10.0f);
        // The layout carries the column's x in itself, which is why drawCells adds c.x for images
        // but not for text.
        cell.layout.addXOffset (cellInset + x);

        // A link is clicked where draw() puts its text: below the element's top margin and the
        // 10 pixels above the frame, lifted by the text offset.
        for (const auto& la : cell.layout.linkAreas)
            for (auto& l : cell.cellLinks)
                if (l.urlRange == la.range)
                {
                    l.area = la.area.translated (0.0f, getTopMargin() + 10.0f - getTextOffset() + y);
                    break;
                }

        cell.x = x;
        cell.width = columnWidth;
        x += columnWidth;
    }

    // Raised only after the cells are done: within the loop, y is still the height of the rows
    // above, as the link areas need it.
    y += row.rowHeight;
}

float MarkdownParser::MarkdownTable::getHeightForWidth (float width)
{
    // Laid out again when the parser cleared the renderer's measure (an image arrived).
    if (width == layoutWidth && lastWidth == width)
        return layoutHeight;

    layoutWidth = width;
    // The 20 pixels are the bands of 10 above and below the frame that draw() takes off again.
    layoutHeight = 20.0f;
    hyperLinks.clearQuick();
    // Has to precede the rows, which read the column needs while being laid out.
    measureColumns();
    float y = 0.0f;

    auto addRow = [&] (Row& r)
    {
        layoutRow (r, y, width);

        // The links are copied, so this waits until layoutRow has set their areas.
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
    // The area may be cut short by the renderer, so no more is removed than there is.
    area.removeFromTop (juce::jmin (10.0f, area.getHeight()));
    area.removeFromBottom (juce::jmin (10.0f, area.getHeight()));

    const auto& st = style();
    const auto x = area.getX(), width = area.getWidth();
    const auto fill = [&g] (float lineX, float lineY, float w, float h) { g.fillRect (juce::Rectangle<float> (lineX, lineY, w, h)); };

    g.setColour (st.tableBgColour);
    g.fillRect (area);

    const auto headerHeight = juce::jmin (area.getHeight(), headerRow.rowHeight);
    g.setColour (st.tableHeaderBgColour);
    fill (x + 1.0f, area.getY() + 1.0f, juce::jmax (width - 2.0f, 0.0f), juce::jmax (headerHeight - 2.0f, 0.0f));

    const auto header = area.removeFromTop (juce::jmax (0.0f, headerHeight));
    g.setColour (st.tableLineColour);
    g.drawRect (header, 1.0f);

    // The column lines run from the header band down to the table's bottom.
    if (area.getHeight() > 0.0f)
    {
        const auto top = header.getBottom(), h = area.getBottom() - top;
        // Truncated to whole pixels, which keeps the one pixel lines sharp.
        fill ((float) (int) x, top, 1.0f, h);

        if (! headerRow.cells.isEmpty())
        {
            const auto lastColumn = headerRow.cells.getLast().columnIndex;

            // The last column's right edge is left to the frame line drawn after this block.
            for (const auto& c : headerRow.cells)
                if (c.columnIndex != lastColumn)
                    fill ((float) (int) (x + c.x + c.width), top, 1.0f, h);
        }

        fill ((float) (int) (x + width) - 1.0f, top, 1.0f, h);
    }

    const auto textOffset = getTextOffset();
    drawCells (headerRow.cells, g, header, textOffset);

    // Without header cells the header band has no height; this line closes the table at the top.
    if (headerRow.cells.isEmpty() && width > 0.0f)
    {
        g.setColour (st.tableLineColour);
        fill (x, (float) (int) header.getBottom(), width, 1.0f);
    }

    auto rowTop = header.getBottom();

    for (const auto& r : rows)
    {
        // Only the height handed to the cells is cut at the table's bottom, and it serves to
        // centre images. The next row still starts a full row height further down.
        const auto h = juce::jmin (juce::jmax (0.0f, area.getBottom() - rowTop), r.rowHeight);
        drawCells (r.cells, g, { x, rowTop, width, h }, textOffset);

        g.setColour (st.tableLineColour);

        if (width > 0.0f)
            fill (x, (float) (int) (rowTop + r.rowHeight), width, 1.0f);

        rowTop += r.rowHeight;
    }
}

// With a font size of 16 the text is lifted by 4. layoutRow puts the same value into the link
// areas, so a change here moves text and links together.
float MarkdownParser::MarkdownTable::getTextOffset() const
{
    return 20.0f - style().fontSize;
}

void MarkdownParser::MarkdownTable::drawCells (const juce::Array<Cell>& cells, juce::Graphics& g,
                                               juce::Rectangle<float> rowArea, float textOffset) const
{
    for (const auto& c : cells)
    {
        const auto cellLeft = rowArea.getX() + c.x;

        if (c.image.isValid())
        {
            // Images are drawn with the opacity of the current colour, which may be translucent
            // after the lines and fills.
            g.setOpacity (1.0f);
            // Centred both ways: an image 100 wide in a column of 200 starts 50 pixels in.
            g.drawImageAt (c.image, (int) (cellLeft + (c.width - (float) c.image.getWidth()) * 0.5f),
                           (int) (rowArea.getY() + (rowArea.getHeight() - (float) c.image.getHeight()) * 0.5f));
        }
        else
        {
            // The layout keeps its place in the table; the copy is moved onto the row.
            c.layout.draw (g, { rowArea.getX(), rowArea.getY() - textOffset });
        }
    }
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
    // One counter is passed along for header and body cells instead of starting anew in each.
    int counter = 0;
    juce::String head, html;

    // Header cells never show an image: an image cell is an empty td there.
    for (const auto& c : headerRow.cells)
        head << getHtmlTag (attributedStringToHtml (c.content, counter), "td");

    html << getHtmlTag (head, "thead");

    for (const auto& r : rows)
    {
        juce::String cells;

        for (const auto& c : r.cells)
        {
            // A body cell with a valid image link exports only the image; its text is left out, as
            // it is when drawn with an image.
            const auto inner = c.imageURL.isValid()
                                 ? getHtmlTag ({}, "img", "src=\"" + c.imageURL.toString (MarkdownLink::HtmlFilePath) + "\"")
                                 : attributedStringToHtml (c.content, counter);
            cells << getHtmlTag (inner, "td");
        }

        html << getHtmlTag (cells, "tr");
    }

    return getHtmlTag (html, "table");
}

} // namespace kobu
