#pragma once

#include "markdown/ui/MarkdownParser.h"

namespace kobu
{

/** A table of "|" lines: a header row, a separator of column widths and the body rows. A
    cell holds styled text or one image ("| ![name](url) |"), which comes from the parser's
    providers at the cell's width and is drawn centred in it.

    Column widths come from the separator line: a number after a ":" is a fixed width in
    pixels, a run of "-", "=", "_" and blanks a relative weight (its length) of the table's
    width. A column that is too narrow for a word of its cells is made
    wide enough for it, with room that the other weighted columns give up: first what they
    hold beyond their text set on one line, then what they hold beyond their own longest
    word. A word that still does not fit (there is not room enough, or its column is fixed)
    goes on on the next line of its cell, so that no text runs into the next column.

    It is drawn on the style's table background with a header band framed in the table's line
    colour, vertical lines at the table's edges and after each header column, and a line under
    every body row. Its HTML is a table whose thead holds the header's td cells and whose rows
    follow it directly; its text to copy is the word "Table".
*/
class MarkdownParser::MarkdownTable : public Element
{
public:
    struct Cell
    {
        juce::AttributedString content;
        MarkdownLayout layout { {}, 0.0f };
        juce::Array<HyperLink> cellLinks;
        MarkdownLink imageURL;
        juce::Image image;
        int columnIndex = -1;
        int widthSpec = 0;
        float x = 0.0f, width = 0.0f;
    };

    struct Row
    {
        float cellInset = 8.0f;
        juce::Array<Cell> cells;
        float rowHeight = -1.0f;
        int totalLength = 0;
    };

    MarkdownTable (MarkdownParser* p, int line, const Row& header, const juce::Array<Row>& rows);

    void draw (juce::Graphics& g, juce::Rectangle<float> area) override;
    float getHeightForWidth (float width) override;
    float getTopMargin() override                           { return 10.0f; }
    juce::String getTextToCopy() const override             { return "Table"; }
    juce::String generateHtml() const override;
    void addImageLinks (juce::Array<MarkdownLink>& links) override;

    static constexpr float cellInset = 8.0f;

    Row headerRow;
    juce::Array<Row> rows;

private:
    /** The room that the cells of a column need, over all rows: at least, so that no word
        runs out of its cell, and to set each cell's text on one line.
    */
    struct ColumnNeeds
    {
        float least = 0.0f;
        float oneLine = 0.0f;
    };

    void measureColumns();
    juce::Array<float> getColumnWidths (const Row& row, float width) const;
    void layoutRow (Row& row, float& y, float width);
    void drawCells (const juce::Array<Cell>& cells, juce::Graphics& g, juce::Rectangle<float> rowArea, float textOffset) const;

    /** How far draw() lifts the cells' text above their laid-out place. */
    float getTextOffset() const;

    float layoutWidth = -1.0f, layoutHeight = -1.0f;
    juce::Array<ColumnNeeds> columnNeeds;
};

} // namespace kobu
