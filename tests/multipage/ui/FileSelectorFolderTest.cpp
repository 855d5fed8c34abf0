// A folder selector that saves asks before it takes a folder that is not empty: OK takes the
// folder, Cancel opens the chooser again. The framework's own chooser and message box run on
// a window of their own.

#include "multipage/factory/ui/FileSelector.h"
#include "DialogOnWindow.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace kobu::multipage::test
{

namespace fileSelectorFolderTests
{
    /** Picks the folder in the chooser that is open, as a click on its button would. */
    ::testing::AssertionResult chooseInOpenChooser (const juce::File& folder)
    {
        if (! kobu::test::runMessageLoopUntil ("the chooser to open", [] { return dialogWindowHelpers::findChooserBrowser() != nullptr; }))
            return ::testing::AssertionFailure() << "no chooser";

        auto* browser = dialogWindowHelpers::findChooserBrowser();
        browser->setRoot (folder);

        if (browser->getSelectedFile (0) != folder)
            return ::testing::AssertionFailure() << "the chooser shows " << browser->getSelectedFile (0).getFullPathName();

        dialogWindowHelpers::findModal<juce::FileChooserDialogBox>()->exitModalState (1);
        return ::testing::AssertionSuccess();
    }

    /** Clicks the button of that text in the message box that is open. */
    ::testing::AssertionResult answer (const juce::String& buttonText, juce::String& title)
    {
        if (! kobu::test::runMessageLoopUntil ("the question", [] { return dialogWindowHelpers::findModal<juce::AlertWindow>() != nullptr; }))
            return ::testing::AssertionFailure() << "no message box";

        auto* box = dialogWindowHelpers::findModal<juce::AlertWindow>();
        title = box->getName();

        for (auto* child : box->getChildren())
        {
            if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == buttonText)
            {
                b->triggerClick();
                return ::testing::AssertionSuccess();
            }
        }

        return ::testing::AssertionFailure() << "no button " << buttonText;
    }
}

TEST (MultipageFileSelector, AFolderThatIsNotEmptyIsTakenOnOKAndChosenAgainOnCancel)
{
    using namespace fileSelectorFolderTests;

    kobu::test::TemporaryFolder folder;
    const auto used = folder.getChildFile ("used");
    const auto empty = folder.getChildFile ("empty");
    ASSERT_TRUE (used.createDirectory());
    ASSERT_TRUE (empty.createDirectory());
    ASSERT_TRUE (used.getChildFile (".hidden").replaceWithText ("a hidden file counts"));

    struct Case
    {
        const char* answer;
        bool taken;
    };

    for (const auto& c : { Case { "OK", true }, Case { "Cancel", false } })
    {
        SCOPED_TRACE (c.answer);
        dialogWindowHelpers::FocusWindow w (R"({"Type": "FileSelector", "ID": "target", "Directory": true, "SaveFile": true})");
        auto& selector = w.find<factory::FileSelector> ("target").getSelector();

        selector.browse();
        kobu::test::dispatchPendingMessages();

        if (dialogWindowHelpers::findChooserBrowser() == nullptr)
            GTEST_SKIP() << "this machine's file chooser is a program of its own";

        ASSERT_TRUE (chooseInOpenChooser (used));

        juce::String title;
        ASSERT_TRUE (answer (c.answer, title));
        EXPECT_EQ (title, "Use existing directory");

        if (c.taken)
        {
            EXPECT_TRUE (kobu::test::runMessageLoopUntil ("the folder to be stored", [&]
                                                          { return w.state->getGlobalProperty ("target").toString() == used.getFullPathName(); }));
            EXPECT_EQ (dialogWindowHelpers::findChooserBrowser(), nullptr);
            continue;
        }

        // Cancel: the chooser again, and nothing stored. An empty folder is taken without a question.
        kobu::test::dispatchPendingMessages();
        EXPECT_TRUE (w.state->getGlobalProperty ("target").isVoid()) << w.state->getGlobalProperty ("target").toString();
        ASSERT_TRUE (chooseInOpenChooser (empty));
        EXPECT_TRUE (kobu::test::runMessageLoopUntil ("the empty folder to be stored", [&]
                                                      { return w.state->getGlobalProperty ("target").toString() == empty.getFullPathName(); }));
        EXPECT_EQ (dialogWindowHelpers::findModal<juce::AlertWindow>(), nullptr);
    }
}

} // namespace kobu::multipage::test
