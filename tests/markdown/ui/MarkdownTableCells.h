#pragma once

// What a laid-out markdown table draws in each cell, for the tests that check that a cell's
// text stays inside its column.

#include "markdown/ui/MarkdownTable.h"

#include <juce_core/juce_core.h>

namespace kobu::test
{

/** The horizontal extent of what a cell's layout draws (its glyphs but the blanks, and the
    boxes behind code and links), in the table's coordinates; empty for a cell without text.
*/
inline juce::Range<float> getDrawnExtent (const MarkdownParser::MarkdownTable::Cell& cell)
{
    const auto& layout = cell.layout;
    juce::Rectangle<float> ink;

    const auto add = [&ink] (const juce::GlyphArrangement& glyphs)
    {
        if (glyphs.getNumGlyphs() > 0)
            if (const auto box = glyphs.getBoundingBox (0, -1, false); ! box.isEmpty())
                ink = ink.isEmpty() ? box : ink.getUnion (box);
    };

    add (layout.normalText);
    add (layout.codeText);

    for (const auto& l : layout.linkTexts)
        add (l);

    for (const auto* boxes : { &layout.codeBoxes, &layout.linkBoxes })
        if (! boxes->isEmpty())
            ink = ink.isEmpty() ? boxes->getBounds() : ink.getUnion (boxes->getBounds());

    return { ink.getX(), ink.getRight() };
}

/** Every text cell of the table whose drawing leaves its column, as "row r, cell c: text
    from ... to ... in a column from ... to ..." (the header is row 0); empty when none does.
*/
inline juce::StringArray findCellsOutsideTheirColumns (const MarkdownParser::MarkdownTable& table)
{
    juce::StringArray outside;

    const auto check = [&outside] (const MarkdownParser::MarkdownTable::Row& row, int rowIndex)
    {
        for (int i = 0; i < row.cells.size(); ++i)
        {
            const auto& cell = row.cells.getReference (i);
            const auto drawn = getDrawnExtent (cell);

            if (! drawn.isEmpty() && (drawn.getStart() < cell.x || drawn.getEnd() > cell.x + cell.width))
                outside.add ("row " + juce::String (rowIndex) + ", cell " + juce::String (i) + " \"" + cell.content.getText().trim()
                             + "\": text from " + juce::String (drawn.getStart(), 1) + " to " + juce::String (drawn.getEnd(), 1)
                             + " in a column from " + juce::String (cell.x, 1) + " to " + juce::String (cell.x + cell.width, 1));
        }
    };

    check (table.headerRow, 0);

    for (int r = 0; r < table.rows.size(); ++r)
        check (table.rows.getReference (r), r + 1);

    return outside;
}

} // namespace kobu::test
