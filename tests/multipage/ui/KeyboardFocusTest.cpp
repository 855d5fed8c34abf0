// Inputs of a dialog page hand the keyboard back to the dialog when they are done with it: Return
// in a text input, a path typed into a file selector, a file chosen in the file chooser. Each
// runs in a window of its own, as the keyboard focus needs one.

#include "multipage/factory/ui/FileSelector.h"
#include "multipage/factory/ui/TextInput.h"
#include "multipage/ui/Dialog.h"
#include "multipage/ui/DialogPageBase.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace kobu::multipage::test
{

namespace keyboardFocusTests
{
    /** A dialog on a window of its own, beside an editor that stands for the rest of the
        program.
    */
    struct FocusWindow
    {
        explicit FocusWindow (const juce::String& children)
            : description (juce::JSON::parse (R"({"Children": [{"Type": "List", "Children": [)" + children + R"(]}, {"Type": "List"}]})")),
              state (new State (description)),
              dialog (std::make_unique<Dialog> (description, *state))
        {
            window.setSize (900, 700);
            window.addAndMakeVisible (*dialog);
            dialog->setBounds (0, 0, 900, 600);
            window.addAndMakeVisible (elsewhere);
            elsewhere.setBounds (0, 600, 900, 100);
            dialog->refreshCurrentPage();
            window.addToDesktop (0);
            window.setVisible (true);
        }

        ~FocusWindow()
        {
            window.removeFromDesktop();
            dialog.reset();
            state->shutDown();
        }

        /** Gives the component the keyboard focus, as a click would. */
        ::testing::AssertionResult focus (juce::Component& c)
        {
            return kobu::test::runMessageLoopUntil ("the component to have the keyboard focus", [&c]
            {
                if (! c.hasKeyboardFocus (false))
                    c.grabKeyboardFocus();

                return c.hasKeyboardFocus (false);
            });
        }

        /** Waits until the component holds the focus. Tests in other processes may show windows
            on the same display and take its focus for a moment: the window takes it back, and
            with it the component that had the focus inside it.
        */
        ::testing::AssertionResult keeps (juce::Component& c, const std::string& what)
        {
            return kobu::test::runMessageLoopUntil (what, [this, &c]
            {
                if (auto* peer = window.getPeer(); peer != nullptr && ! peer->isFocused())
                    peer->grabFocus();

                return c.hasKeyboardFocus (false);
            });
        }

        ::testing::AssertionResult dialogTakesTheFocus()   { return keeps (*dialog, "the dialog to take the keyboard focus"); }

        template <typename T>
        T& find (const juce::String& id)     { return dynamic_cast<T&> (*dialog->findPageBaseForID (id)); }

        juce::Component window;
        juce::TextEditor elsewhere;
        juce::var description;
        State::Ptr state;
        std::unique_ptr<Dialog> dialog;
    };

    /** The window of the framework's own file chooser, when the chooser opened one. */
    juce::FileBrowserComponent* findChooserBrowser()
    {
        for (int i = 0; i < juce::ModalComponentManager::getInstance()->getNumModalComponents(); ++i)
        {
            auto* box = dynamic_cast<juce::FileChooserDialogBox*> (juce::ModalComponentManager::getInstance()->getModalComponent (i));

            if (box == nullptr)
                continue;

            std::function<juce::FileBrowserComponent* (juce::Component&)> search = [&] (juce::Component& c) -> juce::FileBrowserComponent*
            {
                if (auto* b = dynamic_cast<juce::FileBrowserComponent*> (&c))
                    return b;

                for (auto* child : c.getChildren())
                    if (auto* b = search (*child))
                        return b;

                return nullptr;
            };

            return search (*box);
        }

        return nullptr;
    }
}

using keyboardFocusTests::FocusWindow;

TEST (MultipageKeyboardFocus, ReturnInATextInputGivesTheFocusToTheDialog)
{
    FocusWindow w (R"({"Type": "TextInput", "ID": "name", "Text": "Name"})");
    auto& editor = w.find<factory::TextInput> ("name").getEditor();
    ASSERT_TRUE (w.focus (editor));

    editor.insertTextAtCaret ("Cutoff");
    ASSERT_TRUE (w.window.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (w.dialogTakesTheFocus());
    EXPECT_EQ (w.state->getGlobalProperty ("name").toString(), "Cutoff");
}

TEST (MultipageKeyboardFocus, ATypedPathGivesTheFocusToTheDialogUnlessTheUserMovedOn)
{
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

TEST (MultipageKeyboardFocus, AChosenFileGivesTheFocusToTheDialog)
{
    kobu::test::TemporaryFolder folder;
    const auto chosen = folder.getChildFile ("new-preset.json");
    FocusWindow w (R"({"Type": "FileSelector", "ID": "file", "SaveFile": true, "Wildcard": "*.json"})");
    auto& selector = w.find<factory::FileSelector> ("file").getSelector();

    ASSERT_TRUE (w.focus (w.elsewhere));
    selector.browse();
    kobu::test::dispatchPendingMessages();

    auto* browser = keyboardFocusTests::findChooserBrowser();

    if (browser == nullptr)
        GTEST_SKIP() << "this machine's file chooser is a program of its own";

    browser->setFileName (chosen.getFullPathName());
    ASSERT_TRUE (browser->currentFileIsValid());

    for (int i = 0; i < juce::ModalComponentManager::getInstance()->getNumModalComponents(); ++i)
        if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (juce::ModalComponentManager::getInstance()->getModalComponent (i)))
            box->exitModalState (1);

    EXPECT_TRUE (w.dialogTakesTheFocus());
    EXPECT_TRUE (kobu::test::runMessageLoopUntil ("the chosen file to be stored", [&]
                                                  { return w.state->getGlobalProperty ("file").toString() == chosen.getFullPathName(); }));
}

} // namespace kobu::multipage::test
