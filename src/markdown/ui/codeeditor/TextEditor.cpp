/*
 * Turns keys and mouse input into edits and selections of a TextDocument, and shows the result
 * through one view transform. Edits pass through insert(), which applies the text to each
 * selection, lays the rows out again, refreshes the view and scrolls to the caret. Scrolling
 * changes verticalOffset or horizontalOffset and then calls shiftView(), which limits the vertical
 * offset and ends in refreshView(). refreshView() rebuilds viewTransform and derives from it the
 * selection outline, scroll bars, visible rows and inline components, so row positions must be up
 * to date before it runs. In a selection, from is the caret and to is the anchor.
 */
#include "markdown/ui/codeeditor/TextEditor.h"

#include "markdown/ui/codeeditor/FullEditor.h"

namespace vesk
{

TextEditor::TextEditor (TextDocument& documentToUse)
    : document (documentToUse)
{
    setWantsKeyboardFocus (true);

    // Children added later lie in front, so the highlight is at the back and the overlay covers
    // the gutter. The scroll bars follow and end up above all four. The horizontal one starts
    // hidden because addChildComponent() does not make it visible.
    for (auto* c : std::initializer_list<juce::Component*> { &highlight, &caret, &gutter, &overlay })
        addAndMakeVisible (c);

    addAndMakeVisible (verticalScrollBar);
    addChildComponent (horizontalScrollBar);
    verticalScrollBar.addListener (this);
    horizontalScrollBar.addListener (this);
    document.addFoldListener (this);
}

TextEditor::~TextEditor()
{
    document.removeFoldListener (this);
    removeCompletionPopup (false);
    // Weak references to this editor read null from here on.
    masterReference.clear();
}

void TextEditor::foldStateChanged (FoldableLineRange*)
{
    // Rows that show again take their height: everything below them moves.
    document.layoutRows();
    refreshView();
}

// Replaces the text of each selection in turn and then brings layout, view and scroll position up
// to date once, after the last edit. An empty text goes the same way, and stops the timer when no
// completion popup is open.
void TextEditor::insert (const juce::String& text)
{
    // The setter restores the previous value, not false, so refreshView(), which sets the same
    // flag further down, leaves it set until this method returns.
    const juce::ScopedValueSetter<bool> scope (inserting, true);
    const auto now = (double) juce::Time::getApproximateMillisecondCounter();

    if (currentParameter == nullptr)
        clearParameterSelections();

    // The time moves on only when more than 400 ms have passed since the stored one. With 1000
    // stored, an insert at 1300 leaves it alone and one at 1500 replaces it.
    if (now > lastInsertTime + 400.0)
        lastInsertTime = (double) juce::Time::getApproximateMillisecondCounter();

    // Selections are read again by index on each pass because applying an edit moves all of them;
    // a copy taken before the loop would hold stale positions after the first edit.
    for (int i = 0; i < document.getSelections().size(); ++i)
    {
        Transaction t;
        t.span = document.getSelection (i);
        t.text = text;

        // The callback places selection i after the edit: collapsed to the end of the span when
        // reverse is 1, otherwise covering the whole span. It captures i, so the number and order
        // of selections must not change while the loop runs.
        Transaction::Undoable action (document, [this, i] (const Transaction& r)
        {
            if (r.reverse == 1)
                document.setSelection (i, TextSpan (r.span.to, r.span.to), true);
            else
                document.setSelection (i, r.span, true);

            if (r.dirtyArea.getWidth() > 0.0f && r.dirtyArea.getHeight() > 0.0f)
                repaint();
        }, t);

        // The action is a local object that ends with this pass; the undo history itself is kept
        // by the code document.
        action.perform();
    }

    // The caret of the last selection stays in sight (an editor without a size has no view).
    const auto& selections = document.getSelections();
    const auto caret = selections.isEmpty() ? juce::Point<int>() : selections.getLast().from;

    if (getWidth() > 0 && getHeight() > 0)
    {
        document.layoutRows();
        refreshView();
        scrollToKeepVisible (caret);
    }

    // Text typed into a folded range opens it.
    if (document.isRowHidden (caret.x))
        document.unfoldRow (caret.x);

    if (text.isEmpty() && completionPopup == nullptr)
        stopTimer();
}

//==============================================================================
bool TextEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const auto code = key.getKeyCode();
    auto& undo = document.getCodeDocument().getUndoManager();

