// The code editor's row layout, its view (gutter, scrolling, selection outline, visible rows
// and scopes) and the navigation that reads the layout.

#include "markdown/ui/codeeditor/FullEditor.h"

#include <gtest/gtest.h>

#include <malloc.h>

namespace vesk::test
{

namespace textEditorViewTests
{
    using P = juce::Point<int>;

    /** A full editor of a text, laid out at a size. */
    struct View
    {
        // Layout and refresh are called directly, so a test can read row positions right after
        // construction. The undo history is cleared so that loading the text is not an undoable
        // step.
        explicit View (const juce::String& text, int width = 400, int height = 300)
        {
            panel.codeDocument.replaceAllContent (text);
            panel.codeDocument.clearUndoHistory();
            panel.setVisible (true);
            panel.setSize (width, height);
            doc().layoutRows();
            editor().refreshView();
        }

        TextDocument& doc()                                 { return panel.document; }

        /** The layout of a row (an empty one past the last). */
        const TextRow& row (int index)
        {
            // The fallback is static so that the returned reference stays valid. A missing row
            // reads as an empty one instead of failing, so a test that needs the row has to check
            // getRowEntry() itself.
            static const TextRow none ({});
            auto* r = doc().getRowEntry (index);
            return r != nullptr ? *r : none;
        }
        TextEditor& editor()                                { return panel.editor; }

        static juce::String lines (int n, const juce::String& text = "line")
        {
            juce::StringArray a;

            for (int i = 0; i < n; ++i)
                a.add (text + juce::String (i));

            return a.joinIntoString ("\n");
        }

        FullEditor panel;
    };

