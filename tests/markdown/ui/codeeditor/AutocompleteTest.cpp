// The code editor's completion as a user meets it in the "Markdown Editor" tab: the list that
// typing opens, its keys, the entry it inserts with its placeholder, and what the list shows.

#include "markdown/ui/codeeditor/FullEditor.h"
#include "ui/panels/MarkdownEditorPanel.h"

#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"
#include "support/Display.h"

#include <gtest/gtest.h>

namespace vesk::test
{

namespace autocompleteTests
{
    using P = juce::Point<int>;

    const char* const page = "# Sampler\n"
                             "\n"
                             "The Sampler plays Samples; call Synth.addNoteOn (1, 64) to play one.\n"
                             "Saturation shapes it.\n";

    /** The editor tab of a page on a window of its own, typed into through its window as
        the keyboard types.
    */
    struct EditorTab
    {
        EditorTab()
        {
            panel.setText (page);
            panel.setSize (640, 360);
            panel.addToDesktop (0);
            panel.setVisible (true);
        }

        /** Waits until the editor has the keyboard focus, as a click would give it. */
        ::testing::AssertionResult focus()                  { return kobu::test::giveKeyboardFocus (editor()); }

        ~EditorTab()                                        { panel.removeFromDesktop(); }

        TextEditor& editor()                                { return panel.getEditor().editor; }
        TextDocument& doc()                                 { return panel.getEditor().document; }
        juce::String text()                                 { return panel.getEditor().codeDocument.getAllContent(); }
        juce::String row (int r)                            { return doc().rowText (r); }

        void caretAt (P p)                                  { doc().replaceSelections ({ TextSpan (p, p) }); }

        /** The key as the window's peer hands it on: to the focused component's key listeners
            first, then to the component.
        */
        bool press (const juce::KeyPress& key)              { return panel.getPeer()->handleKeyPress (key); }

        void type (const juce::String& text)
        {
            for (auto c : text)
                press (juce::KeyPress ((int) c, {}, c));
        }

        juce::StringArray shown()
        {
            juce::StringArray texts;

            if (auto* popup = editor().completionPopup.get())
                for (const auto& item : popup->getShownItems())
                    texts.add (item.text);

            return texts;
        }

        kobu::MarkdownEditorPanel panel { nullptr };
    };

    const juce::KeyPress returnKey (juce::KeyPress::returnKey), tabKey (juce::KeyPress::tabKey),
                         escapeKey (juce::KeyPress::escapeKey), downKey (juce::KeyPress::downKey),
                         backspaceKey (juce::KeyPress::backspaceKey);
} // namespace autocompleteTests

using namespace autocompleteTests;

class CodeEditorCompletion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The editor takes the keyboard focus, which needs a window on a screen.
        KOBU_SKIP_WITHOUT_DISPLAY();

        tab = std::make_unique<EditorTab>();
        ASSERT_TRUE (tab->focus());
    }

    std::unique_ptr<EditorTab> tab;
};

TEST_F (CodeEditorCompletion, TypingAWordListsTheNamesOfThePageThatBeginWithIt)
{
    struct Case { const char* typed; juce::StringArray shown; };

    for (const auto& c : { Case { "S", {} },                                        // one letter opens nothing
                           Case { "Sa", { "Sampler", "Samples", "Saturation" } },
                           Case { "sam", { "Sampler", "Samples" } },                // case does not matter
                           Case { "Samples", {} },                                  // the word itself is no completion
                           Case { "Synth.", { "Synth.addNoteOn()" } },
                           Case { "Synth.add", { "Synth.addNoteOn()" } },
                           Case { "Sx", {} } })
    {
        tab = std::make_unique<EditorTab>();
        ASSERT_TRUE (tab->focus());
        tab->caretAt ({ 4, 0 });
        tab->type (c.typed);

        EXPECT_EQ (tab->shown(), c.shown) << c.typed;
        EXPECT_EQ (tab->editor().completionPopup != nullptr, ! c.shown.isEmpty()) << c.typed;
        EXPECT_EQ (tab->row (4), c.typed) << "typing inserts what was typed";
    }
}