    // "show_autocomplete": the list of the word before the caret, also a short one.
    if (code == juce::KeyPress::spaceKey && mods.isCtrlDown() && ! mods.isShiftDown() && ! mods.isAltDown())
    {
        TextSpan span;
        const auto word = getWordBeforeCaret (span);

        if (document.getSelections().size() == 1 && document.getSelection (0).isEmpty())
        {
            // Without a word before the caret the list opens on an empty span at the caret itself.
            showAutocomplete (word.isEmpty() ? TextSpan (document.getSelection (0).from, document.getSelection (0).from) : span);
            return true;
        }

        return false;
    }

    if (mods.isCommandDown() && ! mods.isAltDown())
    {
        // Upper case makes the comparison independent of the case in which the platform reports
        // the key code.
        const auto letter = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) code);
        const auto redo = (letter == 'Z' && mods.isShiftDown()) || (letter == 'Y' && ! mods.isShiftDown());

        if ((letter == 'Z' && ! mods.isShiftDown()) || redo)
        {
            closeAutocomplete (false, {}, {});

            if (redo)
                undo.redo();
            else
                undo.undo();

            // The undone or redone step may have removed rows or columns that selections still
            // point at. They are brought back into the text before layout and scrolling use them.
            clampSelections();
            document.layoutRows();
            refreshView();

            if (! document.getSelections().isEmpty())
                scrollToKeepVisible (document.getSelection (0).from);

            return true;
        }

        if (letter == 'A' && ! mods.isShiftDown())
        {
            const auto lastRow = juce::jmax (0, document.getNumRows() - 1);
            // The caret goes to the end of the text and the anchor to (0, 0), so a following
            // Shift+arrow moves the end of the selection.
            document.replaceSelections ({ TextSpan ({ lastRow, document.columnCount (lastRow) }, { 0, 0 }) });
            refreshView();
            return true;
        }

        return false;
    }

    if (code == juce::KeyPress::backspaceKey)
    {
        // Deleting is passed on as a one-character string holding a marker, so it enters by the
        // same method as typed text.
        typeText (juce::String::charToString (Transaction::backspaceCharacter));
        return true;
    }

    if (code == juce::KeyPress::deleteKey)
    {
        typeText (juce::String::charToString (Transaction::deleteCharacter));
        return true;
    }

    if (code == juce::KeyPress::returnKey)
    {
        // The new row starts with the indentation of the caret's row.
        const auto row = document.getSelections().isEmpty() ? 0 : document.getSelection (0).oriented().from.x;
        const auto text = document.rowText (row);
        // The difference of the two lengths is the width of the indentation: a row of four spaces
        // and "foo" has 7 - 3 = 4, so four spaces follow the line break. A row of nothing but
        // blanks is copied whole.
        typeText ("\n" + text.substring (0, text.length() - text.trimStart().length()));
        return true;
    }

    if (code == juce::KeyPress::tabKey)
    {
        if (currentParameter != nullptr)
            stepToNextParameter (! mods.isShiftDown());
        else if (! mods.isShiftDown())
            typeText ("\t");

        // Tab counts as used even when Shift+Tab finds no parameter to step to; otherwise JUCE
        // would move the keyboard focus to another component.
        return true;
    }

    if (code == juce::KeyPress::escapeKey)
    {
        // With no parameters to clear, Escape stays unused and is left to the parents.
        if (parameters.isEmpty())
            return false;

        clearParameterSelections();
        return true;
    }

    for (auto k : { juce::KeyPress::leftKey, juce::KeyPress::rightKey, juce::KeyPress::upKey, juce::KeyPress::downKey,
                    juce::KeyPress::homeKey, juce::KeyPress::endKey })
    {
        if (code == k)
        {
            closeAutocomplete (false, {}, {});
            moveCarets (code, mods.isShiftDown());
            return true;
        }
    }

    const auto c = key.getTextCharacter();

    // Keys that produce no text give character 0 and fail the first test, as do control
    // characters; 127 is the delete character.
    if (c >= ' ' && c != 127 && ! mods.isCtrlDown())
    {
        typeText (juce::String::charToString (c));
        return true;
    }

    return false;
}

