// The name entry: titles and explanations, the proposal selected, and the answers of its
// buttons and keys; the node editors' text question goes through it.

#include "ui/widgets/ModalBaseWindow.h"
#include "ui/widgets/NameEntryWindow.h"
#include "nodegraph/ui/TextQuestion.h"

#include "support/Display.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <optional>

namespace kobu::test
{

namespace nameEntryHelpers
{
    // A window that is its own modal parent, so that entries open as its children and the backdrop
    // belongs to it.
    struct EntryWindow : public juce::Component,
                    public ModalBaseWindow
    {
        EntryWindow()                                        { setSize (800, 600); }
        // Closed here and not left to the base destructors: by then the getModalParent() override
        // and the component it returns would no longer be available.
        ~EntryWindow() override                              { closeModalComponent(); }
        juce::Component* getModalParent() override      { return this; }

        // Null both when nothing is shown and when the modal component is of another type, so the
        // tests check it before use.
        NameEntryWindow* entry() const                  { return dynamic_cast<NameEntryWindow*> (getModalComponent()); }
    };
}

using namespace nameEntryHelpers;

TEST (NameEntry, TitlesAndExplanations)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    EntryWindow window;
    // With an empty explanation the title reads "Enter name for Tab" and a standard message is
    // built around the word. The same word is also the proposal in the editor.
    NameEntryWindow::askForName ("Tab", {}, &window, [] (juce::String) {});
    auto* entry = window.entry();
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->getName(), "Enter name for Tab");
    EXPECT_EQ (entry->getMessageComponent().getMessage(), "Enter the unique Name for the Tab.\nCamelCase is recommended.");
    EXPECT_EQ (entry->getMessageComponent().getIconType(), 2);
    ASSERT_NE (entry->getNameEditor(), nullptr);
    EXPECT_EQ (entry->getNameEditor()->getText(), "Tab");
    EXPECT_NE (window.getBackdrop(), nullptr);

    // The first entry is still open and gives way to this one, so the pointer has to be fetched
    // again. An explanation of its own is shown unchanged, and the title becomes the shorter
    // "Enter Range preset".
    NameEntryWindow::askForName ("Range preset", "Name the range so that you find it again.", &window, [] (juce::String) {});
    entry = window.entry();
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->getName(), "Enter Range preset");
    EXPECT_EQ (entry->getMessageComponent().getMessage(), "Name the range so that you find it again.");
}

TEST (NameEntry, TheProposalIsSelectedSoThatTypingReplacesIt)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    EntryWindow window;
    NameEntryWindow::askForName ("LocalVariable", {}, &window, [] (juce::String) {});
    ASSERT_NE (window.entry(), nullptr);
    auto* editor = window.entry()->getNameEditor();
    ASSERT_NE (editor, nullptr);

    // Called directly, so the check does not depend on the test window getting real keyboard
    // focus.
    editor->focusGained (juce::Component::focusChangedByTabKey);
    EXPECT_EQ (editor->getHighlightedText(), "LocalVariable");
}

TEST (NameEntry, Answers)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    enum class Action { ok, returnKey, cancel, escapeKey, windowCloses };

    struct Case
    {
        Action action;
        // An empty expected string means cancelled: the callback gets only a string, so an empty
        // name and a cancel look alike to the caller.
        juce::String typed, expected;
    };

    const Case cases[] = {
        { Action::ok, "  Pad Layer ", "  Pad Layer " },   // as typed, not trimmed
        { Action::returnKey, "Lead", "Lead" },
        { Action::ok, "", "" },                             // an empty field answers as Cancel does
        { Action::cancel, "Lead", "" },
        { Action::escapeKey, "Lead", "" },
        { Action::windowCloses, "Lead", "" },
    };

    for (const auto& c : cases)
    {
        EntryWindow window;
        // The optional tells a callback that never ran from one that ran with an empty string.
        std::optional<juce::String> answer;
        int answers = 0;

        NameEntryWindow::askForName ("Layer", {}, &window, [&] (juce::String name) { answer = name; ++answers; });
        auto* entry = window.entry();
        ASSERT_NE (entry, nullptr);
        ASSERT_NE (entry->getNameEditor(), nullptr);
        // Replaces the proposal "Layer", so a cancelled case that returned either the proposal or
        // the typed text would fail.
        entry->getNameEditor()->setText (c.typed);

        juce::TextButton* ok = nullptr;
        juce::TextButton* cancel = nullptr;

        // The buttons are found among the children by name; a text button not named "OK" is taken
        // for the cancel button.
        for (auto* child : entry->getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child))
                (b->getName() == "OK" ? ok : cancel) = b;

        ASSERT_NE (ok, nullptr);
        ASSERT_NE (cancel, nullptr);

        switch (c.action)
        {
            // triggerClick() only posts the click, so the messages have to be dispatched before
            // the answer can be checked. The key presses and the closing below act within the
            // call.
            case Action::ok:            ok->triggerClick(); dispatchPendingMessages(); break;
            case Action::cancel:        cancel->triggerClick(); dispatchPendingMessages(); break;
            case Action::returnKey:     entry->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); break;
            case Action::escapeKey:     entry->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); break;
            case Action::windowCloses:  window.closeModalComponent(); break;
        }

        ASSERT_TRUE (answer.has_value()) << (int) c.action;
        EXPECT_EQ (*answer, c.expected) << (int) c.action;
        // Answering also closes the entry, and that closing must not answer a second time with an
        // empty string.
        EXPECT_EQ (answers, 1);
        EXPECT_EQ (window.getModalComponent(), nullptr);
    }
}

TEST (NameEntry, TheNodeEditorsTextQuestionGoesThroughIt)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    EntryWindow window;
    juce::Component editor;
    // The question is handed this child and not the window, yet the entry has to appear in the
    // window around it.
    window.addAndMakeVisible (editor);

    bool answered = false;
    juce::String text;
    vantra::TextQuestion::ask ("Slot", "Enter the name of the new slot", "slot1", [&] (bool a, juce::String t)
    {
        answered = a;
        text = t;
    }, &editor);

    auto* entry = window.entry();
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->getName(), "Enter Slot");
    ASSERT_NE (entry->getNameEditor(), nullptr);
    EXPECT_EQ (entry->getNameEditor()->getText(), "slot1");

    // Answers without a button. The proposal was not edited, so "slot1" comes back as the text.
    entry->answer (true);
    EXPECT_TRUE (answered);
    EXPECT_EQ (text, "slot1");

    // Confirmed empty: not answered.
    vantra::TextQuestion::ask ("Slot", "Enter the name of the new slot", {}, [&] (bool a, juce::String) { answered = a; }, &editor);
    entry = window.entry();
    ASSERT_NE (entry, nullptr);
    ASSERT_NE (entry->getNameEditor(), nullptr);
    entry->getNameEditor()->setText ({});
    entry->answer (true);
    // The flag is still true from the first question, so false here shows that the callback ran
    // again and reported no answer.
    EXPECT_FALSE (answered);
}

} // namespace kobu::test
