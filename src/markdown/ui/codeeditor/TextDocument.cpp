/*
 * Keeps selections, folding and a row layout on top of a juce::CodeDocument, and turns edits into
 * document changes that can be reversed. Positions are points with the row in x and the column in
 * y, both counted from 0. layoutRows() first lets syncRows() copy changed lines into the row
 * entries, then lays out the marked rows and stacks them into row tops. glyphBoxes(),
 * selectionSegments() and contentBounds() read those stored results, so layoutRows() has to run
 * before their answers fit the text.
 */
#include "markdown/ui/codeeditor/TextDocument.h"

namespace vesk
{

TextDocument::TextDocument (juce::CodeDocument& documentToUse)
    : doc (documentToUse)
{
    // One selection exists from the start, so index 0 is valid for setSelection().
    selections.add ({});
    setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 14.0f, juce::Font::plain));
}

// A row outside the document reads as empty, which makes columnCount() 0 there. Line endings are
// cut off, so columns never count them.
juce::String TextDocument::rowText (int row) const
{
    if (row < 0 || row >= doc.getNumLines())
        return {};

    return doc.getLine (row).trimCharactersAtEnd ("\r\n");
}

int TextDocument::columnCount (int row) const
{
    return rowText (row).length();
}

// Width in cells of the first count characters, or of the whole text for a negative count. A tab
// fills up to the next multiple of 4: in "a\tb" the letter ends at 1, the tab adds 4 - 1 = 3, and
// the b ends at 5.
int TextDocument::tabColumns (const juce::String& text, int count)
{
    int width = 0, i = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty() && (count < 0 || i < count); ++i)
        width += p.getAndAdvance() == '\t' ? 4 - (width % 4) : 1;

    return width;
}

// Row ends read as a newline although rowText() holds none; the loops in navigate() rely on that
// to stop at a row's start. Negative positions read as 0.
juce::juce_wchar TextDocument::characterAt (juce::Point<int> p) const
{
    if (p.x < 0 || p.y < 0)
        return 0;

    // The place after the last row, which stepForward() can reach.
    if (p.x == doc.getNumLines() && p.y == 0)
        return '\n';

    if (p.y >= columnCount (p.x))
        return '\n';

    return rowText (p.x)[p.y];
}

juce::String TextDocument::selectedText (const TextSpan& span) const
{
    const auto s = span.oriented();

    if (s.isSingleRow())
        return rowText (s.from.x).substring (s.from.y, s.to.y);

    // Rows are joined by a plain "\n" whatever line endings the document uses; applyEdit() counts
    // on this one character per row break.
    juce::String text (rowText (s.from.x).substring (s.from.y));
    text << "\n";

    for (int row = s.from.x + 1; row < s.to.x; ++row)
        text << rowText (row) << "\n";

    text << rowText (s.to.x).substring (0, s.to.y);
    return text;
}