// Moves the from end of every selection and stores them all in one go. With extend the to end
// stays as the anchor; without it both ends meet at the new caret. Only the first selection is
// scrolled into view.
void TextEditor::moveCarets (int keyCode, bool extend)
{
    auto selections = document.getSelections();

    for (auto& s : selections)
    {
        auto p = s.from;

        // Without Shift a selection collapses to the side the caret moves to.
        if (! extend && ! s.isEmpty() && (keyCode == juce::KeyPress::leftKey || keyCode == juce::KeyPress::rightKey))
        {
            const auto o = s.oriented();
            p = keyCode == juce::KeyPress::leftKey ? o.from : o.to;
        }
        else if (keyCode == juce::KeyPress::leftKey)
        {
            // At column 0 the caret goes to the end of the row above: from (3, 0) to (2, column
            // count of row 2). At (0, 0) it stays.
            if (p.y > 0)                        --p.y;
            else if (p.x > 0)                   p = { p.x - 1, document.columnCount (p.x - 1) };
        }
        else if (keyCode == juce::KeyPress::rightKey)
        {
            if (p.y < document.columnCount (p.x))   ++p.y;
            else if (p.x < document.getNumRows() - 1) p = { p.x + 1, 0 };
        }
        else if (keyCode == juce::KeyPress::upKey || keyCode == juce::KeyPress::downKey)
        {
            const auto step = keyCode == juce::KeyPress::upKey ? -1 : 1;
            auto row = p.x + step;

            // Folded rows are stepped over. If the search runs off either end of the document, the
            // caret keeps its place.
            while (juce::isPositiveAndBelow (row, document.getNumRows()) && document.isRowHidden (row))
                row += step;

            // The column is cut to the new row's length: from column 20 into a row of 5 characters
            // gives column 5.
            if (juce::isPositiveAndBelow (row, document.getNumRows()))
                p = { row, juce::jmin (p.y, document.columnCount (row)) };
        }
        else if (keyCode == juce::KeyPress::homeKey)
        {
            // To the first character that is not blank, and from there to the row's start.
            const auto text = document.rowText (p.x);
            const auto indent = text.length() - text.trimStart().length();
            // With an indentation of 4, column 6 goes to 4, column 4 goes to 0, and column 0 goes
            // back to 4.
            p.y = p.y == indent ? 0 : indent;
        }
        else if (keyCode == juce::KeyPress::endKey)
        {
            p.y = document.columnCount (p.x);
        }

        s = extend ? TextSpan (p, s.to) : TextSpan (p, p);
    }

    document.replaceSelections (selections);
    refreshView();

    if (! selections.isEmpty())
        scrollToKeepVisible (selections.getReference (0).from);
}

// Moves both ends of every selection to the nearest point that exists, keeping the tag. With ten
// rows left and three characters in the last, (12, 8) becomes (9, 3).
void TextEditor::clampSelections()
{
    auto selections = document.getSelections();
    const auto lastRow = juce::jmax (0, document.getNumRows() - 1);

    const auto clamp = [this, lastRow] (juce::Point<int> p)
    {
        // The row is limited first because the column's limit is the length of the row that
        // results.
        const auto row = juce::jlimit (0, lastRow, p.x);
        return juce::Point<int> (row, juce::jlimit (0, document.columnCount (row), p.y));
    };

    for (auto& s : selections)
        s = TextSpan (clamp (s.from), clamp (s.to), s.tag);

    document.replaceSelections (selections);
}

juce::Point<int> TextEditor::getPointAt (juce::Point<float> position) const
{
    // From component coordinates to document coordinates, in which row positions and glyph boxes
    // are given.
    const auto p = position.transformedBy (viewTransform.inverted());
    const auto numRows = document.getNumRows();
    int row = 0;

    // Takes the last visible row that starts at or above the position, so a click below the text
    // lands in the last one. Hidden rows take no height and share a position with a neighbour;
    // without the check one of them could be chosen.
    for (int r = 0; r < numRows; ++r)
        if (! document.isRowHidden (r) && document.getRowPosition (r) <= p.y)
            row = r;

    // The column whose caret position lies nearest, on the visual row under the position.
    int column = 0;
    auto best = std::numeric_limits<float>::max();

    // The loop includes the column count itself, which is the caret position after the last
    // character.
    for (int c = 0; c <= document.columnCount (row); ++c)
    {
        const auto boxes = document.glyphBoxes (row, { c, c + 1 }, 2);

        if (boxes.isEmpty())
            continue;

        const auto b = boxes.getRectangle (0);
        // Measured to the left edge of each box: with edges at 16 and 24, a click at 21 is 5 and 3
        // away and picks the second. The large penalty lets a box on another visual row win only
        // when no box lies at the height of the click.
        const auto distance = std::abs (b.getX() - p.x) + (p.y >= b.getY() && p.y < b.getBottom() ? 0.0f : 100000.0f);

        if (distance < best)
        {
            best = distance;
            column = c;
        }
    }

    return { row, column };
}

