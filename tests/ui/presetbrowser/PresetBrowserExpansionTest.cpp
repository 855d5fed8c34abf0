// The preset browser over expansions: the expansion column, which expansion's presets the
// browser shows from the start and after a change, the rules of full-instrument products, and
// a user preset folder that cannot be made.

#include "PresetBrowserTestHelpers.h"

#include "../../resources/PoolTestHelpers.h"

#include "resources/expansions/Expansion.h"
#include "resources/expansions/ExpansionHandler.h"
#include "resources/expansions/FullInstrumentExpansion.h"

namespace kobu::test
{

class PresetBrowserExpansionTest : public PresetBrowserTest
{
protected:
    void SetUp() override
    {
        PresetBrowserTest::SetUp();

        // The expansion folder is in the test program's home: folders that other tests of the
        // program left there would be scanned too.
        for (const auto& f : handler().getExpansionFolder().findChildFiles (juce::File::findDirectories, false))
            f.deleteRecursively();
    }

    void TearDown() override
    {
        browser.reset();

        for (auto& f : expansionFolders)
            f.deleteRecursively();

        PresetBrowserTest::TearDown();
    }

    ExpansionHandler& handler()     { return *mc.getExpansionHandler(); }

    /** An expansion folder named after the expansion, with one preset in "Bank/Cat". */
    juce::File addExpansion (const juce::String& name)
    {
        auto folder = handler().getExpansionFolder().getChildFile (name);
        folder.createDirectory();
        folder.getChildFile ("expansion_info.xml").replaceWithText ("<ExpansionInfo Name=\"" + name + "\"/>");
        expansionFolders.add (folder);
        return folder;
    }

    void scan()
    {
        handler().setExpansionType<Expansion>();
        handler().scanForNewExpansions();
    }

    /** A preset of the expansion, written by the handler. */
    void writeExpansionPreset (Expansion& e, const juce::String& relativePath)
    {
        const auto f = e.getSubDirectory (FileHandlerBase::UserPresets).getChildFile (relativePath);
        ASSERT_TRUE (f.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (UserPresetHelpers::writeUserPreset (root.get(), f, false).wasOk());
    }

    juce::Array<juce::File> expansionFolders;
};

TEST_F (PresetBrowserExpansionTest, TheExpansionColumnSwitchesTheRootAndASecondClickClearsIt)
{
    writePreset ("Own/Cat/Mine.preset");
    addExpansion ("Alpha");
    addExpansion ("Beta");
    scan();
    ASSERT_EQ (handler().getNumExpansions(), 2);
    writeExpansionPreset (*handler().getExpansion (0), "Drums/Kicks/Big.preset");

    auto& b = makeBrowser();
    PresetBrowser::Options o;
    o.showExpansionsAsColumn = true;
    b.setOptions (o);

    auto* expansions = b.getColumn (-1);
    ASSERT_NE (expansions, nullptr);
    expansions->getListBox().updateContent();
    ASSERT_EQ (expansions->getListBox().getModel()->getNumRows(), 2);
    EXPECT_EQ (namesIn (*b.getColumn (0)), std::vector<std::string> ({ "Own" }));

    clickRow (*expansions, 0);
    EXPECT_EQ (b.getRootFile(), handler().getExpansion (0)->getSubDirectory (FileHandlerBase::UserPresets));
    EXPECT_EQ (namesIn (*b.getColumn (0)), std::vector<std::string> ({ "Drums" }));

    // The same row again: back to the product's own presets.
    clickRow (*expansions, 0);
    EXPECT_EQ (b.getRootFile(), presetRoot);
    EXPECT_EQ (namesIn (*b.getColumn (0)), std::vector<std::string> ({ "Own" }));
}

TEST_F (PresetBrowserExpansionTest, TheCurrentExpansionIsTheRootFromTheStartAndClearingItLeavesNoRootInAFullProduct)
{
    writePreset ("Own/Cat/Mine.preset");
    addExpansion ("Alpha");

    struct Case
    {
        const char* expansionType;
        bool tagsReadFromTheExpansion;
        bool clearedRootIsEmpty;
    };

    for (const auto& tc : { Case { "Custom", false, false }, Case { "Full", true, true } })
    {
        SCOPED_TRACE (tc.expansionType);
        FullInstrumentExpansion::ScopedExpansionType type (tc.expansionType);
        scan();
        auto* alpha = handler().getExpansion (0);
        ASSERT_NE (alpha, nullptr);
        writeExpansionPreset (*alpha, "Drums/Kicks/Big.preset");
        const auto alphaPresets = alpha->getSubDirectory (FileHandlerBase::UserPresets);
        handler().setCurrentExpansion (alpha, juce::dontSendNotification);

        // A browser opened while an expansion is current shows that expansion's presets; only
        // a full-instrument product reads its tags there too.
        auto& b = makeBrowser();
        EXPECT_EQ (b.getRootFile(), alphaPresets);
        EXPECT_EQ (namesIn (*b.getColumn (0)), std::vector<std::string> ({ "Drums" }));
        EXPECT_EQ (mc.getUserPresetHandler().getTagCache().getRootFolder(), tc.tagsReadFromTheExpansion ? alphaPresets : presetRoot);

        // Loading one of them keeps the expansion current.
        clickEntry (0, "Drums");
        clickEntry (1, "Kicks");
        clickEntry (2, "Big");
        EXPECT_EQ (handler().getCurrentExpansion(), alpha);

        b.expansionPackLoaded (alpha);
        EXPECT_EQ (b.getRootFile(), alphaPresets);

        b.expansionPackLoaded (nullptr);
        EXPECT_EQ (b.getRootFile(), tc.clearedRootIsEmpty ? juce::File() : presetRoot);
        EXPECT_EQ (namesIn (*b.getColumn (0)).empty(), tc.clearedRootIsEmpty);

        browser.reset();
        handler().setCurrentExpansion (nullptr, juce::dontSendNotification);
    }
}

TEST_F (PresetBrowserExpansionTest, AUserPresetFolderThatCannotBeMadeIsReportedOnTheOverlay)
{
    // A plain file where the folder should be.
    ASSERT_TRUE (presetRoot.deleteRecursively());
    ASSERT_TRUE (presetRoot.replaceWithText ("not a folder"));
    auto controllerPtr = std::make_unique<PoolTestController>();
    auto& controller = *controllerPtr;

    {
        PresetBrowser b (&controller);
        EXPECT_EQ (b.getRootFile(), juce::File());
        EXPECT_EQ (controller.getCurrentOverlayState(), (int) OverlayMessageBroadcaster::CriticalCustomErrorMessage);
        EXPECT_TRUE (controller.getCurrentOverlayMessage().contains (presetRoot.getFullPathName()))
            << controller.getCurrentOverlayMessage();
        EXPECT_EQ (namesIn (*b.getColumn (2)), std::vector<std::string>());
    }

    controllerPtr.reset();
    EXPECT_EQ (presetRoot.loadFileAsString(), "not a folder") << "the file is left as it is";
    ASSERT_TRUE (presetRoot.deleteFile());
}

} // namespace kobu::test