// Replaces the edit's span by its text and returns the transaction that undoes it: a span over the
// inserted text, holding the removed text. The selections are moved along, and the reverse flag
// flips between 0 and 1.
Transaction TextDocument::applyEdit (const Transaction& edit)
{
    cachedBounds = {};
    auto e = edit;
    const auto k = e.text.isEmpty() ? (juce::juce_wchar) 0 : e.text.getLastCharacter();

    // Deleting arrives as a code in the last character of the text. The code is cleared here so
    // that it never enters the document, which leaves a pure removal.
    if (Transaction::isDeleteCode (k) || Transaction::isBackspaceCode (k))
    {
        if (e.span.from.y == e.span.to.y)
        {
            auto& f = e.span.from;

            if (Transaction::isDeleteCode (k))
                stepForward (f);
            else
                stepBack (f);
        }

        cachedCaretX = -1;
        e.text = {};
    }

    const auto oriented = e.span.oriented();
    const auto s = oriented.from, en = oriented.to;

    // The whole rows touched by the span. tailStart is the index in them just after the removed
    // part: for rows "abc" and "def" and a span from (0, 1) to (1, 2), the newline is at 3,
    // tailStart is 3 + 2 + 1 = 6, and "a" and "f" remain around the new text.
    const auto full = selectedText ({ { s.x, 0 }, { en.x, columnCount (en.x) } });
    const auto n = full.lastIndexOfChar ('\n');
    const auto tailStart = n + en.y + 1;

    juce::String newText;
    newText << full.substring (0, s.y) << e.text;

    if (tailStart > 0)
        newText << full.substring (tailStart);
    else
        newText << full;

    const auto inserted = TextSpan::ofText (e.text).movedTo (s);
    const TextSpan removed (s, en);

    // Removal is applied before insertion, because the inserted span is placed where the removed
    // one began.
    for (auto& sel : selections)
    {
        removed.adjustForRemoval (sel.from);
        removed.adjustForRemoval (sel.to);
        inserted.adjustForInsertion (sel.from);
        inserted.adjustForInsertion (sel.to);
    }

    const juce::CodeDocument::Position start (doc, s.x, s.y), end (doc, en.x, en.y);

    // Set before the document changes, since it calls its listeners during the change. The old
    // flag is put back at the end, so an edit nested in another does not clear it too early.
    const auto wasApplying = applyingEdit;
    pendingText = newText;
    applyingEdit = true;

    // Inserting at the end first leaves the indices of the old text before it unchanged, so the
    // section from start to end can still be deleted afterwards.
    if (e.text.isNotEmpty())
        doc.insertText (end, e.text);

    if (start.getPosition() < end.getPosition())
        doc.deleteSection (start, end);

    applyingEdit = wasApplying;

    Transaction inverse;
    inverse.span = TextSpan (s, inserted.to);
    inverse.text = full.substring (s.y, juce::jmax (s.y, tailStart));
    inverse.dirtyArea = { 0.0f, 0.0f, std::numeric_limits<float>::max(), std::numeric_limits<float>::max() };
    inverse.reverse = e.reverse == 0 ? 1 : 0;
    return inverse;
}

void TextDocument::setSelection (int index, const TextSpan& s, bool notify)
{
    if (! juce::isPositiveAndBelow (index, selections.size()))
        return;

    selections.set (index, s);

    if (notify)
        sendSelectionChanged();
}

void TextDocument::replaceSelections (const juce::Array<TextSpan>& newSelections)
{
    cachedCaretX = -1;

    // A caller may pass the selections array itself after changing it in place; then only the
    // notification is needed.
    if (&newSelections != &selections)
        selections = newSelections;

    sendSelectionChanged();
}

void TextDocument::sendSelectionChanged()
{
    // Going backwards, removing a dead listener does not shift those still to be visited.
    for (int i = selectionListeners.size(); --i >= 0;)
    {
        if (auto* l = selectionListeners[i].get())
            l->selectionChanged();
        else
            selectionListeners.remove (i);
    }
}

// From column 0 this goes to the end of the row above, so a row break counts as one step. False
// means the document start, with p unchanged.
bool TextDocument::stepBack (juce::Point<int>& p) const
{
    if (p.y > 0)
    {
        --p.y;
        return true;
    }

    if (p.x > 0)
    {
        --p.x;
        p.y = columnCount (p.x);
        return true;
    }

    return false;
}

// The mirror of stepBack(). From the end of the last row it goes on to column 0 of the row after
// it, and only there returns false.
bool TextDocument::stepForward (juce::Point<int>& p) const
{
    if (p.y < columnCount (p.x))
    {
        ++p.y;
        return true;
    }

    if (p.x < doc.getNumLines())
    {
        ++p.x;
        p.y = 0;
        return true;
    }

    return false;
}

// At the document start there is no step back, so this returns the first character itself; loops
// that wait for a newline must also stop when stepBack() fails.
juce::juce_wchar TextDocument::characterBefore (juce::Point<int> p) const
{
    stepBack (p);
    return characterAt (p);
}

