// The code editor's edit path: typing at every caret (the view following the last one, a
// fold that hides it opening), the delete and backspace codes, the inverse edits and the
// code document's undo history; backward navigation by row.

#include "markdown/ui/codeeditor/FullEditor.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace vesk::test
{

namespace textEditorTests
{
    using P = juce::Point<int>;

    // Holds a whole FullEditor without a window, so that tests can edit through the document, the
    // editor component or the undo manager and compare the plain text afterwards. Points are (row,
    // column): x is the row and y the column, both counted from 0.
    struct Editor
    {
        explicit Editor (const juce::String& text)
        {
            panel.codeDocument.replaceAllContent (text);
            // Setting the text is itself an undoable change of the code document; with the history
            // cleared, an undo in a test can take back no more than the test's own edits.
            panel.codeDocument.clearUndoHistory();
            // The view needs a height for the test that checks which rows are visible after
            // typing.
            panel.setSize (400, 300);
        }

        juce::String text() const                           { return panel.codeDocument.getAllContent(); }
        TextDocument& doc()                                 { return panel.document; }

        // Replaces the whole selection list by empty spans in the order given, so getSelection (i)
        // later belongs to the i-th point.
        void carets (std::initializer_list<P> points)
        {
            juce::Array<TextSpan> spans;

            for (auto p : points)
                spans.add ({ p, p });

            doc().replaceSelections (spans);
        }

        // Edits the document directly, past the editor component and its carets. The result is the
        // inverse edit, which holds the text that was removed.
        Transaction apply (TextSpan span, const juce::String& t)
        {
            Transaction e;
            e.span = span;
            e.text = t;
            return doc().applyEdit (e);
        }

        FullEditor panel;
    };

    // The two codes travel as the text of a Transaction. The document takes them as a request to
    // remove and does not insert them.
    const juce::String backspace = juce::String::charToString (Transaction::backspaceCharacter);
    const juce::String deleteCode = juce::String::charToString (Transaction::deleteCharacter);
} // namespace textEditorTests

using namespace textEditorTests;

TEST (TextEditor, InsertTypesAtEveryCaretAndUndoRestores)
{
    Editor e ("abcdefg\nrow two\n");
    e.carets ({ { 0, 2 }, { 0, 5 } });
    e.panel.editor.insert ("x");

    EXPECT_EQ (e.text(), "abxcdexfg\nrow two\n");
    EXPECT_EQ (e.doc().getSelection (0), TextSpan ({ 0, 3 }, { 0, 3 }));
    // The second caret moves twice: from 5 to 6 by the "x" typed before it on the same row, then
    // to 7 by its own.
    EXPECT_EQ (e.doc().getSelection (1), TextSpan ({ 0, 7 }, { 0, 7 }));

    // A single undo must restore the text, so the insertions at both carets have to belong to one
    // undo step.
    e.panel.codeDocument.getUndoManager().undo();
    EXPECT_EQ (e.text(), "abcdefg\nrow two\n");

    // Two line breaks: the caret ends on the second new row after the text that follows it.
    Editor m ("0\n1\n2\nabcdefgh\n");
    m.carets ({ { 3, 4 } });
    m.panel.editor.insert ("one\ntwo\nthree");
    EXPECT_EQ (m.text(), "0\n1\n2\nabcdone\ntwo\nthreeefgh\n");
    // Typing began on row 3 and two line breaks lead to row 5, where the caret stands after the
    // five letters of "three" and before "efgh".
    EXPECT_EQ (m.doc().getSelection (0).from, P (5, 5));

    // A selection is replaced by the text.
    Editor r ("hello world");
    r.doc().replaceSelections ({ TextSpan ({ 0, 6 }, { 0, 11 }) });
    r.panel.editor.insert ("there");
    EXPECT_EQ (r.text(), "hello there");
    // Five letters replace five, so the caret ends at column 11 again, now as an empty selection
    // behind "there".
    EXPECT_EQ (r.doc().getSelection (0).from, P (0, 11));
}

TEST (TextEditor, InsertKeepsTheLastCaretInView)
{
    juce::String text;

    for (int i = 0; i < 100; ++i)
        text << "row " << i << "\n";

    // Two carets, far apart: the view follows the last one.
    for (const int lastRow : { 60, 95 })
    {
        SCOPED_TRACE (lastRow);
        Editor e (text);
        auto& editor = e.panel.editor;
        // The first caret stays on row 0, so a view that followed the first caret would remain at
        // the top and fail the checks below.
        e.carets ({ { 0, 0 }, { lastRow, 0 } });
        editor.insert ("x");

        ASSERT_EQ (e.doc().getSelections().getLast().from, P (lastRow, 1));
        const auto transform = editor.getViewTransform();
        // Row positions are in document coordinates. For y, the transform scales by mat11 and
        // shifts by mat12, which gives the row's edges in the editor's own coordinates; this holds
        // as long as the view is not rotated or sheared.
        const auto top = e.doc().getRowPosition (lastRow) * transform.mat11 + transform.mat12;
        const auto bottom = (e.doc().getRowPosition (lastRow) + e.doc().getRowHeight (lastRow)) * transform.mat11 + transform.mat12;
        // Both edges are checked, because a row cut off at the top or bottom would not count as in
        // view.
        EXPECT_GE (top, 0.0f);
        EXPECT_LE (bottom, (float) editor.getHeight());
    }
}

TEST (TextEditor, InsertUnfoldsTheFoldedRowsItTypesInto)
{
    Editor e ("r0\nr1\nr2 {\nr3\nr4\nr5\nr6 }\nr7\nr8 {\nr9 }\n");
    auto& doc = e.doc();

    // Rows 2 to 6 and 8 to 9 are folded: the rows after each first row are hidden.
    auto* typedInto = new FoldableLineRange (e.panel.codeDocument, 2, 6);
    auto* other = new FoldableLineRange (e.panel.codeDocument, 8, 9);
    doc.foldRanges.add (typedInto);
    doc.foldRanges.add (other);

    // The flags are set directly, which does not hide anything by itself; updateHiddenRows()
    // derives the hidden rows from them and has to run afterwards.
    typedInto->folded = other->folded = true;
    doc.updateHiddenRows();
    ASSERT_FALSE (doc.isRowHidden (2));
    ASSERT_TRUE (doc.isRowHidden (4));
    ASSERT_TRUE (doc.isRowHidden (6));
    // Row 7 lies between the two folds and belongs to neither.
    ASSERT_FALSE (doc.isRowHidden (7));

    struct Listener : public TextDocument::FoldListener
    {
        void foldStateChanged (FoldableLineRange* r) override   { changes.add (r); }
        juce::Array<FoldableLineRange*> changes;
    } listener;

    // Registered after the folds were set up, so the changes it records come from the typing
    // alone.
    doc.addFoldListener (&listener);
    // Row 4 is in the middle of the folded range, hidden at this moment; the caret is placed there
    // without opening the fold first.
    e.carets ({ { 4, 1 } });
    e.panel.editor.insert ("x");

    EXPECT_EQ (doc.rowText (4), "rx4");
    EXPECT_FALSE (typedInto->folded);

    // The fold opens as a whole: rows 3 to 6 show again, not just the row that was typed into.
    for (int r = 3; r <= 6; ++r)
        EXPECT_FALSE (doc.isRowHidden (r)) << "row " << r << " shows again";

    EXPECT_TRUE (other->folded) << "a range the text went elsewhere than stays folded";
    EXPECT_TRUE (doc.isRowHidden (9));
    EXPECT_LT (doc.getRowPosition (4), doc.getRowPosition (5)) << "the rows take their height again";
    EXPECT_EQ (listener.changes, juce::Array<FoldableLineRange*> { nullptr }) << "told once, of no particular range";

    // Typing on a row that shows leaves the folds alone.
    e.carets ({ { 0, 0 } });
    e.panel.editor.insert ("y");
    EXPECT_TRUE (other->folded);
    EXPECT_EQ (listener.changes.size(), 1);
    // The listener is a local declared after the editor and is destroyed before it, so it has to
    // be taken off the document here.
    doc.removeFoldListener (&listener);
}

TEST (TextEditor, DeleteAndBackspaceCodesWidenAnEmptySpan)
{
    struct Case { const char* text; TextSpan span; bool isBackspace; const char* expected; P caret; };

    // Backspace at (2, 0) widens the span back to (1, 2), the end of "cd", and so removes the line
    // break between them. At (0, 0) nothing lies before the caret and the text stays. Delete at
    // (0, 2) takes the line break after "ab" and joins the rows.
    for (const auto& c : { Case { "ab\ncd\nef", { { 2, 0 }, { 2, 0 } }, true, "ab\ncdef", { 1, 2 } },
                           Case { "ab\ncd", { { 0, 0 }, { 0, 0 } }, true, "ab\ncd", { 0, 0 } },
                           Case { "ab\ncd", { { 0, 1 }, { 0, 1 } }, false, "a\ncd", { 0, 1 } },
                           Case { "ab\ncd", { { 0, 2 }, { 0, 2 } }, false, "abcd", { 0, 2 } },
                           // Same column on two rows: the span is widened first, then removed.
                           Case { "abc\ndef", { { 0, 1 }, { 1, 1 } }, false, "abef", { 0, 1 } } })
    {
        Editor e (c.text);
        // A caret at the start of the span shows where the edit carries it: in the first case from
        // (2, 0) to (1, 2).
        e.carets ({ c.span.from });
        const auto inverse = e.apply (c.span, c.isBackspace ? backspace : deleteCode);

        EXPECT_EQ (e.text(), c.expected) << c.text;
        EXPECT_EQ (e.doc().getSelection (0).from, c.caret) << c.text;
        EXPECT_EQ (inverse.reverse, 1);
        // The inverse has no text exactly when nothing was removed, as for Backspace at the start
        // of the document; otherwise it holds what undoing must put back.
        EXPECT_TRUE (inverse.text.isEmpty() == (juce::String (c.text) == c.expected)) << c.text;
    }
}

TEST (TextEditor, UndoableCarriesTheInverseEdit)
{
    Editor e ("first\nsecond\nthird");
    Transaction edit;
    edit.span = TextSpan ({ 1, 3 }, { 0, 2 });   // runs backwards
    edit.text = "X\nY";

    juce::Array<Transaction> applied;
    // The callback receives each transaction the action applies, one for perform() and one for
    // undo(), which makes the two counted at the end.
    Transaction::Undoable action (e.doc(), [&] (const Transaction& t) { applied.add (t); }, edit);

    ASSERT_TRUE (action.perform());
    // The span covers "rst", the line break and "sec". What remains is "fi" and "ond", with "X\nY"
    // set between them.
    EXPECT_EQ (e.text(), "fiX\nYond\nthird");
    EXPECT_EQ (action.inverse.text, "rst\nsec");
    // The inverse covers the inserted text: it starts at (0, 2) and ends after the "Y" on the next
    // row, at column 1.
    EXPECT_EQ (action.inverse.span, TextSpan ({ 0, 2 }, { 1, 1 }));
    EXPECT_EQ (action.inverse.reverse, 1);
    // The edit removes and adds a line break, and its dirty area has no limit in width.
    EXPECT_EQ (action.inverse.dirtyArea.getWidth(), std::numeric_limits<float>::max());

    ASSERT_TRUE (action.undo());
    EXPECT_EQ (e.text(), "first\nsecond\nthird");
    // The edit now has its span in document order, although it was given backwards; it covers the
    // same text, so the action can be performed again.
    EXPECT_EQ (action.edit.span, TextSpan ({ 0, 2 }, { 1, 3 }));
    EXPECT_EQ (applied.size(), 2);
}

TEST (TextEditor, SelectionsFollowAnEdit)
{
    // "abc\ndefgh": removing (0, 1) to (1, 2) leaves "afgh".
    const TextSpan removed ({ 0, 1 }, { 1, 2 });
    struct Case { P before; P after; };

    // These are calculations on points alone, no document is involved. For (1, 4), two columns
    // behind the end of the span, the new column is 1 + (4 - 2) = 3 on row 0.
    for (const auto& c : { Case { { 0, 0 }, { 0, 0 } },      // before the span
                           Case { { 0, 2 }, { 0, 1 } },      // inside it
                           Case { { 1, 2 }, { 0, 1 } },      // at its end
                           Case { { 1, 4 }, { 0, 3 } },      // after it on its last row, before the "h"
                           Case { { 3, 1 }, { 2, 1 } } })    // rows below move up
    {
        auto p = c.before;
        removed.adjustForRemoval (p);
        EXPECT_EQ (p, c.after) << c.before.x << "," << c.before.y;
    }

    // Inserting two rows at (3, 4): the rest of that row follows the inserted text.
    const auto inserted = TextSpan::ofText ("one\ntwo\nthree").movedTo ({ 3, 4 });
    // ofText() gives (0, 0) to (2, 5). Moving adds the rows to both ends but the column to the
    // start alone, since the last row of the text begins at column 0 again.
    EXPECT_EQ (inserted, TextSpan ({ 3, 4 }, { 5, 5 }));

    // A point exactly at the insertion goes behind the new text, which is what carries a caret
    // along while typing. (3, 6) was two columns further and lands at 5 + 2 = 7; rows below move
    // down by two.
    for (const auto& c : { Case { { 3, 3 }, { 3, 3 } }, Case { { 3, 4 }, { 5, 5 } }, Case { { 3, 6 }, { 5, 7 } },
                           Case { { 4, 0 }, { 6, 0 } } })
    {
        auto p = c.before;
        inserted.adjustForInsertion (p);
        EXPECT_EQ (p, c.after) << c.before.x << "," << c.before.y;
    }

    // Carets typed at on several rows all end after their text.
    Editor e ("ab\ncd\nef");
    e.carets ({ { 0, 1 }, { 1, 1 }, { 2, 2 } });
    e.panel.editor.insert ("<\n>");
    EXPECT_EQ (e.text(), "a<\n>b\nc<\n>d\nef<\n>");
    // Each insertion adds a row, so the carets below are pushed down by those above as well as by
    // their own line break: rows 0, 1 and 2 become 1, 3 and 5.
    EXPECT_EQ (e.doc().getSelection (0).from, P (1, 1));
    EXPECT_EQ (e.doc().getSelection (1).from, P (3, 1));
    EXPECT_EQ (e.doc().getSelection (2).from, P (5, 1));
}

TEST (TextEditor, DocumentQueries)
{
    Editor e ("a\tb\n\tx\nlast");
    auto& d = e.doc();

    // A tab counts as one column here and the line break is not counted; a row that does not exist
    // has no columns.
    EXPECT_EQ (d.columnCount (0), 3);
    EXPECT_EQ (d.columnCount (7), 0);
    EXPECT_EQ (d.characterAt ({ 0, 2 }), 'b');
    // The column just behind the last character reads as the line break, while a position outside
    // the document gives 0.
    EXPECT_EQ (d.characterAt ({ 0, 3 }), '\n');
    EXPECT_EQ (d.characterAt ({ -1, 0 }), 0);
    // The span runs backwards, yet the text comes out in document order.
    EXPECT_EQ (d.selectedText ({ { 2, 2 }, { 0, 1 } }), "\tb\n\tx\nla");
    // Here tabs are expanded: "a" fills one column, the tab reaches column 4 and "b" makes it 5.
    // With a limit of 1, just the "a" is measured.
    EXPECT_EQ (TextDocument::tabColumns ("a\tb", -1), 5);
    EXPECT_EQ (TextDocument::tabColumns ("a\tb", 1), 1);
    EXPECT_EQ (TextSpan::ofText ("ab\ncde"), TextSpan ({ 0, 0 }, { 1, 3 }));
    // Without a line break both ends lie on the same row, so the column shift applies to both.
    EXPECT_EQ (TextSpan::ofText ("abc").movedTo ({ 2, 4 }), TextSpan ({ 2, 4 }, { 2, 7 }));
}

TEST (TextEditor, NavigatesBackToTheRowStartAndItsFirstNonBlank)
{
    using T = TextDocument::Target;
    struct Case { const char* text; P from; T target; P expected; };

    // A row of blanks alone has no first non-blank, so the position goes to column 0. In the last
    // case column 5 lies beyond the two characters of "cd", and the position is left as it is.
    for (const auto& c : { Case { "  x = 1", { 0, 7 }, T::firstNonBlank, { 0, 2 } },
                           Case { "a\n  x = 1", { 1, 7 }, T::firstNonBlank, { 1, 2 } },
                           Case { "a\n   ", { 1, 3 }, T::firstNonBlank, { 1, 0 } },
                           Case { "a\n\t\tx", { 1, 3 }, T::firstNonBlank, { 1, 0 } },   // the x right before does not count
                           Case { "a\n  x = 1", { 1, 8 }, T::firstNonBlank, { 1, 2 } },  // one past the end steps back first
                           Case { "a\n  x = 1", { 1, 9 }, T::firstNonBlank, { 1, 8 } },  // further past: one column only
                           Case { "  x = 1", { 0, 7 }, T::wrappedRowStart, { 0, 2 } },
                           Case { "0\n1\n2\n3\nabcdefgh", { 4, 7 }, T::rowStart, { 4, 0 } },
                           Case { "abcdefgh", { 0, 3 }, T::rowStart, { 0, 0 } },
                           Case { "ab\ncd", { 1, 5 }, T::rowStart, { 1, 5 } } })
    {
        Editor e (c.text);
        auto p = c.from;
        // navigate() changes the point passed to it, so a copy is moved and the case keeps its
        // start for the message.
        e.doc().navigate (p, c.target, TextDocument::Direction::backwardCharacter);
        EXPECT_EQ (p, c.expected) << c.text << " from " << c.from.x << "," << c.from.y;
    }
}

TEST (TextEditor, CompletionDropsTheNamespaceAndMarksItsPlaceholders)
{
    struct Case { const char* foldLine; const char* entry; int rangeStart; const char* inserted; int placeholderOffset; };

    // Dropping "Foo." shortens the entry by four characters, so the placeholder moves from 8 to 4;
    // "Title." takes six and leaves 2. A bracket after the name does not prevent the match. Under
    // "namespace Other" the prefix is still needed, and both entry and placeholder stay.
    for (const auto& c : { Case { "namespace Foo", "Foo.bar()", 8, "bar()", 4 },
                           Case { "namespace Foo(x)", "Foo.bar()", 8, "bar()", 4 },
                           Case { "# Title", "Title.x()", 8, "x()", 2 },
                           Case { "namespace Other", "Foo.bar()", 8, "Foo.bar()", 8 } })
    {
        Editor e (juce::String (c.foldLine) + "\n{\n    ba\n}\n");
        // The fold from row 0 to 3 encloses the completed word on row 2; its first line is where
        // the name to drop comes from.
        e.doc().foldRanges.add (new FoldableLineRange (e.panel.codeDocument, 0, 3));

        auto& editor = e.panel.editor;
        // The span covers "ba" behind the four spaces, the part that the entry replaces.
        editor.showAutocomplete (TextSpan ({ 2, 4 }, { 2, 6 }));
        // With false the completion happens within the call, so its result can be checked right
        // away; true posts it to the message loop.
        editor.closeAutocomplete (false, c.entry, { juce::Range<int> (c.rangeStart, c.rangeStart) });

        EXPECT_EQ (editor.completionPopup, nullptr);
        EXPECT_EQ (e.doc().rowText (2), "    " + juce::String (c.inserted)) << c.foldLine;
        ASSERT_EQ (editor.parameters.size(), 1) << c.foldLine;
        ASSERT_NE (editor.currentParameter, nullptr);
        EXPECT_EQ (editor.currentParameter->startPosition.getLineNumber(), 2);
        // The offset counts from the start of the inserted text, which begins at column 4.
        EXPECT_EQ (editor.currentParameter->startPosition.getIndexInLine(), 4 + c.placeholderOffset) << c.foldLine;
        EXPECT_EQ (e.doc().getSelection (0), TextSpan ({ 2, 4 + c.placeholderOffset }, { 2, 4 + c.placeholderOffset }));
    }
}

TEST (TextEditor, CompletionIndentsFurtherLinesLikeTheCurrentOne)
{
    struct Case { const char* row; int column; bool indented; };

    for (const auto& c : { Case { "\t\tx = ab", 6, true },      // two tabs, then text, then the word
                           Case { "\t\tab", 2, false },          // the word right after the indentation
                           Case { "x = ab", 4, false } })          // no indentation
    {
        Editor e (juce::String (c.row) + "\n");
        auto& editor = e.panel.editor;
        // The span covers the two letters "ab" at the end of the row.
        editor.showAutocomplete (TextSpan ({ 0, c.column }, { 0, c.column + 2 }));
        editor.closeAutocomplete (false, "if (a)\nb;", { juce::Range<int> (4, 5) });

        // Row 1 is the second line of the entry, which contains no indentation itself; tabs found
        // there were added by the completion.
        EXPECT_EQ (e.doc().rowText (1), c.indented ? "\t\tb;" : "b;") << c.row;
        EXPECT_EQ (editor.parameters.size(), c.indented ? 0 : 1) << c.row;
    }
}

TEST (TextEditor, ClosingWithoutTextChangesNothing)
{
    Editor e ("abc");
    auto& editor = e.panel.editor;
    editor.showAutocomplete (TextSpan ({ 0, 1 }, { 0, 3 }));
    // Closing without an entry must still remove the popup and reset the span, or the next
    // completion would start from a stale one.
    editor.closeAutocomplete (false, {}, {});

    EXPECT_EQ (editor.completionPopup, nullptr);
    EXPECT_EQ (editor.completionSpan, TextSpan());
    EXPECT_EQ (e.text(), "abc");
}

TEST (TextEditor, DeferredCompletionSkipsAnEditorThatIsGone)
{
    auto e = std::make_unique<Editor> ("ab");
    e->panel.editor.showAutocomplete (TextSpan ({ 0, 0 }, { 0, 2 }));
    e->panel.editor.closeAutocomplete (true, "abc()", { juce::Range<int> (4, 4) });
    EXPECT_NE (e->panel.editor.completionPopup, nullptr);   // not before the posted call runs
    // The editor goes while its completion is still waiting in the message queue.
    e.reset();

    // Runs the posted call now; it has to notice that its editor no longer exists before touching
    // it.
    kobu::test::dispatchPendingMessages();

    // An editor that is still there completes.
    Editor kept ("ab");
    kept.panel.editor.showAutocomplete (TextSpan ({ 0, 0 }, { 0, 2 }));
    kept.panel.editor.closeAutocomplete (true, "abc()", { juce::Range<int> (4, 4) });
    // The text is awaited, not checked at once, because the completion arrives with a later
    // message.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the completion", [&] { return kept.text() == "abc()"; }));
    EXPECT_EQ (kept.doc().getSelection (0).from, P (0, 4));
}

TEST (TextEditor, PlaceholderChangesAreUndoable)
{
    Editor e ("ab");
    auto& editor = e.panel.editor;
    editor.showAutocomplete (TextSpan ({ 0, 0 }, { 0, 2 }));
    // The range covers the "x" between the brackets, so this placeholder has content, unlike the
    // empty ones above.
    editor.closeAutocomplete (false, "abc(x)", { juce::Range<int> (4, 5) });
    ASSERT_EQ (editor.parameters.size(), 1);

    auto& undo = e.panel.codeDocument.getUndoManager();
    // One undo takes back the inserted text together with its placeholders; a placeholder left
    // behind would point into text that is gone.
    undo.undo();
    EXPECT_EQ (e.text(), "ab");
    EXPECT_TRUE (editor.parameters.isEmpty());

    // An action whose editor is gone does nothing.
    auto panel = std::make_unique<FullEditor>();
    TextEditor::Action action (panel->editor, {}, {}, nullptr, nullptr);
    panel.reset();
    EXPECT_FALSE (action.perform());
    EXPECT_FALSE (action.undo());
}

} // namespace vesk::test