void TextEditor::mouseDown (const juce::MouseEvent& e)
{
    grabKeyboardFocus();
    closeAutocomplete (false, {}, {});

    const auto p = getPointAt (e.position);
    // Shift keeps the anchor of the first selection and moves only the caret. In both cases one
    // selection replaces all the others.
    const auto anchor = e.mods.isShiftDown() && ! document.getSelections().isEmpty() ? document.getSelection (0).to : p;
    document.replaceSelections ({ TextSpan (p, anchor) });
    refreshView();
}

void TextEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (document.getSelections().isEmpty())
        return;

    const auto anchor = document.getSelection (0).to;
    document.replaceSelections ({ TextSpan (getPointAt (e.position), anchor) });
    refreshView();
}

void TextEditor::focusLost (FocusChangeType)
{
    if (completionPopup != nullptr)
        closeAutocomplete (true, {}, {});
}

void TextEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff262626));

    const auto& font = document.getFont();
    // This range is stored by refreshView(), so text scrolled into view is drawn only after that
    // has run.
    const auto visible = document.getVisibleRows();

    juce::Graphics::ScopedSaveState ss (g);
    g.addTransform (viewTransform);
    g.setFont (font);

    for (int row = visible.getStart(); row < visible.getEnd(); ++row)
    {
        if (document.isRowHidden (row))
            continue;

        g.setColour (juce::Colours::white.withAlpha (0.8f));
        // drawSingleLineText() expects the baseline, hence the ascent added to the row's top.
        g.drawSingleLineText (document.rowText (row), (int) TextDocument::leftMargin,
                              (int) (document.getRowPosition (row) + font.getAscent()));
    }

    g.setColour (juce::Colours::white);

    for (const auto& s : document.getSelections())
    {
        const auto boxes = document.glyphBoxes (s.from.x, { s.from.y, s.from.y + 1 }, 2);

        if (! boxes.isEmpty())
        {
            const auto b = boxes.getRectangle (0);
            g.fillRect (b.getX(), b.getY(), 1.5f, font.getHeight());
        }
    }
}

void TextEditor::InlineComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white.withAlpha (0.6f));
    g.setFont (font);
    g.drawText (text, getLocalBounds().reduced (4, 0), juce::Justification::centredLeft, true);

    // The shape is already in this component's coordinates, since refreshView() fits it to the
    // bounds.
    if (! shape.isEmpty())
        g.fillPath (shape);
}

void TextEditor::Highlight::paint (juce::Graphics& g)
{
    // The outline is kept in document coordinates; refreshView() sets this transform along with
    // it.
    g.addTransform (transform);
    g.setColour (juce::Colours::white.withAlpha (0.2f));
    g.fillPath (outline);
}

void TextEditor::resized()
{
    const auto thickness = 12;
    verticalScrollBar.setBounds (getWidth() - thickness, 0, thickness, getHeight());
    horizontalScrollBar.setBounds (0, getHeight() - thickness, getWidth() - thickness, thickness);

    for (auto* c : std::initializer_list<juce::Component*> { &highlight, &caret, &gutter, &overlay })
        c->setBounds (getLocalBounds());

    // refreshLineWrapping() works out the wrap width from this value.
    wrapWidthSource = getWidth();
    document.layoutRows();
    shiftView (0.0f);
}

void TextEditor::scrollBarMoved (juce::ScrollBar* bar, double newRangeStart)
{
    if (settingScrollBars)
        return;

    if (bar == &verticalScrollBar)
    {
        // The bar counts in document units from the top and the offset in pixels, negative when
        // scrolled down: a start of 200 at scale 1.5 gives -300.
        verticalOffset = -(float) newRangeStart * viewScale;
        shiftView (0.0f);
    }
    else if (bar == &horizontalScrollBar)
    {
        horizontalOffset = -(float) newRangeStart * viewScale;
        shiftView (0.0f);
    }
}