void TextDocument::navigate (juce::Point<int>& p, Target target, Direction direction) const
{
    if (direction != Direction::backwardCharacter)
        return;

    cachedCaretX = -1;

    switch (target)
    {
        case Target::rowStart:
        case Target::rowStartOrBlank:
            while (characterBefore (p) != '\n' && stepBack (p)) {}
            break;

        case Target::wrappedRowStart:
        {
            auto* entry = getRowEntry (p.x);

            // A row less than two text lines high has no wrapped part to go to, so the first
            // non-blank character is used.
            if (p.x < 0 || p.x >= doc.getNumLines() || entry == nullptr
                || juce::roundToInt (entry->height / getFontHeight()) < 2)
            {
                navigate (p, Target::firstNonBlank, direction);
                break;
            }

            // The top of the cell at a position, with row and column clamped into the document.
            // Mode 1 puts a column past the text on the last character, so the row's end counts as
            // part of its last visual row.
            auto firstBoxY = [this] (juce::Point<int> q)
            {
                const auto row = juce::jlimit (0, juce::jmax (0, doc.getNumLines() - 1), q.x);
                const auto column = juce::jlimit (0, columnCount (row), q.y);
                const auto boxes = glyphBoxes (row, { column, column + 1 }, 1);
                return boxes.isEmpty() ? 0.0f : boxes.getRectangle (0).getY();
            };

            const auto startY = firstBoxY (p);

            // Walks back until the top changes, then takes one step forward again onto the first
            // character of the visual row.
            while (stepBack (p))
            {
                if (firstBoxY (p) != startY)
                {
                    stepForward (p);
                    break;
                }
            }

            break;
        }

        case Target::tokenBoundary:
        {
            // Stops at the first position back whose type differs. Empty rows count as the same
            // type, so the walk crosses them.
            const auto t = tokenTypeAt (p);

            while (stepBack (p))
            {
                const auto u = (p.x >= doc.getNumLines() || columnCount (p.x) == 0) ? t : tokenTypeAt (p);

                if (u != t)
                    break;
            }

            break;
        }

        case Target::firstNonBlank:
        {
            if (p.y != 0 && characterBefore (p) == '\n')
                stepBack (p);

            // Walks to the row start and notes whether a non-blank character lay before a position
            // on the way. If not, as with the caret inside or right after the indentation, p stays
            // at the row start.
            auto seen = false;

            while (characterBefore (p) != '\n')
            {
                if (! stepBack (p))
                    break;

                if (! juce::CharacterFunctions::isWhitespace (characterBefore (p)))
                    seen = true;
            }

            if (! seen)
                break;

            // Goes forward past the indentation until the character before p is not blank, then
            // one step back onto it. In "  ab" p reaches column 3 and ends at 2. The newline
            // before the row counts as whitespace, which starts the walk.
            for (;;)
            {
                if (juce::CharacterFunctions::isWhitespace (characterBefore (p)))
                {
                    if (! stepForward (p))
                        break;

                    continue;
                }

                stepBack (p);
                break;
            }

            break;
        }

        case Target::character:
        default:
            break;
    }
}

//==============================================================================
void TextDocument::setFont (const juce::Font& newFont)
{
    font = newFont;
    characterWidth = font.getStringWidthFloat (" ");
    characterHeight = font.getHeight();

    // The rows are only marked here; layoutRow() does the work when it is next called for them.
    for (auto* r : rows)
        r->needsLayout = r->wrapChanged = true;

    cachedBounds = {};
}

// A width of -1 turns wrapping off. The rows are laid out at once, but their tops change only with
// the next layoutRows().
void TextDocument::setWrapWidth (int newWrapWidth)
{
    if (wrapWidth == newWrapWidth)
        return;

    wrapWidth = newWrapWidth;

    for (int i = 0; i < rows.size(); ++i)
    {
        auto* r = rows.getObjectPointerUnchecked (i);
        r->needsLayout = r->wrapChanged = true;
        layoutRow (i);
    }

    cachedBounds = {};
}

void TextDocument::setRowHidden (int row, bool shouldBeHidden)
{
    while (hiddenRows.size() <= row)
        hiddenRows.add (false);

    hiddenRows.set (row, shouldBeHidden);
}