    struct RangeRecorder : public TextDocument::VisibleRowsListener
    {
        void visibleRowsChanged (juce::Range<int> r) override { ranges.add (r); }
        juce::Array<juce::Range<int>> ranges;
    };
} // namespace textEditorViewTests

using namespace textEditorViewTests;

TEST (TextEditorView, RowLayoutCountsTheVisualRows)
{
    // A negative wrapColumns means no wrapping. firstRowWidth is read only for unwrapped rows, so
    // the 0 of the first case is not compared.
    struct Case { const char* text; float wrapColumns; bool wrapped; int visualRows; int firstRowWidth; };

    // Ten characters at 8 columns need two visual rows. The tab after one character ends at column
    // 4, so it fills three columns and not four. An empty first row is 0 wide but still one visual
    // row high, and a wrap width of 20 columns leaves a 10-column row whole.
    for (const auto& c : { Case { "0123456789", 8.0f, true, 2, 0 }, Case { "0123456789", -1.0f, false, 1, 10 },
                           Case { "a\t", -1.0f, false, 1, 4 }, Case { "\nz", -1.0f, false, 1, 0 },
                           Case { "0123456789", 20.0f, false, 1, 10 } })
    {
        View v (c.text);
        auto& d = v.doc();
        d.setWrapWidth (c.wrapColumns < 0.0f ? -1 : juce::roundToInt (c.wrapColumns * d.getCharacterWidth()));
        d.layoutRows();

        ASSERT_NE (d.getRowEntry (0), nullptr) << c.text;
        const auto* row = &v.row (0);
        EXPECT_EQ (row->wrapped, c.wrapped) << c.text;
        EXPECT_EQ (row->getNumVisualRows(), c.visualRows) << c.text;
        EXPECT_FLOAT_EQ (row->height, (float) c.visualRows * d.getFontHeight()) << c.text;

        if (! c.wrapped)
        {
            EXPECT_EQ (row->charactersPerVisualRow[0], c.firstRowWidth) << c.text;
        }
        else
        {
            // The exact split is left open: a visual row may hold up to 8 columns, and together
            // they must have room for the 10 characters.
            int total = 0;

            for (auto n : row->charactersPerVisualRow)
            {
                EXPECT_LE (n, 8) << c.text;
                total += n;
            }

            EXPECT_GE (total, 10) << "every character has a place";
            EXPECT_EQ (row->positions.size(), 10);
        }
    }
}

TEST (TextEditorView, TokenListFollowsTheRowLength)
{
    View v (juce::String::repeatedString ("x", 100));
    auto& d = v.doc();
    ASSERT_EQ (v.row (0).tokenTypes.size(), 100);
    EXPECT_EQ (v.row (0).tokenTypes[50], 0);

    juce::Array<int> types;
    types.insertMultiple (0, 7, 100);
    d.setTokenTypes (0, types);

    v.panel.codeDocument.replaceAllContent ("abc");
    d.layoutRows();
    EXPECT_EQ (v.row (0).tokenTypes, juce::Array<int> (7, 7, 7)) << "the list is cut to the new length";

    // A long row that became short gives its storage back, down to 16 entries: a document of
    // many such rows keeps no more than it needs. The heap block of 16 ints is well below
    // the one of 32 that a regrown list would hold.
    const auto* storage = v.row (0).tokenTypes.getRawDataPointer();
    // The allocator may round a block up, so its usable size is checked against a range: with
    // 4-byte ints at least 64 and below 128 bytes.
    ASSERT_NE (storage, nullptr);
    EXPECT_GE (malloc_usable_size (const_cast<int*> (storage)), 16 * sizeof (int));
    EXPECT_LT (malloc_usable_size (const_cast<int*> (storage)), 32 * sizeof (int));
}

TEST (TextEditorView, HiddenRowsTakeNoHeightAndNoSegment)
{
    View v (View::lines (4));
    auto& d = v.doc();
    d.setRowHidden (1, true);
    d.layoutRows();

    EXPECT_FLOAT_EQ (d.getRowPosition (1), d.getRowPosition (2));
    EXPECT_LT (d.getRowPosition (0), d.getRowPosition (1));

    // The span runs from row 0 across the hidden row to row 2. The hidden row gets no segment, so
    // index 1 of the result belongs to row 2: segment indices are not row numbers.
    const auto segments = d.selectionSegments ({ { 0, 1 }, { 2, 2 } }, 0);
    ASSERT_EQ (segments.size(), 2) << "rows 0 and 2 only";
    EXPECT_FLOAT_EQ (segments[1].getStartY(), d.getRowPosition (2));
}

TEST (TextEditorView, GutterGrowsWithTheDigitsOfTheLineCount)
{
    // The expected width is the number of digits in the line count plus three characters: 99 lines
    // give 2 + 3 = 5, 100 lines give 3 + 3 = 6.
    struct Case { int lines; int digits; };

    for (const auto& c : { Case { 1, 4 }, Case { 9, 4 }, Case { 10, 5 }, Case { 99, 5 }, Case { 100, 6 }, Case { 1000, 7 } })
    {
        View v (View::lines (c.lines));
        ASSERT_EQ (v.panel.codeDocument.getNumLines(), c.lines);
        v.editor().showFoldMarkers = false;
        v.editor().gutterScale = 1.0f;
        EXPECT_FLOAT_EQ (v.editor().getGutterWidth(), (float) c.digits * v.doc().getCharacterWidth()) << c.lines;

        v.editor().showFoldMarkers = true;
        EXPECT_FLOAT_EQ (v.editor().getGutterWidth(), (float) c.digits * v.doc().getCharacterWidth() + v.doc().getCharacterHeight() * 0.6f);
    }
}

TEST (TextEditorView, ShiftViewStaysInsideTheContent)
{
    // A positive dy moves the content down, a negative one up. atEnd tells that the shift must
    // stop with the end of the content at the lower edge; three lines fit into the view and stay
    // at 0.
    struct Case { int lines; float dy; bool atEnd; };

    for (const auto& c : { Case { 200, 1.0e6f, false }, Case { 200, -1.0e6f, true }, Case { 3, -1.0e6f, false } })
    {
        View v (View::lines (c.lines));
        auto& e = v.editor();
        e.shiftView (c.dy);
        const auto contentHeight = v.doc().contentBounds().getHeight();
        // The offset at the end is negative: a view 300 high and content of 1000 at scale 1 would
        // stop at -700.
        const auto expected = c.atEnd ? (float) e.getHeight() - e.viewScale * contentHeight : 0.0f;
        EXPECT_FLOAT_EQ (e.verticalOffset, expected) << c.lines << " " << c.dy;
    }
}

TEST (TextEditorView, ScrollToRowPutsTheRowAtTheTop)
{
    View v (View::lines (200));
    auto& e = v.editor();

    for (const auto row : { 5, 40, 0 })
    {
        e.scrollToRow (row);
        EXPECT_FLOAT_EQ (e.verticalOffset, -v.doc().getRowPosition (row));
        EXPECT_EQ (e.getFirstRowOnScreen(), juce::jmax (row - 1, 0)) << "the row starts at the edge: the one before";

        const auto visible = v.doc().getVisibleRows();
        EXPECT_EQ (visible.getStart(), juce::jmax (row - 1, 0));
        EXPECT_GT (visible.getEnd(), row + 5);
    }

    // Half a row further down the top row holds the edge itself.
    e.scrollToRow (10);
    // A negative shift moves the content up. Row 10 then straddles the upper edge, so the first
    // row is 10 itself and not 9 as it is straight after scrollToRow (10).
    e.shiftView (-v.doc().getRowHeight (10) * 0.5f);
    EXPECT_EQ (e.getFirstRowOnScreen(), 10);
}

TEST (TextEditorView, VisibleRowListenersHearOfEveryChange)
{
    View v (View::lines (200));
    RangeRecorder r;
    v.doc().addVisibleRowsListener (&r);

    v.editor().scrollToRow (50);
    v.editor().scrollToRow (50);
    v.editor().scrollToRow (0);
    ASSERT_EQ (r.ranges.size(), 2) << "an unchanged range is not told";
    EXPECT_EQ (r.ranges[0].getStart(), 49);
    EXPECT_EQ (r.ranges[1].getStart(), 0);
}

TEST (TextEditorView, SelectionOutline)
{
    View v ("first row\nsecond row\nthird");
    auto& e = v.editor();
    auto& d = v.doc();

    // In these points x is the row and y the column; a span whose two ends are equal is a caret.
    d.replaceSelections ({ TextSpan ({ 1, 2 }, { 1, 2 }) });
    e.refreshView();
    EXPECT_TRUE (e.highlight.outline.isEmpty()) << "a caret has no outline";

    d.replaceSelections ({ TextSpan ({ 1, 2 }, { 1, 6 }) });
    e.refreshView();
    const auto b = e.highlight.outline.getBounds();
    const auto pos = d.getRowPosition (1), fh = d.getFontHeight(), cw = d.getCharacterWidth();
    // Expected edges for columns 2 to 6 of row 1. The text starts 6 px in, so the left edge is two
    // characters plus 6. The outline begins 1 px above the row, but not above 0. With a line
    // spacing of 1.2 its bottom would lie 1.1 font heights plus 1 px under the row's start.
    EXPECT_NEAR (b.getY(), juce::jmax (pos - 1.0f, 0.0f), 0.01);
    EXPECT_NEAR (b.getBottom(), pos + (d.lineSpacing + 1.0f) * fh * 0.5f + 1.0f, 0.01);
    EXPECT_NEAR (b.getX(), 2.0f * cw + 6.0f, 0.01);
    EXPECT_NEAR (b.getRight(), 6.0f * cw + 6.0f, 0.01);

    // Over two rows the outline spans both.
    d.replaceSelections ({ TextSpan ({ 0, 3 }, { 1, 4 }) });
    e.refreshView();
    EXPECT_GT (e.highlight.outline.getBounds().getBottom(), d.getRowPosition (1));
    EXPECT_NEAR (e.highlight.outline.getBounds().getY(), 0.0f, 0.01);
}

TEST (TextEditorView, HorizontalOffsetAndTheGutter)
{
    View v (View::lines (20, "a fairly long line of text number "));
    auto& e = v.editor();
    e.shiftView (0.0f);
    const auto gutter = e.getGutterWidth();
    ASSERT_GT (gutter, 10.0f);

    struct Case { float offset; float translation; };

    // A scroll shorter than the gutter is not applied to the text, which stays at the gutter's
    // width g and not at g - (g - 10) = 10. A longer one counts in full: g - (g + 10) = -10.
    for (const auto& c : { Case { -(gutter - 10.0f), gutter }, Case { -(gutter + 10.0f), -10.0f } })
    {
        e.horizontalOffset = c.offset;
        // A shift of 0 moves nothing but makes the view take up the offset written directly above.
        e.shiftView (0.0f);
        EXPECT_NEAR (e.getViewTransform().getTranslationX(), c.translation, 0.01) << c.offset;
    }
}

TEST (TextEditorView, WrappingLeavesTheHorizontalScrollBar)
{
    View v (View::lines (10, juce::String::repeatedString ("w", 120)));
    auto& e = v.editor();
    const auto before = e.horizontalScrollBar.getRangeLimit();

    e.wrapLines = true;
    e.refreshLineWrapping();
    EXPECT_EQ (e.horizontalScrollBar.getRangeLimit(), before);
    EXPECT_GT (v.doc().getWrapWidth(), 0);
    EXPECT_TRUE (v.row (0).wrapped);
    // One visual row in row 0 would put row 1 at one font height, two or more at least at two, so
    // 1.5 separates the cases without exact numbers.
    EXPECT_GT (v.doc().getRowPosition (1), v.doc().getFontHeight() * 1.5f) << "the wrapped row is taller";

    e.wrapLines = false;
    e.refreshLineWrapping();
    EXPECT_EQ (v.doc().getWrapWidth(), -1);
    EXPECT_FALSE (v.row (0).wrapped);
}

TEST (TextEditorView, ScopesAroundTheTopOfTheView)
{
    View v (View::lines (100));
    auto& cd = v.panel.codeDocument;
    auto outer = juce::ReferenceCountedObjectPtr<FoldableLineRange> (new FoldableLineRange (cd, 0, 60));
    outer->children.add (new FoldableLineRange (cd, 10, 30));
    outer->children.add (new FoldableLineRange (cd, 40, 50));
    v.panel.foldMap.add (outer);

    struct Case { int topRow; juce::Array<int> scopes; };

    // The scopes are the start rows of the ranges around the top row, outermost first: 20 lies in
    // 0-60 and 10-30, 45 in 0-60 and 40-50, 70 in none. The rows are well inside the ranges, so it
    // does not matter that the first row on screen is the one before.
    for (const auto& c : { Case { 20, { 0, 10 } }, Case { 45, { 0, 40 } }, Case { 70, {} } })
    {
        v.editor().scrollToRow (c.topRow);
        EXPECT_EQ (v.editor().scopeRows, c.scopes) << c.topRow;
    }
}

TEST (TextEditorView, InsertKeepsTheCaretInView)
{
    View v (View::lines (200));
    v.doc().replaceSelections ({ TextSpan ({ 150, 2 }, { 150, 2 }) });
    v.editor().insert ("x");

    // The vertical offset is negative when scrolled, so the sum is where the row appears in the
    // editor; the whole row must lie inside it.
    const auto y = v.doc().getRowPosition (150) + v.editor().verticalOffset;
    EXPECT_GE (y, 0.0f);
    EXPECT_LE (y + v.doc().getRowHeight (150), (float) v.editor().getHeight());
}

TEST (TextEditorView, NavigationByVisualRowAndToken)
{
    using T = TextDocument::Target;
    const auto back = TextDocument::Direction::backwardCharacter;

    // Not wrapped: the start of a wrapped row is the first non-blank.
    {
        View v ("  x = 1");
        P p { 0, 7 };
        v.doc().navigate (p, T::wrappedRowStart, back);
        EXPECT_EQ (p, P (0, 2));
    }

    // Wrapped: the first character of the visual row on which the point is.
    {
        View v ("aaaa bbbb cccc dddd eeee ffff");
        auto& d = v.doc();
        d.setWrapWidth (juce::roundToInt (10.0f * d.getCharacterWidth()));
        d.layoutRows();
        const auto* row = &v.row (0);
        ASSERT_TRUE (row->wrapped);

        const auto last = row->positions.size() - 1;
        const auto visualRow = row->positions[last].x;
        // A last visual row above 0 means that its first character is not the first of the whole
        // row, which keeps the index p.y - 1 below valid.
        ASSERT_GT (visualRow, 0);

        P p { 0, last };
        d.navigate (p, T::wrappedRowStart, back);
        EXPECT_EQ (row->positions[p.y].x, visualRow);
        EXPECT_NE (row->positions[p.y - 1].x, visualRow) << "the character before sits on an earlier visual row";
    }

    // Token boundaries: the last character of the token before.
    {
        View v ("abc  def\nxy");
        auto& d = v.doc();
        // One type a character: abc is 1, the two blanks 2, def 3. From column 6 in def the token
        // before ends with the blank at 4, and from there with the c at 2; from 1 there is no
        // earlier token, so the point goes to 0.
        d.setTokenTypes (0, { 1, 1, 1, 2, 2, 3, 3, 3 });

        struct Case { P from, to; };

        for (const auto& c : { Case { { 0, 6 }, { 0, 4 } }, Case { { 0, 4 }, { 0, 2 } }, Case { { 0, 1 }, { 0, 0 } } })
        {
            auto p = c.from;
            d.navigate (p, T::tokenBoundary, back);
            EXPECT_EQ (p, c.to) << c.from.toString();
        }
    }
}

TEST (TextEditorView, CompletionRefreshesTheWrapping)
{
    struct Case { bool wrap; bool wrappedAfter; };

    for (const auto& c : { Case { true, true }, Case { false, false } })
    {
        View v ("{\n    ba\n}\n", 200, 300);
        auto& e = v.editor();
        e.wrapLines = c.wrap;
        // The span covers the typed "ba" of row 1. The completion is 86 characters long and
        // follows four blanks, so the row becomes 90 columns long in an editor 200 px wide.
        e.showAutocomplete (TextSpan ({ 1, 4 }, { 1, 6 }));
        e.closeAutocomplete (false, "bar (" + juce::String::repeatedString ("argument, ", 8) + ")", {});

        EXPECT_EQ (e.completionPopup, nullptr);
        // The wrap width is what the gutter leaves, divided by the view scale and cut to a whole
        // number; without wrapping it stays -1.
        const auto expected = c.wrap ? (int) (((float) e.wrapWidthSource - e.getGutterWidth()) / e.viewScale) : -1;
        EXPECT_EQ (v.doc().getWrapWidth(), expected) << c.wrap;
        EXPECT_EQ (v.row (1).wrapped, c.wrappedAfter) << "the completed row is laid out again";
    }
}

TEST (TextEditorView, RowEndMarkerAndInlineComponentsFollowTheView)
{
    View v ("first\nsecond row\nthird", 400, 300);
    auto& e = v.editor();
    auto& d = v.doc();
    const auto cw = d.getCharacterWidth();

    e.rowEndMarker = std::make_unique<TextEditor::RowEndMarker>();
    e.rowEndMarker->editor = &e;
    e.markedRow = 1;

    auto* plain = e.inlineComponents.add (new TextEditor::InlineComponent());
    plain->editor = &e;
    plain->anchor = { 2, 1 };
    plain->text = "abc";

    auto* icon = e.inlineComponents.add (new TextEditor::InlineComponent());
    icon->editor = &e;
    icon->anchor = { 0, 0 };
    icon->shape.addEllipse (0.0f, 0.0f, 10.0f, 10.0f);

    e.refreshView();

    for (const auto scroll : { 0.0f, -30.0f })
    {
        e.verticalOffset = scroll;
        e.refreshView();   // the marker uses the transform of the refresh before
        e.refreshView();
        const auto t = e.getViewTransform();

        // A 6 px inset, the 10 characters of "second row" and one character of space. The
        // tolerance of 1 allows for component bounds being whole pixels.
        const auto rowEnd = (6.0f + 10.0f * cw + cw) + t.getTranslationX();
        EXPECT_NEAR (e.rowEndMarker->getX(), rowEnd, 1.0) << scroll;
        EXPECT_NEAR (e.rowEndMarker->getWidth(), 50.0, 1.0);
        EXPECT_NEAR (e.rowEndMarker->getY(), d.getRowPosition (1) + t.getTranslationY(), 1.0) << scroll;

        const auto box = d.glyphBoxes (2, { 1, 2 }, 2).getRectangle (0);
        EXPECT_NEAR (plain->getX(), box.getX() + cw + t.getTranslationX(), 1.0);
        EXPECT_NEAR (plain->getY(), box.getY() + t.getTranslationY(), 1.0) << scroll;
        EXPECT_EQ (plain->getWidth(), juce::roundToInt (3.0f * box.getWidth() + 20.0f)) << "text width, unscaled";
        EXPECT_FLOAT_EQ (plain->font.getHeight(), d.getFontHeight() * 0.7f);

        const auto iconBox = d.glyphBoxes (0, { 0, 1 }, 2).getRectangle (0);
        EXPECT_EQ (icon->getWidth(), juce::roundToInt (20.0f + iconBox.getHeight())) << "the icon adds the row height";
        const auto s = (float) juce::jmin (icon->getWidth(), icon->getHeight());
        EXPECT_NEAR (icon->shape.getBounds().getRight(), (float) icon->getWidth() - 3.0f, 0.6) << "the icon sits at the right end";
        // Three pixels are kept free on either side of the icon, so it is at most s - 6 wide.
        EXPECT_LE (icon->shape.getBounds().getWidth(), s - 6.0f + 0.01f);
    }
}

} // namespace vesk::test
