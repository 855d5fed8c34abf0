// Inputs of a dialog page hand the keyboard back to the dialog when they are done with it: Return
// in a text input, a path typed into a file selector, a file chosen in the file chooser. Each
// runs in a window of its own, as the keyboard focus needs one.

#include "multipage/factory/ui/FileSelector.h"
#include "multipage/factory/ui/TextInput.h"
#include "multipage/ui/DialogPageBase.h"
#include "DialogOnWindow.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"
#include "support/Display.h"

#include <gtest/gtest.h>

#include <memory>

namespace kobu::multipage::test
{

using dialogWindowHelpers::FocusWindow;

TEST (MultipageKeyboardFocus, ReturnInATextInputGivesTheFocusToTheDialog)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    // The window keeps the display's keyboard, or the user goes to another program right after
    // the Return, before the dialog's turn, and comes back later: the dialog has the focus then.
    for (const bool userGoesAway : { false, true })
    {
        SCOPED_TRACE (userGoesAway ? "the user goes to another program and back" : "the window keeps the keyboard");
        FocusWindow w (R"({"Type": "TextInput", "ID": "name", "Text": "Name"})");
        auto& editor = w.find<factory::TextInput> ("name").getEditor();
        ASSERT_TRUE (w.focus (editor));

        editor.insertTextAtCaret ("Cutoff");
        ASSERT_TRUE (w.window.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey)));

        if (userGoesAway)
        {
            ASSERT_TRUE (kobu::test::keepTheDisplaysKeyboardAwayFrom (w.window, true));
            kobu::test::runMessageLoopFor (300);
            EXPECT_FALSE (w.dialog->hasKeyboardFocus (false)) << "the window has no keyboard";
            ASSERT_TRUE (kobu::test::keepTheDisplaysKeyboardAwayFrom (w.window, false));
        }

        EXPECT_TRUE (w.dialogTakesTheFocus());
        EXPECT_EQ (w.state->getGlobalProperty ("name").toString(), "Cutoff");
    }
}

TEST (MultipageKeyboardFocus, ATypedPathGivesTheFocusToTheDialogUnlessTheUserMovedOn)
{
    KOBU_SKIP_WITHOUT_DISPLAY();
    kobu::test::TemporaryFolder folder;
    FocusWindow w (R"({"Type": "FileSelector", "ID": "target", "Directory": true})");
    auto& selector = w.find<factory::FileSelector> ("target").getSelector();

    // The editor gives the focus away (the window lost it): the dialog takes it and the path is stored.
    ASSERT_TRUE (w.focus (selector.pathEditor));
    selector.pathEditor.setText (folder.getFolder().getFullPathName(), false);
    selector.pathEditor.giveAwayKeyboardFocus();
    EXPECT_TRUE (w.dialogTakesTheFocus());
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the typed path to be stored", [&]
                                                  { return w.state->getGlobalProperty ("target").toString() == folder.getFolder().getFullPathName(); }));

    // A click into another input keeps the focus there.
    ASSERT_TRUE (w.focus (selector.pathEditor));
    selector.pathEditor.setText (folder.getChildFile ("Sub").getFullPathName(), false);
    ASSERT_TRUE (w.focus (w.elsewhere));
    kobu::test::dispatchPendingMessages();
    EXPECT_TRUE (w.keeps (w.elsewhere, "the other input to keep the keyboard focus"));
    EXPECT_EQ (selector.currentFile, folder.getChildFile ("Sub")) << "the path was taken all the same";
}

TEST (MultipageKeyboardFocus, AnInputThatHadTheFocusAtAnEarlierLossOfTheKeyboardDoesNotKeepTheDialogFromIt)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    // The editor beside the dialog had the focus when another program took the keyboard for a
    // moment, and got it back. The user then typed a path, and the path editor gave the focus
    // away: the window still remembers the editor from that loss, which is no focus of now.
    kobu::test::TemporaryFolder folder;
    FocusWindow w (R"({"Type": "FileSelector", "ID": "target", "Directory": true})");
    auto& selector = w.find<factory::FileSelector> ("target").getSelector();

    ASSERT_TRUE (w.focus (w.elsewhere));
    ASSERT_TRUE (kobu::test::keepTheDisplaysKeyboardAwayFrom (w.window, true));
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the window to hear of the loss", [&] { return ! w.elsewhere.hasKeyboardFocus (false); }));
    ASSERT_TRUE (kobu::test::keepTheDisplaysKeyboardAwayFrom (w.window, false));
    ASSERT_TRUE (w.keeps (w.elsewhere, "the editor to have the focus back"));

    ASSERT_TRUE (w.focus (selector.pathEditor));
    selector.pathEditor.setText (folder.getFolder().getFullPathName(), false);
    selector.pathEditor.giveAwayKeyboardFocus();

    EXPECT_TRUE (kobu::test::runMessageLoopUntil ("the dialog to take the keyboard focus", [&] { return w.dialog->hasKeyboardFocus (false); }));
    EXPECT_FALSE (w.elsewhere.hasKeyboardFocus (false));
}