void TextDocument::updateHiddenRows()
{
    hiddenRows.clearQuick();

    for (auto* range : foldRanges)
        if (range->folded)
            for (int r = range->start.getLineNumber() + 1; r <= range->end.getLineNumber(); ++r)
                setRowHidden (r, true);
}

void TextDocument::unfoldRow (int row)
{
    // Each listed range that contains the row is opened, as one that stayed folded could still
    // hide it. The listeners then get null instead of a particular range.
    for (auto* range : foldRanges)
        if (range->containsRow (row))
            range->folded = false;

    updateHiddenRows();

    for (int i = foldListeners.size(); --i >= 0;)
    {
        if (auto* l = foldListeners[i].get())
            l->foldStateChanged (nullptr);
        else
            foldListeners.remove (i);
    }
}

void TextDocument::setTokenTypes (int row, const juce::Array<int>& types)
{
    // Makes sure that a line added since the last layout has an entry to take the types.
    syncRows();

    if (auto* r = getRowEntry (row))
        r->tokenTypes = types;
}

// Gives -1 outside the document, and 0 for a column without a stored type, such as the end of a
// row.
int TextDocument::tokenTypeAt (juce::Point<int> p) const
{
    if (p.x < 0 || p.x >= doc.getNumLines())
        return -1;

    auto* r = getRowEntry (p.x);

    if (r == nullptr || ! juce::isPositiveAndBelow (p.y, r->tokenTypes.size()))
        return 0;

    return r->tokenTypes.getUnchecked (p.y);
}

void TextDocument::setVisibleRows (juce::Range<int> newRange)
{
    if (newRange == visibleRows)
        return;

    visibleRows = newRange;

    for (int i = visibleRowsListeners.size(); --i >= 0;)
    {
        if (auto* l = visibleRowsListeners[i].get())
            l->visibleRowsChanged (newRange);
        else
            visibleRowsListeners.remove (i);
    }
}

// Rows are compared by index, so a line inserted at the top marks each later row whose text is now
// different. Rows with the same text keep their layout.
void TextDocument::syncRows()
{
    const auto numLines = doc.getNumLines();

    while (rows.size() > numLines)
        rows.removeLast();

    for (int i = 0; i < numLines; ++i)
    {
        const auto text = rowText (i);

        if (i >= rows.size())
        {
            rows.add (new TextRow (text));
            continue;
        }

        auto* r = rows.getObjectPointerUnchecked (i);

        if (r->text != text)
        {
            r->text = text;
            r->needsLayout = true;
        }
    }
}

