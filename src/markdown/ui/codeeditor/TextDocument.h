#pragma once

#include "markdown/ui/codeeditor/FoldableLineRange.h"
#include "markdown/ui/codeeditor/TextRow.h"
#include "markdown/ui/codeeditor/Transaction.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace vesk
{

/** The code editor's document: rows and selections over a juce::CodeDocument, which holds
    the text and the only undo history.

    Rows are the code document's lines without their line breaks; a point is x = row and
    y = column. applyEdit() changes the text through the code document's undo manager and
    moves every selection with the edit.
*/
class TextDocument
{
public:
    /** Told after the selections changed. */
    class SelectionListener
    {
    public:
        virtual ~SelectionListener() { masterReference.clear(); }
        virtual void selectionChanged() = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (SelectionListener)
    };

    /** Units of text that navigate() moves by. */
    enum class Target
    {
        character = 0,
        firstNonBlank = 9,
        wrappedRowStart = 10,
        tokenBoundary = 11,
        rowStart = 12,
        rowStartOrBlank = 13
    };

    enum class Direction
    {
        forwardCharacter,
        backwardCharacter
    };

    explicit TextDocument (juce::CodeDocument& documentToUse);

    juce::CodeDocument& getCodeDocument() noexcept          { return doc; }

    int getNumRows() const                                  { return doc.getNumLines(); }

    /** The row's text without its line break; empty past the last row. */
    juce::String rowText (int row) const;

    /** The characters of the row; 0 past the last row. */
    int columnCount (int row) const;

    /** The width in columns of the first count characters (-1: all), tab stops every 4. */
    static int tabColumns (const juce::String& text, int count);

    /** The character at the point; "\n" past a row's end and at (line count, 0). */
    juce::juce_wchar characterAt (juce::Point<int> p) const;

    juce::String selectedText (const TextSpan& span) const;

    /** Performs the edit and returns the edit that undoes it. */
    Transaction applyEdit (const Transaction& edit);

    const juce::Array<TextSpan>& getSelections() const noexcept { return selections; }
    TextSpan getSelection (int index) const                 { return selections[index]; }
    void setSelection (int index, const TextSpan& s, bool notify);
    void replaceSelections (const juce::Array<TextSpan>& newSelections);

    void addSelectionListener (SelectionListener* l)        { selectionListeners.addIfNotAlreadyThere (l); }
    void sendSelectionChanged();

    /** Told when the range of visible rows changed. */
    class VisibleRowsListener
    {
    public:
        virtual ~VisibleRowsListener() { masterReference.clear(); }
        virtual void visibleRowsChanged (juce::Range<int> rows) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (VisibleRowsListener)
    };

    /** Moves the point by the target in the direction. */
    void navigate (juce::Point<int>& point, Target target, Direction direction) const;

    //==============================================================================
    /** Lays out one row when it is marked for layout: its visual rows, the position of every
        character of a wrapped row, its height. Nothing for a row past the last.
    */
    void layoutRow (int row);

    /** Brings the row entries in line with the code document, lays out every row and rebuilds
        the row positions; returns the total height. Hidden rows take no height.
    */
    float layoutRows();

    /** The size of the laid-out text (cached until an edit or a change of the wrap width). */
    juce::Rectangle<float> contentBounds();

    /** The boxes of the characters of a column range of a row, in document coordinates.
        Mode 0, 1 or 2 decide where columns past a wrapped row's end go (see the row layout).
    */
    juce::RectangleList<float> glyphBoxes (int row, juce::Range<int> columns, int mode) const;

    /** One horizontal segment per selected visual row of the span. */
    juce::Array<juce::Line<float>> selectionSegments (const TextSpan& span, int mode) const;

    /** Changes the width that rows are wrapped to (-1: none) and lays every row out again. */
    void setWrapWidth (int newWrapWidth);
    int getWrapWidth() const noexcept                       { return wrapWidth; }

    /** Sets the font and the cell size that goes with it. */
    void setFont (const juce::Font& newFont);
    const juce::Font& getFont() const noexcept              { return font; }

    float getCharacterWidth() const noexcept                { return characterWidth; }
    float getCharacterHeight() const noexcept               { return characterHeight; }
    float getFontHeight() const noexcept                    { return font.getHeight(); }

    /** The gap between two rows: (line spacing - 1) x font height / 2. */
    float getRowGap() const noexcept                        { return (lineSpacing - 1.0f) * font.getHeight() * 0.5f; }

    /** The top of a row (clamped to the position list); 0 without positions. */
    float getRowPosition (int row) const;
    int getNumRowPositions() const noexcept                 { return rowPositions.size(); }

    /** The layout of a row; null past the last laid-out row. */
    TextRow* getRowEntry (int row) const                    { return rows.getObjectPointer (row); }

    /** The row's height; the character height past the last row. */
    float getRowHeight (int row) const;

    bool isRowHidden (int row) const                        { return hiddenRows[row]; }
    void setRowHidden (int row, bool shouldBeHidden);

    /** Told when fold ranges were folded or unfolded. */
    class FoldListener
    {
    public:
        virtual ~FoldListener() { masterReference.clear(); }

        /** The range that changed, or null when any may have. */
        virtual void foldStateChanged (FoldableLineRange* changedRange) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (FoldListener)
    };

    void addFoldListener (FoldListener* l)                  { foldListeners.addIfNotAlreadyThere (l); }
    void removeFoldListener (FoldListener* l)               { foldListeners.removeAllInstancesOf (l); }

    /** Makes the hidden rows those of the folded ranges: for each, the rows after its first
        row up to its last.
    */
    void updateHiddenRows();

    /** Opens every fold range whose rows contain the row, hides the rows of the ranges that
        stay folded and tells the fold listeners (with no particular range).
    */
    void unfoldRow (int row);

    /** Stores the visible rows and tells the listeners when they changed. */
    void setVisibleRows (juce::Range<int> newRange);
    juce::Range<int> getVisibleRows() const noexcept        { return visibleRows; }
    void addVisibleRowsListener (VisibleRowsListener* l)    { visibleRowsListeners.addIfNotAlreadyThere (l); }

    /** The token types of a row's characters (filled by a highlighter). */
    void setTokenTypes (int row, const juce::Array<int>& types);

    /** Forgets the cached content bounds. */
    void invalidateContentBounds()                          { cachedBounds = {}; }

    /** The left margin of the text area. */
    static constexpr float leftMargin = 6.0f;

    float lineSpacing = 1.2f;

    /** When set, a laid-out row keeps its layout until its text or the wrap width changes. */
    bool keepLayouts = true;

    /** Every fold range of the document, in document order. */
    juce::ReferenceCountedArray<FoldableLineRange> foldRanges;

    mutable int cachedCaretX = -1;
    juce::String pendingText;
    bool applyingEdit = false;

private:
    bool stepBack (juce::Point<int>& p) const;
    bool stepForward (juce::Point<int>& p) const;
    juce::juce_wchar characterBefore (juce::Point<int> p) const;

    void syncRows();
    int tokenTypeAt (juce::Point<int> p) const;

    juce::CodeDocument& doc;
    juce::Array<TextSpan> selections;

    juce::Font font;
    float glyphOriginX = 0.0f, glyphOriginY = 0.0f;
    float characterWidth = 8.0f, characterHeight = 14.0f;
    juce::Array<float> rowPositions;
    int wrapWidth = -1;
    juce::Rectangle<float> cachedBounds;
    juce::Range<int> visibleRows;
    juce::Array<bool> hiddenRows;
    juce::ReferenceCountedArray<TextRow> rows;
    juce::Array<juce::WeakReference<VisibleRowsListener>> visibleRowsListeners;
    juce::Array<juce::WeakReference<SelectionListener>> selectionListeners;
    juce::Array<juce::WeakReference<FoldListener>> foldListeners;

    JUCE_DECLARE_NON_COPYABLE (TextDocument)
};

} // namespace vesk
