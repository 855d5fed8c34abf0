// The expansion edit bar: its selector over the loaded expansions and the creation of a new
// expansion folder.

#include "frontend/controller/MainController.h"
#include "resources/expansions/Expansion.h"
#include "resources/expansions/ExpansionHandler.h"
#include "support/MessageLoop.h"
#include "ui/laf/GlobalLookAndFeelProvider.h"
#include "ui/panels/ExpansionEditBar.h"
#include "ui/tiles/FloatingTile.h"
#include "update/PresetHandler.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace expansionBarTest
{
    /** Records the message boxes and answers the folder chooser with a given folder. */
    struct ExpansionBarDialogs : public PresetHandler::DialogHandler
    {
        // Registration follows this object's lifetime: the destructor takes the handler out again,
        // so PresetHandler is not left with a pointer to a finished test's member.
        ExpansionBarDialogs()                           { PresetHandler::addDialogHandler (this); }
        ~ExpansionBarDialogs() override                 { PresetHandler::removeDialogHandler (this); }

        void showMessage (const juce::String& title, const juce::String& text, int iconType) override
        {
            // Title, text and icon type are joined with "|", so one string comparison checks a
            // whole message box, its icon included.
            messages.add (title + "|" + text + "|" + juce::String (iconType));
        }

        void askYesNo (const juce::String&, const juce::String&, int, PresetHandler::Answer onAnswer) override { onAnswer (true); }
        // Answers at once: the callback runs before this method returns, so no message loop is
        // needed between opening the chooser and getting its result. Set folderToChoose before the
        // click that leads here; until then it is an empty juce::File.
        void chooseDirectory (const juce::String& title, const juce::File& initialFolder, PresetHandler::ChosenFolder onChosen) override
        {
            chooserTitles.add (title);
            chooserFolders.add (initialFolder);
            onChosen (folderToChoose);
        }

        juce::StringArray messages, chooserTitles;
        juce::Array<juce::File> chooserFolders;
        juce::File folderToChoose;
    };
} // namespace expansionBarTest

class ExpansionEditBarTest : public ::testing::Test
{
protected:
    MainController mc;
    // Declared after the controller and therefore destroyed before it, so the dialogs are
    // unregistered while the controller still exists.
    expansionBarTest::ExpansionBarDialogs dialogs;
};

TEST_F (ExpansionEditBarTest, WithoutExpansionsTheSelectorHoldsOnlyNoExpansion)
{
    ExpansionEditBar bar (nullptr);
    EXPECT_EQ (bar.getFixedHeight(), 28);

    // The Spacer tile serves as a parent that brings the controller along. The first bar has
    // neither, and both have to offer the same single entry.
    FloatingTile tile (&mc, nullptr, juce::JSON::parse (R"({"Type": "Spacer"})"));
    ExpansionEditBar barInTile (&tile);

    for (auto* b : { &bar, &barInTile })
    {
        auto& selector = b->getSelector();
        ASSERT_EQ (selector.getNumItems(), 1);
        EXPECT_EQ (selector.getItemText (0), "No expansion");
        EXPECT_EQ (selector.getItemId (0), ExpansionEditBar::noExpansionId);
    }

    // Shown as the current expansion without a change being sent.
    barInTile.expansionPackLoaded (nullptr);
    EXPECT_EQ (barInTile.getSelector().getText(), "No expansion");

    // The selector draws with the instance's global look-and-feel.
    EXPECT_EQ (&barInTile.getSelector().getLookAndFeel(), &GlobalLookAndFeelProvider::getFor (&mc));
}

TEST_F (ExpansionEditBarTest, ANewExpansionMustBeAChildOfTheExpansionFolder)
{
    mc.getExpansionHandler()->setExpansionType<Expansion>();
    FloatingTile tile (&mc, nullptr, juce::JSON::parse (R"({"Type": "Spacer"})"));
    ExpansionEditBar bar (&tile);
    bar.setSize (400, 28);

    const auto expansions = mc.getExpansionHandler()->getExpansionFolder();
    // Two levels down: inside the expansion folder, yet a grandchild and not a direct child, which
    // is the case to be refused. createDirectory makes the missing "Group" as well.
    const auto tooDeep = expansions.getChildFile ("Group/Deep");
    ASSERT_TRUE (tooDeep.createDirectory().wasOk());
    dialogs.folderToChoose = tooDeep;

    bar.getButton ("New")->triggerClick();
    // triggerClick only posts the click, so the button's handler runs while the messages are
    // dispatched.
    dispatchPendingMessages();

    EXPECT_EQ (dialogs.chooserTitles, juce::StringArray ("Create new Expansion"));

    // The chooser opens in the expansion folder.
    ASSERT_EQ (dialogs.chooserFolders.size(), 1);
    EXPECT_EQ (dialogs.chooserFolders[0], expansions);
    EXPECT_EQ (dialogs.messages, juce::StringArray ("Invalid location|An expansion must be a child folder of the expansion folder|3"));
    EXPECT_FALSE (tooDeep.getChildFile ("expansion_info.xml").exists());

    // A direct child gets its empty info file.
    dialogs.messages.clear();
    // Calls the creation step directly, without the chooser. "Fresh" does not exist yet, so the
    // folder has to be made along with its info file.
    bar.createExpansionInFolder (expansions.getChildFile ("Fresh"));
    EXPECT_TRUE (dialogs.messages.isEmpty());
    EXPECT_TRUE (expansions.getChildFile ("Fresh/expansion_info.xml").existsAsFile());

    // The handler takes it in, and the selector lists it after the list-changed news.
    dispatchPendingMessages();
    EXPECT_EQ (mc.getExpansionHandler()->getNumExpansions(), 1);
    // Two items: "No expansion" and the new one. "Group" has no info file and adds none.
    EXPECT_EQ (bar.getSelector().getNumItems(), 2);
}

TEST_F (ExpansionEditBarTest, TheRowReadsNewSelectorRebuildEdit)
{
    ExpansionEditBar bar (nullptr);
    bar.setSize (300, 28);

    // In a 300 x 28 bar a margin of 3 leaves x 3 to 297 and a height of 22. "Edit" takes the last
    // 28 pixels (297 - 28 = 269) and "Rebuild" the 28 before it (241).
    EXPECT_EQ (bar.getButton ("New")->getBounds(), juce::Rectangle<int> (3, 3, 28, 22));
    EXPECT_EQ (bar.getButton ("Edit")->getBounds(), juce::Rectangle<int> (269, 3, 28, 22));
    EXPECT_EQ (bar.getButton ("Rebuild")->getBounds(), juce::Rectangle<int> (241, 3, 28, 22));
    // Works out to (45, 2, 182, 24). The selector keeps 15 pixels from its neighbours, giving x 46
    // to 226, and is then one pixel larger on each side: y 2 instead of 3, height 24 instead of
    // 22.
    EXPECT_EQ (bar.getSelector().getBounds(), juce::Rectangle<int> (3 + 28 + 15 - 1, 2, 241 - 15 - 46 + 2, 24));
}

} // namespace kobu::test