void TextDocument::layoutRow (int row)
{
    auto* r = getRowEntry (row);

    if (r == nullptr || ! r->needsLayout)
        return;

    const auto n = r->text.length();
    const auto oldSize = r->tokenTypes.size();

    // Keeps one token type per character; added characters get type 0 until setTokenTypes() is
    // called.
    if (oldSize < n)
    {
        r->tokenTypes.insertMultiple (oldSize, 0, n - oldSize);
    }
    else if (oldSize > n)
    {
        // The removal gives the storage back when it is more than twice the new length, down
        // to the larger of the length and 16 entries. (Shrinking to the length and reserving
        // 16 again would regrow it with headroom to 32.)
        r->tokenTypes.removeRange (n, oldSize - n);
    }

    r->glyphs.clear();
    r->glyphsWithSpace.clear();
    r->charactersPerVisualRow.clearQuick();

    const auto maxColumns = juce::roundToInt ((float) wrapWidth / characterWidth);
    const auto width = tabColumns (r->text, -1);

    // The tab-expanded width decides: at a wrap width of 400 and cells of 8, a row wraps from 51
    // columns on.
    r->wrapped = wrapWidth != -1 && maxColumns < width;
    r->originX = glyphOriginX;
    r->originY = glyphOriginY;
    r->cellWidth = characterWidth;
    r->cellHeight = characterHeight;

    if (! r->wrapped)
    {
        r->charactersPerVisualRow.add (width);
    }
    else
    {
        r->glyphs.addJustifiedText (font, r->text, 0.0f, 0.0f, (float) wrapWidth, juce::Justification::topLeft);
        r->glyphsWithSpace.addJustifiedText (font, r->text + " ", 0.0f, 0.0f, (float) wrapWidth, juce::Justification::topLeft);

        r->positions.clearQuick();
        juce::Point<float> reference;

        if (r->glyphsWithSpace.getNumGlyphs() > 0)
        {
            const auto& g = r->glyphsWithSpace.getGlyph (0);

            if (! g.getBounds().isEmpty())
                reference = { g.getLeft(), g.getBaselineY() - font.getAscent() };
        }

        // The offset from the reference corner, divided by the cell size, gives the visual row in
        // x and the column in y. With cells of 8 by 16, an offset of (24, 16) is visual row 1,
        // column 3.
        for (int i = 0; i < r->glyphs.getNumGlyphs(); ++i)
        {
            const auto b = r->glyphs.getGlyph (i).getBounds();
            const auto topLeft = b.isEmpty() ? juce::Point<float>() : b.getTopLeft();
            const auto cell = (topLeft - reference);
            const auto column = juce::roundToInt (cell.x / r->cellWidth);
            const auto visualRow = juce::roundToInt (cell.y / r->cellHeight);
            r->positions.add ({ visualRow, column });
        }

        // Counts the columns of each visual row as its largest column plus 1. A row not yet listed
        // is appended, so this needs the visual rows to come in order.
        for (const auto& pos : r->positions)
        {
            if (pos.x < 0)
                continue;

            if (pos.x < r->charactersPerVisualRow.size())
                r->charactersPerVisualRow.set (pos.x, juce::jmax (r->charactersPerVisualRow[pos.x], pos.y + 1));
            else
                r->charactersPerVisualRow.add (pos.y + 1);
        }

        // At least one visual row must exist, or the row would have no height.
        if (r->charactersPerVisualRow.isEmpty())
            r->charactersPerVisualRow.add (0);
    }

    // Unless layouts are kept, the row stays marked and is laid out again on every call.
    r->needsLayout = ! keepLayouts;
    r->height = (float) r->charactersPerVisualRow.size() * font.getHeight();
}

float TextDocument::layoutRows()
{
    syncRows();
    rowPositions.clearQuick();

    // With a line spacing of 1.5 and characters 16 high the gap is 4, so three single-line rows
    // have their tops at 0, 20 and 40.
    const auto gap = (lineSpacing - 1.0f) * characterHeight * 0.5f;
    float y = 0.0f;

    for (int i = 0; i < rows.size(); ++i)
    {
        // A hidden row gets a top as well but adds no height, so it shares its top with the row
        // after it and the indices still match the document.
        rowPositions.add (y);
        layoutRow (i);

        if (! isRowHidden (i))
            y += rows.getObjectPointerUnchecked (i)->height + gap;
    }

    // One more entry than rows: the bottom of the last row, which getRowPosition() returns for any
    // row past the end.
    rowPositions.add (y);
    return y;
}

float TextDocument::getRowPosition (int row) const
{
    if (rowPositions.isEmpty())
        return 0.0f;

    return rowPositions[juce::jlimit (0, rowPositions.size() - 1, row)];
}

float TextDocument::getRowHeight (int row) const
{
    if (auto* r = getRowEntry (row))
        return r->height;

    return characterHeight;
}

juce::Rectangle<float> TextDocument::contentBounds()
{
    // An empty rectangle means that nothing is cached; edits, a new font and a new wrap width
    // reset it to that.
    if (cachedBounds.getWidth() > 0.0f && cachedBounds.getHeight() > 0.0f)
        return cachedBounds;

    int maxCharacters = 0;

    for (auto* r : rows)
        for (auto c : r->charactersPerVisualRow)
            maxCharacters = juce::jmax (maxCharacters, c);

    const auto w = leftMargin + (float) maxCharacters * characterWidth;
    const auto lastRow = rows.size() - 1;
    const auto h = getRowPosition (lastRow) + getRowGap() + (rows.isEmpty() ? characterHeight : getRowHeight (lastRow));

    cachedBounds = { 0.0f, 0.0f, w, h };
    return cachedBounds;
}