float TextEditor::getGutterWidth() const
{
    const auto numLines = document.getCodeDocument().getNumLines();
    // One column per digit of the line count plus three more: 99 lines take 5 columns and 100 take
    // 6, so the text shifts when the count gains a digit. The logarithm of 0 is not finite, hence
    // the fixed value for an empty count.
    const auto digits = numLines >= 1 ? (int) std::floor (std::log10 ((double) numLines)) + 4 : 4;
    const auto markers = showFoldMarkers ? document.getCharacterHeight() * 0.6f : 0.0f;
    return ((float) digits * document.getCharacterWidth() + markers) * gutterScale;
}

void TextEditor::refreshLineWrapping()
{
    if (wrapLines)
    {
        // The space beside the gutter in document units: 800 pixels, a gutter of 48 and a scale of
        // 2 give 376.
        const auto w = (int) (((float) wrapWidthSource - getGutterWidth()) / viewScale);

        // Setting the width lays out every row again, so an unchanged width is not set.
        if (document.getWrapWidth() != w)
            document.setWrapWidth (w);
    }
    else if (document.getWrapWidth() != -1)
    {
        document.setWrapWidth (-1);
    }

    document.layoutRows();
    refreshView();
    shiftView (0.0f);
}

// Appends the first row of each range that contains the row, outermost first. If a class starting
// at row 2 and a method in it starting at row 10 both contain row 15, 2 and 10 are added. Children
// of a range without the row are not visited, so they must lie inside their parent.
void TextEditor::collectScopeRows (const FoldableLineRange* entry, juce::Array<int>& rows, int row)
{
    if (entry == nullptr || ! entry->containsRow (row))
        return;

    rows.add (entry->start.getLineNumber());

    for (auto* child : entry->children)
        collectScopeRows (child, rows, row);
}

