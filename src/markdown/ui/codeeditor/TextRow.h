#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

namespace vesk
{

/** The layout of one row of a TextDocument: whether it is wrapped, how many characters stand
    on each of its visual rows, where each character of a wrapped row sits, and its height.

    TextDocument::layoutRow() fills it when the row is marked for layout.
*/
struct TextRow : public juce::ReferenceCountedObject
{
    using Ptr = juce::ReferenceCountedObjectPtr<TextRow>;

    explicit TextRow (const juce::String& textToUse) : text (textToUse) {}

    /** The number of visual rows. */
    int getNumVisualRows() const noexcept                   { return charactersPerVisualRow.size(); }

    juce::String text;
    juce::GlyphArrangement glyphs, glyphsWithSpace;

    /** One token type per character, filled by the code highlighter. */
    juce::Array<int> tokenTypes;

    bool needsLayout = true;
    bool wrapChanged = true;
    bool wrapped = false;

    /** For a wrapped row, per character: x = visual row, y = column on that visual row. */
    juce::Array<juce::Point<int>> positions;

    float originX = 0.0f, originY = 0.0f;
    float cellWidth = 0.0f, cellHeight = 0.0f;
    juce::Array<int> charactersPerVisualRow;
    float height = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (TextRow)
};

} // namespace vesk