TEST (MultipageKeyboardFocus, AHandOverWhileTheUserIsInAnotherProgramLeavesTheKeyboardThere)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    // The user goes to another program while the path editor has the focus (its loss hands the
    // focus over to the dialog), or right after a Return in a text input, before the dialog's
    // turn. The display honours the window's requests for the keyboard here, as one without a
    // window manager that guards the focus does: the dialog's window must not ask. Once the
    // user comes back, the dialog has the focus.
    enum class Input { pathEditor, textInputReturn };

    for (const auto input : { Input::pathEditor, Input::textInputReturn })
    {
        SCOPED_TRACE (input == Input::pathEditor ? "the path editor loses the focus to another program"
                                                 : "another program takes the keyboard right after a Return");
        kobu::test::TemporaryFolder folder;
        FocusWindow w (R"({"Type": "FileSelector", "ID": "target", "Directory": true}, {"Type": "TextInput", "ID": "name", "Text": "Name"})");
        auto& selector = w.find<factory::FileSelector> ("target").getSelector();
        auto& editor = w.find<factory::TextInput> ("name").getEditor();

        const auto keyboardGoesToAnotherProgram = [&w]
        {
            // Away, and the window's requests no longer ignored.
            return kobu::test::keepTheDisplaysKeyboardAwayFrom (w.window, true)
                && kobu::test::keepTheDisplaysKeyboardAwayFrom (w.window, false);
        };

        if (input == Input::pathEditor)
        {
            ASSERT_TRUE (w.focus (selector.pathEditor));
            selector.pathEditor.setText (folder.getFolder().getFullPathName(), false);
            ASSERT_TRUE (keyboardGoesToAnotherProgram());
            ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the typed path to be stored", [&]
                                                          { return w.state->getGlobalProperty ("target").toString() == folder.getFolder().getFullPathName(); }));
        }
        else
        {
            ASSERT_TRUE (w.focus (editor));
            editor.insertTextAtCaret ("Cutoff");
            ASSERT_TRUE (w.window.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey)));
            ASSERT_TRUE (keyboardGoesToAnotherProgram());
        }

        // The dialog's turn.
        kobu::test::dispatchPendingMessages();
        EXPECT_FALSE (w.window.getPeer()->isFocused()) << "the window asked the display for the keyboard";
        EXPECT_FALSE (w.dialog->hasKeyboardFocus (false));

        EXPECT_TRUE (w.dialogTakesTheFocus());
    }
}

TEST (MultipageKeyboardFocus, AChosenFileGivesTheFocusToTheDialog)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    // The window comes back from the chooser to the component that had the focus at its last
    // loss of the keyboard: the dialog all the same when another program took the keyboard for
    // a moment while the editor beside it had the focus, before the browse.
    for (const bool keyboardWentAwayBefore : { false, true })
    {
        SCOPED_TRACE (keyboardWentAwayBefore ? "another program took the keyboard before the browse" : "the window kept the keyboard");
        kobu::test::TemporaryFolder folder;
        const auto chosen = folder.getChildFile ("new-preset.json");
        FocusWindow w (R"({"Type": "FileSelector", "ID": "file", "SaveFile": true, "Wildcard": "*.json"})");
        auto& selector = w.find<factory::FileSelector> ("file").getSelector();

        ASSERT_TRUE (w.focus (w.elsewhere));

        if (keyboardWentAwayBefore)
        {
            ASSERT_TRUE (kobu::test::keepTheDisplaysKeyboardAwayFrom (w.window, true));
            kobu::test::runMessageLoopFor (300);

            // JUCE hears of a loss only when it heard of the gain before: a window of another
            // test that took the keyboard just after the editor's request leaves it unheard.
            // The window is told then, as it would have heard.
            if (w.elsewhere.hasKeyboardFocus (false))
                w.window.getPeer()->handleFocusLoss();

            ASSERT_FALSE (w.elsewhere.hasKeyboardFocus (false));
            ASSERT_TRUE (kobu::test::keepTheDisplaysKeyboardAwayFrom (w.window, false));
            ASSERT_TRUE (w.keeps (w.elsewhere, "the editor to have the focus back"));
        }

        selector.browse();
        kobu::test::dispatchPendingMessages();

        auto* browser = dialogWindowHelpers::findChooserBrowser();

        if (browser == nullptr)
            GTEST_SKIP() << "this machine's file chooser is a program of its own";

        browser->setFileName (chosen.getFullPathName());
        ASSERT_TRUE (browser->currentFileIsValid());

        if (auto* box = dialogWindowHelpers::findModal<juce::FileChooserDialogBox>())
            box->exitModalState (1);

        EXPECT_TRUE (w.dialogTakesTheFocus());
        EXPECT_TRUE (kobu::test::runMessageLoopUntil ("the chosen file to be stored", [&]
                                                      { return w.state->getGlobalProperty ("file").toString() == chosen.getFullPathName(); }));
    }
}

} // namespace kobu::multipage::test