void TextEditor::refreshView()
{
    // Only a positive translation is reset to the gutter width. With a gutter of 48 and an offset
    // of -100 it is -52 and stays.
    if (xTranslation > 0.0f)
        xTranslation = getGutterWidth();

    if (closeCompletionOnRefresh)
    {
        if (completionPopup != nullptr)
            closeAutocomplete (true, {}, {});

        repaint();
    }

    // The marker at the end of the marked row.
    if (rowEndMarker != nullptr)
    {
        if (auto* e = rowEndMarker->editor.get(); e != nullptr && e->markedRow >= 0)
        {
            const auto boxes = e->document.glyphBoxes (e->markedRow, { 10000, 10000 }, 2);
            const auto b = boxes.isEmpty() ? juce::Rectangle<float>() : boxes.getRectangle (0);
            const auto x = b.getX() + e->document.getCharacterWidth();
            rowEndMarker->setBounds (juce::Rectangle<float>::leftTopRightBottom (x, b.getY(), x + 50.0f, b.getBottom())
                                         .transformedBy (e->viewTransform).getSmallestIntegerContainer());
        }
    }

    // Scaling comes first, so the translation is in pixels: at scale 2 with a translation of 48,
    // document x 10 lands at 68. Everything below that maps positions needs this new value.
    viewTransform = juce::AffineTransform::scale (viewScale).translated (xTranslation, verticalOffset);

    // The selection outline.
    highlight.transform = viewTransform;
    highlight.outline.clear();

    for (const auto& s : document.getSelections())
    {
        if (s.from == s.to)
            continue;

        // The two lists are read in pairs, one entry per selected visual row, and give the upper
        // and lower edge of that row's part of the outline.
        const auto top = document.selectionSegments (s, 0);
        const auto bottom = document.selectionSegments (s, 2);

        if (top.isEmpty())
            continue;

        juce::Path p;
        auto y = juce::jmax (top[0].getEndY() - 1.0f, 0.0f);
        p.startNewSubPath (top[0].getEndX(), y);

        // Down the right side. y never decreases, so overlapping rows cannot fold the outline
        // back: edges at 10, 28, 24 and 46 give y 9, 27, 27 and 45.
        for (int i = 0; i < top.size(); ++i)
        {
            if (i > 0)
            {
                y = juce::jmax (top[i].getEndY() - 1.0f, y);
                p.lineTo (top[i].getEndX(), y);
            }

            y = juce::jmax (bottom[i].getEndY() - 1.0f, y);
            p.lineTo (bottom[i].getEndX(), y);
        }

        // On the way back up the outline stays inside the document, as its first point does.
        for (int i = top.size(); --i >= 0;)
        {
            y = juce::jmax (0.0f, juce::jmin (bottom[i].getStartY() - 1.0f, y));
            p.lineTo (bottom[i].getStartX(), y);
            y = juce::jmax (0.0f, juce::jmin (top[i].getStartY() - 1.0f, y));
            p.lineTo (top[i].getStartX(), y);
        }

        p.closeSubPath();
        highlight.outline.addPath (p.createPathWithRoundedCorners (2.0f));
    }

    const auto dirty = highlight.outline.getBounds().transformedBy (viewTransform).getSmallestIntegerContainer()
                           .getIntersection (highlight.getLocalBounds());

    if (! dirty.isEmpty())
        highlight.repaint (dirty);

    caret.transform = viewTransform;
    caret.repaint();
    gutter.scale = (std::abs (viewTransform.mat00) + std::abs (viewTransform.mat11)) * 0.5f;
    gutterScale = gutter.scale;
    gutter.repaint();
    overlay.repaint();

    // The scroll bars.
    const auto content = document.contentBounds();
    // The part of the document that the component shows, in document units like the ranges of the
    // scroll bars.
    const auto view = getLocalBounds().toFloat().transformedBy (viewTransform.inverted());

    {
        const juce::ScopedValueSetter<bool> scope (settingScrollBars, true);
        verticalScrollBar.setRangeLimits (content.getY(), content.getBottom());
        verticalScrollBar.setCurrentRange (view.getY(), view.getHeight());

        if (! wrapLines)
        {
            horizontalScrollBar.setRangeLimits (content.getX(), content.getRight());
            horizontalScrollBar.setCurrentRange (view.getX(), view.getWidth());
        }
    }

    // The visible rows.
    const juce::ScopedValueSetter<bool> scope (inserting, true);
    const auto numPositions = document.getNumRowPositions();
    // The position list holds one entry more than the rows counted here.
    const auto numRows = juce::jmax (0, numPositions - 1);
    const auto t = juce::jmax (0.0f, (float) (int) view.getY());
    const auto b = view.getBottom();

    int first = numRows;

    for (int i = 0; i < numRows; ++i)
    {
        if (document.getRowPosition (i) >= t)
        {
            first = i;
            break;
        }
    }

    int last = first - 1;

    for (int i = numRows; --i >= first;)
    {
        if (document.getRowPosition (i) < b)
        {
            last = i;
            break;
        }
    }

    const auto numLines = document.getCodeDocument().getNumLines();
    // The range starts one row early to include a row cut by the top edge, and its end is
    // exclusive. With rows 20 high and a view from 50 to 110, first is 3 and last is 5, giving
    // rows 2 to 5.
    document.setVisibleRows ({ juce::jmax (first - 1, 0), juce::jmin (juce::jmax (first, last) + 1, numLines) });

    // The scopes around the top of the view.
    if (auto* full = dynamic_cast<FullEditor*> (getParentComponent()))
    {
        scopeRows.clearQuick();

        if (collectScopes)
            for (auto* entry : full->foldMap)
                collectScopeRows (entry, scopeRows, document.getVisibleRows().getStart() + 1);
    }

    // The components inside the text.
    for (auto* c : inlineComponents)
    {
        auto* e = c->editor.get();

        if (e == nullptr)
            continue;

        const auto boxes = e->document.glyphBoxes (c->anchor.x, { c->anchor.y, c->anchor.y + 1 }, 2);
        const auto b = boxes.isEmpty() ? juce::Rectangle<float>() : boxes.getRectangle (0);
        const auto& docFont = e->document.getFont();
        c->font = docFont.withHeight (docFont.getHeight() * e->viewScale * 0.7f);

        const auto x = b.getX() + e->document.getCharacterWidth();
        const auto mapped = juce::Rectangle<float>::leftTopRightBottom (x, b.getY(), x + b.getWidth(), b.getBottom())
                                .transformedBy (e->viewTransform);
        const auto hasShape = ! c->shape.isEmpty();
        // Room for the text at one cell per character, a margin of 20 and a square for the shape:
        // ten characters 8 wide in a row 14 high need 100, or 114 with a shape.
        const auto width = juce::jmax (0.0f, (float) c->text.length() * b.getWidth() + 20.0f + (hasShape ? b.getHeight() : 0.0f));
        c->setBounds (juce::roundToInt (mapped.getX()), juce::roundToInt (mapped.getY()), juce::roundToInt (width),
                      juce::roundToInt (mapped.getHeight()));

        if (hasShape)
        {
            const auto size = (float) juce::jmin (c->getWidth(), c->getHeight());
            // A square at the right end, inset by 3 on each side: a component of 114 x 14 gives an
            // 8 x 8 area at (103, 3).
            const juce::Rectangle<float> area ((float) c->getWidth() - size + 3.0f, 3.0f,
                                               juce::jmax (size - 6.0f, 0.0f), juce::jmax ((float) c->getHeight() - 6.0f, 0.0f));

            // An empty shape or area has no usable scale. The shape itself is transformed, but
            // from its current bounds, so repeated refreshes do not add up.
            if (! area.isEmpty() && ! c->shape.getBounds().isEmpty())
                c->shape.applyTransform (c->shape.getTransformToScaleToFit (area, true));
        }
    }

    repaint();
}

