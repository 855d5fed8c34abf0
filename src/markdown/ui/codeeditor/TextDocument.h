#pragma once

#include "markdown/ui/codeeditor/FoldableLineRange.h"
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

    /** Moves the point by the target in the direction. */
    void navigate (juce::Point<int>& point, Target target, Direction direction) const;

    /** Every fold range of the document, in document order. */
    juce::ReferenceCountedArray<FoldableLineRange> foldRanges;

    mutable int cachedCaretX = -1;
    juce::String pendingText;
    bool applyingEdit = false;

private:
    bool stepBack (juce::Point<int>& p) const;
    bool stepForward (juce::Point<int>& p) const;
    juce::juce_wchar characterBefore (juce::Point<int> p) const;

    juce::CodeDocument& doc;
    juce::Array<TextSpan> selections;
    juce::Array<juce::WeakReference<SelectionListener>> selectionListeners;

    JUCE_DECLARE_NON_COPYABLE (TextDocument)
};

} // namespace vesk
