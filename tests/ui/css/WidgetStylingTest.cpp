// Built-in widgets styled from their sheet: a text editor's border, font and colours, and a
// list's row height and scroll-bar width.

#include "CssTestHelpers.h"

namespace kobu::simple_css::test
{

// A box with 2px margin and 4px padding gives a border of 6 on each side. 2.5px of padding must
// come out as 2, since the editor's border holds whole pixels, and a sheet without box properties
// gives 0.
TEST (CssWidgetStyling, TextEditorTakesBorderJustificationAndColours)
{
    struct Case { const char* css; int w, h; int border; };

    for (const auto& c : { Case { "p { margin: 2px; padding: 4px; }", 200, 30, 6 },
                           Case { "p { padding: 2.5px; }", 101, 31, 2 },
                           Case { "p { color: red; }", 100, 20, 0 } })
    {
        juce::TextEditor editor;
        editor.setSize (c.w, c.h);
        // Non-zero indents, so that the zeros checked below can only come from applying the sheet.
        editor.setIndents (5, 5);
        buildFirstSheet (c.css)->applyToComponent (nullptr, &editor, 0);

        const auto b = editor.getBorder();
        EXPECT_EQ (b.getTop(), c.border) << c.css;
        EXPECT_EQ (b.getLeft(), c.border) << c.css;
        EXPECT_EQ (b.getBottom(), c.border) << c.css;
        EXPECT_EQ (b.getRight(), c.border) << c.css;
        EXPECT_EQ (editor.getLeftIndent(), 0);
        EXPECT_EQ (editor.getTopIndent(), 0);
    }

    juce::TextEditor editor;
    editor.setSize (100, 20);
    editor.setText ("abc");
    // Both literals join into one text. Colours are written alpha first, so #FF00FF00 is opaque
    // green.
    const auto sheet = buildFirstSheet ("p { color: #FFFF0000; caret-color: #FF00FF00; text-align: right; font-size: 20px; }"
                                        "p:hover { color: #FF0000FF; font-size: 30px; }");
    // Applied in the hover state: the text colour comes from the hover rule, while the caret
    // colour, which only the plain rule sets, still applies.
    sheet->applyToComponent (nullptr, &editor, (int) PseudoClassType::Hover);

    EXPECT_EQ (editor.findColour (juce::TextEditor::textColourId).getARGB(), 0xff0000ff);
    EXPECT_EQ (editor.findColour (juce::CaretComponent::caretColourId).getARGB(), 0xff00ff00);
    // Zero is fully transparent black.
    EXPECT_EQ (editor.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0u);
    EXPECT_TRUE (editor.getJustificationType().testFlags (juce::Justification::right));
    EXPECT_NEAR (editor.getFont().getHeight(), 20.0f, 0.01f);   // the plain state's font
}

// The root is passed along here, unlike in the other tests, because the selection rule is separate
// from the editor's own "input" rule. Its background becomes the highlight and its colour the
// highlighted text.
TEST (CssWidgetStyling, SelectionColoursComeFromTheRootsSelectionRule)
{
    RootComponent root;
    root.setCSS ("input { color: red; } ::selection { color: #FF00FF00; background: #FF0000FF; }");
    // Declared after the root, so it is destroyed first and leaves its parent while that still
    // exists.
    juce::TextEditor editor;
    root.addAndMakeVisible (editor);

    auto sheet = root.css.getForComponent (&editor);
    ASSERT_NE (sheet, nullptr);
    sheet->applyToComponent (&root, &editor, 0);
    EXPECT_EQ (editor.findColour (juce::TextEditor::highlightColourId).getARGB(), 0xff0000ff);
    EXPECT_EQ (editor.findColour (juce::TextEditor::highlightedTextColourId).getARGB(), 0xff00ff00);
}

TEST (CssWidgetStyling, ListRowHeightFromTheFontAndPadding)
{
    // rowHeight is not always a height: -1 means the font height alone, 8 is the top and bottom
    // padding (4 + 4) added to it, and 1 is the exact result.
    struct Case { const char* css; int rowHeight; };

    for (const auto& c : { Case { "p { font-size: 16px; }", -1 }, Case { "p { font-size: 16px; padding: 4px; }", 8 },
                           Case { "p { font-size: 0.1px; height: 0.1px; }", 1 } })
    {
        juce::ListBox list;
        const auto sheet = buildFirstSheet (c.css);
        sheet->applyToComponent (nullptr, &list, 0);

        // 0.1px would truncate to 0, but a row keeps at least one pixel.
        if (c.rowHeight == 1)
        {
            EXPECT_EQ (list.getRowHeight(), 1) << c.css;
        }
        else
        {
            // The font height is read from the sheet, not assumed to be 16. A height of 16 with 8
            // of padding would give 24.
            const auto fontHeight = (int) (sheet->getFont (PseudoState (0), {}).getHeight() + (c.rowHeight < 0 ? 0 : c.rowHeight));
            EXPECT_EQ (list.getRowHeight(), fontHeight) << c.css;
        }
    }
}

TEST (CssWidgetStyling, TableHeaderHeightFromItsFlexItem)
{
    juce::TableListBox table;
    table.getHeader().addColumn ("A", 1, 50);
    const auto sheet = buildFirstSheet ("th { font-size: 16px; height: 40px; }");
    // The sheet goes to the header, yet the height is checked through the table that owns it.
    sheet->applyToComponent (nullptr, &table.getHeader(), 0);
    EXPECT_EQ (table.getHeaderHeight(), 40);

    // A header outside a table is left alone.
    juce::TableHeaderComponent lonely;
    lonely.setSize (100, 17);
    sheet->applyToComponent (nullptr, &lonely, 0);
    EXPECT_EQ (lonely.getHeight(), 17);
}

TEST (CssWidgetStyling, OtherComponentsAndNullAreLeftAlone)
{
    const auto sheet = buildFirstSheet ("p { color: red; padding: 4px; }");
    // A null component must simply return; getting past this call is the check.
    sheet->applyToComponent (nullptr, nullptr, 0);

    juce::Label label;
    label.setColour (juce::Label::textColourId, juce::Colours::green);
    sheet->applyToComponent (nullptr, &label, 0);
    EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colours::green);
}

} // namespace kobu::simple_css::test
