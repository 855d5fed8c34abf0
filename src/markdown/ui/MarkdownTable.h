#pragma once

#include "markdown/ui/MarkdownParser.h"

namespace kobu
{

/** A table of "|" lines: a header row, a separator of column widths and the body rows. A
    cell holds styled text or one image ("| ![name](url) |"), which comes from the parser's
    providers at the cell's width and is drawn centred in it.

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
    void layoutRow (Row& row, float& y, float width);
    void drawCells (const juce::Array<Cell>& cells, juce::Graphics& g, juce::Rectangle<float> rowArea, float textOffset) const;

    float layoutWidth = -1.0f, layoutHeight = -1.0f;
};

} // namespace kobu
