#include "ui/widgets/TextEditorWithAutocompleteComponent.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace autocompleteHelpers
{
    /** A text input with an editor and entries, inside a host of 600 x 400. */
    struct TextInput : public juce::Component,
                       public TextEditorWithAutocompleteComponent
    {
        TextInput()
        {
            addAndMakeVisible (editor);
            editor.addListener (this);
            editor.addKeyListener (&navigator);
            setBounds (20, 20, 200, 30);
            editor.setBounds (getLocalBounds());
        }

        juce::TextEditor& getEditor() override                  { return editor; }
        juce::Identifier getItemsKey() const override           { return "Input"; }

        juce::TextEditor editor;
    };
}

using autocompleteHelpers::TextInput;

struct AutocompleteFixture : public ::testing::Test
{
    AutocompleteFixture()
    {
        host.setSize (600, 400);
        host.addAndMakeVisible (input);
    }

    juce::Component host;
    TextInput input;
};

TEST_F (AutocompleteFixture, TheFilterUsesTheLastWordAndKeepsTheEntriesOrder)
{
    input.autocompleteItems = { "Abc", "xab", "foo" };
    input.editor.setText ("ab", false);
    input.refreshPopup ("ab");

    auto* popup = input.getPopup();
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getShownItems(), juce::StringArray ({ "Abc", "xab" }));
    EXPECT_EQ (popup->getSelectedRow(), 0);

    // Under the editor, 10 pixels to its left, at least 300 wide.
    EXPECT_EQ (popup->getParentComponent(), &host);
    EXPECT_EQ (popup->getBounds(), juce::Rectangle<int> (10, 50, 300, 28 * 4 + 25));

    popup->updateFilter ("foo, F");
    EXPECT_EQ (popup->getShownItems(), juce::StringArray ({ "foo" }));
}

TEST_F (AutocompleteFixture, AcceptingReplacesOnlyTheLastCommaSeparatedWord)
{
    struct Case { const char* text; const char* expected; };

    for (const auto& c : { Case { "foo, ba", "foo, bar" }, Case { "ba", "bar" }, Case { "a,b, ba", "a,b, bar" } })
    {
        input.autocompleteItems = { "bar", "baz" };
        input.editor.setText (c.text, false);
        input.popup = nullptr;
        input.refreshPopup (c.text);
        ASSERT_NE (input.getPopup(), nullptr);

        int changes = 0;
        input.editor.onTextChange = [&] { ++changes; };
        input.getPopup()->dismiss();

        EXPECT_EQ (input.editor.getText(), c.expected);
        ASSERT_TRUE (runMessageLoopUntil ("the editor's listeners to hear of the choice and the popup to close",
                                          [&] { return changes >= 1 && input.popup == nullptr; }));
        input.editor.onTextChange = nullptr;
    }
}

TEST_F (AutocompleteFixture, CursorKeysMoveTheSelectionAndScrollTheRowsInView)
{
    for (int i = 0; i < 10; ++i)
        input.autocompleteItems.add ("item" + juce::String (i));

    input.refreshPopup ({});
    auto* popup = input.getPopup();
    ASSERT_NE (popup, nullptr);

    const juce::KeyPress down (juce::KeyPress::downKey), up (juce::KeyPress::upKey);

    EXPECT_FALSE (input.navigator.keyPressed (up, &input.editor));   // above the first row: the editor's key

    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (input.navigator.keyPressed (down, &input.editor));

    EXPECT_EQ (popup->getSelectedRow(), 4);
    EXPECT_DOUBLE_EQ (popup->getVisibleRows().getStart(), 1.0);   // the new row is the last in view

    for (int i = 0; i < 5; ++i)
        input.navigator.keyPressed (down, &input.editor);

    EXPECT_EQ (popup->getSelectedRow(), 9);
    EXPECT_FALSE (input.navigator.keyPressed (down, &input.editor));

    popup->selectRow (2);
    EXPECT_DOUBLE_EQ (popup->getVisibleRows().getStart(), 2.0);
}

TEST_F (AutocompleteFixture, AFilterThatMatchesNothingClosesThePopup)
{
    input.autocompleteItems = { "Abc" };
    input.refreshPopup ("A");
    auto* popup = input.getPopup();
    ASSERT_NE (popup, nullptr);

    popup->updateFilter ("zzz");
    EXPECT_EQ (popup->getShownItems().size(), 0);
    ASSERT_TRUE (runMessageLoopUntil ("the empty popup to close", [&] { return input.popup == nullptr; }));

    // With no entries at all, typing opens nothing; an empty text closes at once.
    input.autocompleteItems.clear();
    input.refreshPopup ("A");
    EXPECT_EQ (input.popup, nullptr);
}

} // namespace kobu::test