// The cells that a column range of a row covers, in content coordinates. The mode matters in
// wrapped rows, for columns without a stored glyph position and for whole rows.
juce::RectangleList<float> TextDocument::glyphBoxes (int row, juce::Range<int> columns, int mode) const
{
    juce::RectangleList<float> boxes;
    auto* r = getRowEntry (row);

    const auto useRowCell = r != nullptr && r->cellWidth > 0.0f && r->cellHeight > 0.0f;
    const auto cellWidth = useRowCell ? r->cellWidth : font.getStringWidthFloat (" ");
    const auto visualRowHeight = useRowCell ? r->cellHeight : font.getHeight();
    const auto fullHeight = lineSpacing * font.getHeight();
    const auto rowTop = getRowPosition (row);

    if (row >= doc.getNumLines() || r == nullptr)
    {
        // A row without an entry still gets one cell at the left margin, so a caret there has a
        // place.
        boxes.add ({ leftMargin, rowTop, characterWidth, fullHeight });
        return boxes;
    }

    const auto numVisualRows = r->getNumVisualRows();

    if (numVisualRows == 1)
    {
        // One box covers the whole range, tabs included: columns 1 to 2 of "a\tb" run from cell 1
        // to 4. An empty range gives one cell.
        const auto x1 = tabColumns (r->text, columns.getStart());
        const auto x2 = tabColumns (r->text, columns.getEnd());
        const auto w = (float) (x2 - x1) * cellWidth;
        boxes.add ({ (float) x1 * cellWidth + leftMargin, rowTop, w == 0.0f ? cellWidth : w, fullHeight });
        return boxes;
    }

    if (mode == 2 && columns.getStart() <= 0 && columns.getEnd() == r->text.length())
    {
        // For a whole row, one box per visual row is enough.
        auto y = rowTop;

        for (auto c : r->charactersPerVisualRow)
        {
            boxes.add ({ leftMargin, y, (float) c * cellWidth, fullHeight });
            y += visualRowHeight;
        }

        return boxes;
    }

    const auto lastVisualRow = juce::jmax (0, numVisualRows - 1);

    for (int c = juce::jmax (columns.getStart(), 0); c < columns.getEnd(); ++c)
    {
        int visualColumn = 0, visualRow = 0;

        if (! r->wrapped)
        {
            visualColumn = tabColumns (r->text, c);
        }
        else if (c < r->positions.size())
        {
            visualRow = r->positions.getUnchecked (c).x;
            visualColumn = r->positions.getUnchecked (c).y;
        }
        else if (mode == 2)
        {
            // Mode 2 takes the cell after the last character, or the next tab stop when the text
            // ends in a tab.
            visualRow = lastVisualRow;
            visualColumn = r->charactersPerVisualRow[lastVisualRow];

            if (r->text.getLastCharacter() == '\t')
                visualColumn += 4 - (visualColumn % 4);
        }
        else if (mode == 1)
        {
            // Mode 1 stays on the last occupied cell.
            visualRow = lastVisualRow;
            visualColumn = juce::jmax (0, r->charactersPerVisualRow[lastVisualRow] - 1);
        }
        else
        {
            // Otherwise the column is counted down through the visual rows: with counts 10 and 4,
            // column 12 is visual row 1, column 2. Column 14 fits in neither and keeps the cell
            // after the last one.
            auto remaining = juce::jmin (c, r->text.length());
            visualRow = lastVisualRow;
            visualColumn = r->charactersPerVisualRow[lastVisualRow];

            for (int v = 0; v < numVisualRows; ++v)
            {
                if (remaining < r->charactersPerVisualRow[v])
                {
                    visualRow = v;
                    visualColumn = remaining;
                    break;
                }

                remaining -= r->charactersPerVisualRow[v];
            }
        }

        const auto isTab = r->text[c] == '\t';
        const auto w = isTab ? (float) (4 - (visualColumn % 4)) * cellWidth : cellWidth;
        auto h = visualRowHeight;

        // The last visual row also takes the extra line spacing: 8 + 16 = 24 for a font height of
        // 16 and a spacing of 1.5, while the rows above it stay at 16.
        if (visualRow == lastVisualRow)
            h = juce::jmax (0.0f, (lineSpacing - 1.0f) * font.getHeight() + visualRowHeight);

        boxes.add ({ (float) visualColumn * cellWidth + leftMargin + r->originX,
                     (float) visualRow * visualRowHeight + rowTop + r->originY, w, h });
    }

    boxes.consolidate();
    return boxes;
}