TEST_F (CodeEditorCompletion, TheKeysOfTheListChooseAndInsertAnEntry)
{
    tab->caretAt ({ 4, 0 });
    tab->type ("Sa");
    ASSERT_EQ (tab->shown().size(), 3);

    // Down marks the second entry; Return inserts it in place of the typed word.
    EXPECT_TRUE (tab->press (downKey));
    EXPECT_EQ (tab->editor().completionPopup->getSelectedRow(), 1);
    EXPECT_TRUE (tab->press (returnKey));
    EXPECT_EQ (tab->editor().completionPopup, nullptr);
    EXPECT_EQ (tab->row (4), "Samples");
    EXPECT_EQ (tab->doc().getSelection (0), TextSpan ({ 4, 7 }, { 4, 7 }));

    // Typing on narrows the list; Backspace widens it again; a space closes it.
    tab->type (" Sat");
    EXPECT_EQ (tab->shown(), juce::StringArray ("Saturation"));
    tab->press (backspaceKey);
    EXPECT_EQ (tab->shown().size(), 3);
    tab->type (" ");
    EXPECT_EQ (tab->editor().completionPopup, nullptr);
    EXPECT_EQ (tab->row (4), "Samples Sa ");

    // Escape closes the list and leaves the text as it was typed.
    tab->type ("Satu");
    ASSERT_NE (tab->editor().completionPopup, nullptr);
    EXPECT_TRUE (tab->press (escapeKey));
    EXPECT_EQ (tab->editor().completionPopup, nullptr);
    EXPECT_EQ (tab->row (4), "Samples Sa Satu");
    EXPECT_EQ (tab->text(), juce::String (page) + "Samples Sa Satu");

    // Tab accepts as Return does, and Ctrl+Z takes the completion back.
    tab->press (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::ctrlModifier, 0));
    ASSERT_EQ (tab->shown(), juce::StringArray ("Saturation"));
    EXPECT_TRUE (tab->press (tabKey));
    EXPECT_EQ (tab->row (4), "Samples Sa Saturation");

    tab->press (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (tab->row (4), "Samples Sa Satu");
}

TEST_F (CodeEditorCompletion, ACallIsInsertedWithItsArgumentsAsAPlaceholder)
{
    tab->caretAt ({ 4, 0 });
    tab->type ("addN");
    ASSERT_EQ (tab->shown(), juce::StringArray ("addNoteOn()"));
    tab->press (returnKey);

    // The caret waits between the brackets; what is typed goes there.
    EXPECT_EQ (tab->row (4), "addNoteOn()");
    ASSERT_NE (tab->editor().currentParameter, nullptr);
    EXPECT_EQ (tab->doc().getSelection (0), TextSpan ({ 4, 10 }, { 4, 10 }));
    tab->type ("2, 60");
    EXPECT_EQ (tab->row (4), "addNoteOn(2, 60)");

    // Tab leaves the placeholder for the end of the completion.
    tab->press (tabKey);
    EXPECT_EQ (tab->editor().currentParameter, nullptr);
    EXPECT_EQ (tab->doc().getSelection (0), TextSpan ({ 4, 16 }, { 4, 16 }));
    tab->type (";");
    EXPECT_EQ (tab->row (4), "addNoteOn(2, 60);");
}

TEST_F (CodeEditorCompletion, TheListLiesBelowTheWordAndShowsWhatWasTyped)
{
    tab->caretAt ({ 4, 0 });
    tab->type ("Sa");
    auto* popup = tab->editor().completionPopup.get();
    ASSERT_NE (popup, nullptr);
    ASSERT_TRUE (popup->isVisible());
    EXPECT_EQ (popup->getParentComponent(), &tab->editor()) << "without a plug-in window the list lies in the editor";

    const auto word = tab->doc().glyphBoxes (4, { 0, 1 }, 2).getRectangle (0).transformedBy (tab->editor().getViewTransform());
    EXPECT_GE (popup->getY(), (int) word.getBottom());
    EXPECT_EQ (popup->getHeight(), 3 * popup->getRowHeight() + 2);

    // The second entry marked, "Sa" of each entry brighter, under the typed word.
    tab->press (downKey);
    EXPECT_MATCHES_REFERENCE_IMAGES (tab->editor(), "code-editor-completion");
}

TEST (CodeEditorCompletionWords, ThePageOffersItsNamesOnceAndItsCallsWithBrackets)
{
    struct Case { const char* text; juce::StringArray expected; };

    for (const auto& c : { Case { "beta alpha beta Alpha", { "Alpha", "alpha", "beta" } },
                           Case { "x = 1; y2 = x", { "y2" } },                      // single letters complete nothing
                           Case { "Engine.getSampleRate() and 3.5 and end.", { "and", "end", "Engine", "Engine.getSampleRate()", "getSampleRate()" } },
                           Case { "call (a) then call", { "call()", "then" } },
                           Case { "a..b _id 9lives", { "_id" } } })
    {
        juce::StringArray texts;

        for (const auto& item : vesk::Autocomplete::collectWords (c.text))
            texts.add (item.text);

        EXPECT_EQ (texts, c.expected) << c.text << ": " << texts.joinIntoString (", ");
    }

    const auto call = vesk::Autocomplete::collectWords ("f2 (x)").getFirst();
    EXPECT_EQ (call.text, "f2()");
    ASSERT_EQ (call.ranges.size(), 1);
    EXPECT_EQ (call.ranges[0], juce::Range<int> (3, 3)) << "the placeholder lies between the brackets";
}

} // namespace vesk::test