// Moves the content by dy pixels, positive towards the top of the document. Callers that set an
// offset themselves pass 0 to have it limited and applied.
void TextEditor::shiftView (float dy)
{
    const auto h = document.contentBounds().getHeight();
    // Must precede getGutterWidth(), which multiplies by this scale.
    gutterScale = std::abs (viewScale);
    gutter.repaint();
    xTranslation = getGutterWidth() + horizontalOffset;
    // With a height of 400 and 1000 pixels of content the offset stays within -600 and 0. Content
    // shorter than the view makes both limits 0 and is held at the top.
    verticalOffset = juce::jlimit (juce::jmin ((float) getHeight() - viewScale * h, 0.0f), 0.0f, verticalOffset + dy);
    refreshView();
}

void TextEditor::scrollToRow (int row)
{
    const auto clamped = juce::jlimit (0, juce::jmax (0, document.getCodeDocument().getNumLines() - 1), row);
    // shiftView() limits this, so a row near the end may stop below the top edge: with 400 of 1000
    // pixels showing, a row at 800 ends up at 200.
    verticalOffset = -document.getRowPosition (clamped) * viewScale;
    shiftView (0.0f);
}

int TextEditor::getFirstRowOnScreen() const
{
    const auto view = getLocalBounds().toFloat().transformedBy (viewTransform.inverted());
    const auto numRows = juce::jmax (0, document.getNumRowPositions() - 1);
    int a = numRows;

    for (int i = 0; i < numRows; ++i)
    {
        if (document.getRowPosition (i) >= view.getY())
        {
            a = i;
            break;
        }
    }

    // One row back, as for the visible rows in refreshView(), to count a row that is partly cut
    // off at the top.
    return juce::jmin (juce::jmax (a - 1, 0), document.getCodeDocument().getNumLines());
}

// Scrolls by the least amount that brings the point into view, first sideways, then vertically. It
// measures with viewTransform and the row positions, so layoutRows() and refreshView() must have
// run after the last edit.
void TextEditor::scrollToKeepVisible (juce::Point<int> point)
{
    const auto scale = viewTransform.mat11;
    const auto dyView = viewTransform.mat12;
    const auto row = point.x;
    const auto pos = document.getRowPosition (row);
    const auto rowHeight = row < document.getCodeDocument().getNumLines() ? document.getRowHeight (row)
                                                                           : document.getCharacterHeight();
    const auto top = pos * scale + dyView;
    const auto bottom = (pos + document.getRowGap() + rowHeight) * scale + dyView;

    const auto boxes = document.glyphBoxes (row, { point.y, point.y + 1 }, 2);

    if (! boxes.isEmpty())
    {
        const auto box = boxes.getRectangle (0).transformedBy (viewTransform);
        const auto gutterWidth = getGutterWidth();

        // A box ending at 830 in a width of 800 lowers the offset by 30. On the left the limit is
        // the gutter's edge, not 0, because the gutter covers the text there.
        if (box.getRight() > (float) getWidth())
        {
            horizontalOffset -= box.getRight() - (float) getWidth();
            shiftView (0.0f);
        }
        else if (gutterWidth > 0.0f && box.getX() < gutterWidth)
        {
            horizontalOffset -= box.getX() - gutterWidth;
            shiftView (0.0f);
        }
    }

    auto usable = (float) getHeight();

    if (bottomComponent != nullptr)
        usable -= 2.0f * (float) bottomComponent->getHeight();

    // A top of -30 moves the content down by 30. A bottom of 420 with 400 usable moves it up by
    // 20.
    if (top < 0.0f)
        shiftView (-top);
    else if (bottom > usable)
        shiftView (usable - bottom);
}

} // namespace vesk