// Horizontal lines along a span, one for each visual row it touches; hidden rows are left out.
// Mode 0 puts them at the top of the text, other modes lower down: 22 below it for a font height
// of 16 and a spacing of 1.5.
juce::Array<juce::Line<float>> TextDocument::selectionSegments (const TextSpan& span, int mode) const
{
    juce::Array<juce::Line<float>> segments;
    const auto s = span.oriented();
    const auto extra = mode == 0 ? 0.0f : (lineSpacing * font.getHeight() + font.getHeight()) * 0.5f + 2.0f;

    for (int row = s.from.x; row <= s.to.x; ++row)
    {
        if (row >= doc.getNumLines() || isRowHidden (row))
            continue;

        const auto first = row == s.from.x ? s.from.y : 0;
        // Never less than the first column, so a span that starts past the row's end gives no line
        // running backwards.
        const auto last = juce::jmax (first, row == s.to.x ? s.to.y : columnCount (row));
        auto* r = getRowEntry (row);
        const auto cellWidth = (r != nullptr && r->cellWidth > 0.0f) ? r->cellWidth : characterWidth;
        const auto originX = r != nullptr ? r->originX : 0.0f;
        juce::Array<juce::Line<float>> rowSegments;
        const auto text = rowText (row);

        if (text.isEmpty() && s.from != s.to)
        {
            // Half a cell, so that an empty row inside a selection is still seen.
            rowSegments.add ({ 0.0f, 0.0f, (originX + cellWidth) * 0.5f, 0.0f });
        }
        else if (r != nullptr && r->wrapped)
        {
            const auto lastVisualRow = juce::jmax (0, r->getNumVisualRows() - 1);
            const auto visualHeight = r->cellHeight > 0.0f ? r->cellHeight : font.getHeight();

            auto positionOf = [&] (int c)
            {
                if (c < r->positions.size())
                    return r->positions.getUnchecked (c);

                const auto count = r->charactersPerVisualRow[lastVisualRow];
                return juce::Point<int> (lastVisualRow, count < 2 ? 0 : count - 1);
            };

            // Collects neighbouring characters into a run and emits it when the visual row
            // changes; -1 means that no run is open.
            int currentRow = -1;
            float left = 0.0f, right = 0.0f;

            for (int c = first; c < last; ++c)
            {
                const auto pos = positionOf (c);
                const auto x = (float) pos.y * cellWidth + r->originX;

                if (pos.x != currentRow)
                {
                    if (currentRow >= 0)
                        rowSegments.add ({ left, (float) currentRow * visualHeight + r->originY, right, (float) currentRow * visualHeight + r->originY });

                    currentRow = pos.x;
                    left = x;
                }

                right = x + cellWidth;
            }

            // The last run has no row change after it and is added here. An empty range opened
            // none.
            if (currentRow >= 0)
                rowSegments.add ({ left, (float) currentRow * visualHeight + r->originY, right, (float) currentRow * visualHeight + r->originY });
        }
        else
        {
            rowSegments.add ({ (float) tabColumns (text, first) * cellWidth, 0.0f, (float) tabColumns (text, last) * cellWidth, 0.0f });
        }

        // The segments were built relative to the row, and are moved to its top and past the left
        // margin only here.
        const auto dy = getRowPosition (row) + extra;

        for (const auto& l : rowSegments)
            segments.add ({ l.getStartX() + leftMargin, l.getStartY() + dy, l.getEndX() + leftMargin, l.getEndY() + dy });
    }

    return segments;
}

} // namespace vesk
