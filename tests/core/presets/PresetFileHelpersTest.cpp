// The preset-file services shared by the user preset handler and the preset browser: the
// listing filter, the favourites keys and database, and the replacement that never loses a
// file.

#include "core/presets/PresetFileHelpers.h"
#include "frontend/controller/MainController.h"
#include "resources/expansions/ExpansionHandler.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace
{
    juce::File writeHelperPreset (const juce::File& f, const juce::String& attributes = {})
    {
        f.getParentDirectory().createDirectory();
        EXPECT_TRUE (f.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Preset " + attributes + "/>\n"));
        return f;
    }
} // namespace

class PresetFileHelpersTest : public ::testing::Test
{
protected:
    TemporaryFolder temporary;
    juce::File root { createUniqueFolder (temporary.getFolder(), "root") };
};

TEST_F (PresetFileHelpersTest, FavouriteKeysAreTheRelativePathAsAnIdentifier)
{
    struct Case { const char* path; const char* key; };

    for (auto c : { Case { "Bank A/Cat+1/Big & Fat.preset", "BankA_Cat1_BigFat" },
                    Case { "Bank/Pads/Warm.preset", "Bank_Pads_Warm" },
                    Case { "Bank/It's/Mine!.preset", "Bank_It_s_Mine" },
                    Case { "Bank/Pads/Caf\xc3\xa9.preset", "" },
                    Case { "Bank/Pads/Notes.txt", "" } })
    {
        SCOPED_TRACE (c.path);
        const auto f = root.getChildFile (juce::String::fromUTF8 (c.path));
        EXPECT_EQ (PresetFileHelpers::getDatabaseId (f).toString(), juce::String (c.key));
    }
}

TEST_F (PresetFileHelpersTest, TheListingKeepsFoldersAndVisiblePresetsOnly)
{
    juce::Array<juce::File> files { writeHelperPreset (root.getChildFile ("Keep.preset")),
                                    writeHelperPreset (root.getChildFile (".hidden.preset")),
                                    writeHelperPreset (root.getChildFile ("notes.txt")),
                                    root.getChildFile (".Bank"), root.getChildFile ("Bank") };
    root.getChildFile (".Bank").createDirectory();
    root.getChildFile ("Bank").createDirectory();

    PresetFileHelpers::removeUnavailablePresetFiles (nullptr, files);

    EXPECT_EQ (files, (juce::Array<juce::File> { root.getChildFile ("Keep.preset"), root.getChildFile (".Bank"),
                                                 root.getChildFile ("Bank") }));
}

TEST_F (PresetFileHelpersTest, RequiredExpansionsCountOnlyWhileExpansionsAreEnabled)
{
    const auto needs = writeHelperPreset (root.getChildFile ("Needs.preset"), "RequiredExpansions=\"One;Two\"");
    const auto plain = writeHelperPreset (root.getChildFile ("Plain.preset"));

    MainController mc;
    juce::Array<juce::File> files { needs, plain };
    PresetFileHelpers::removeUnavailablePresetFiles (&mc, files);
    EXPECT_EQ (files, juce::Array<juce::File> { plain }) << "neither expansion is loaded";

    mc.getExpansionHandler()->setExpansionType<ExpansionHandler::Disabled>();
    files = { needs, plain };
    PresetFileHelpers::removeUnavailablePresetFiles (&mc, files);
    EXPECT_EQ (files.size(), 2) << "a product without expansions lists every preset";
}

TEST_F (PresetFileHelpersTest, TheDatabaseReadsAnythingButAnObjectAsEmpty)
{
    for (const char* text : { "", "[1, 2]", "42", "{ broken", "null" })
    {
        SCOPED_TRACE (text);
        root.getChildFile ("db.json").replaceWithText (text);
        const auto db = PresetFileHelpers::loadPresetDatabase (root);
        ASSERT_NE (db.getDynamicObject(), nullptr);
        EXPECT_EQ (db.getDynamicObject()->getProperties().size(), 0);
    }
}

TEST_F (PresetFileHelpersTest, AStoredFavouriteIsMergedWithTheFileOnDisk)
{
    const auto warm = writeHelperPreset (root.getChildFile ("Bank/Pads/Warm.preset"));
    const auto cold = writeHelperPreset (root.getChildFile ("Bank/Pads/Cold.preset"));

    // Two databases loaded before either change, as two browsers on the same root hold them.
    auto first = PresetFileHelpers::loadPresetDatabase (root);
    auto second = PresetFileHelpers::loadPresetDatabase (root);
    root.getChildFile ("db.json").replaceWithText (R"({"Other": {"Favorite": true, "Colour": "red"}})");

    ASSERT_TRUE (PresetFileHelpers::storeFavorite (root, first, warm, true));
    ASSERT_TRUE (PresetFileHelpers::storeFavorite (root, second, cold, true));

    const auto onDisk = PresetFileHelpers::loadPresetDatabase (root);
    EXPECT_TRUE (PresetFileHelpers::isFavorite (onDisk, warm));
    EXPECT_TRUE (PresetFileHelpers::isFavorite (onDisk, cold));
    EXPECT_EQ (onDisk["Other"]["Colour"].toString(), "red");
    EXPECT_TRUE (PresetFileHelpers::isFavorite (second, warm)) << "the memory takes the merged state";

    ASSERT_TRUE (PresetFileHelpers::storeFavorite (root, first, warm, false));
    EXPECT_FALSE (PresetFileHelpers::isFavorite (PresetFileHelpers::loadPresetDatabase (root), warm));

    // A preset without key is never stored.
    const auto accented = writeHelperPreset (root.getChildFile (juce::String::fromUTF8 ("Bank/Pads/Caf\xc3\xa9.preset")));
    EXPECT_FALSE (PresetFileHelpers::storeFavorite (root, first, accented, true));
}

TEST_F (PresetFileHelpersTest, AReplacementPutsTheOldFileBackWhenTheNewOneCannotMoveIn)
{
    const auto target = writeHelperPreset (root.getChildFile ("Lead.preset"), "Notes=\"old\"");
    const auto source = writeHelperPreset (root.getChildFile ("tempFileBeforeMove.preset"), "Notes=\"new\"");

    // The source is gone when the move should happen: the old preset comes back.
    EXPECT_FALSE (PresetFileHelpers::replaceFileKeepingTarget (root.getChildFile ("gone.preset"), target));
    EXPECT_EQ (PresetFileHelpers::readNotesFromPresetFile (target), "old");

    EXPECT_TRUE (PresetFileHelpers::replaceFileKeepingTarget (source, target));
    EXPECT_EQ (PresetFileHelpers::readNotesFromPresetFile (target), "new");
    EXPECT_FALSE (source.exists());
    EXPECT_EQ (root.findChildFiles (juce::File::findFiles, false, "*").size(), 1) << "nothing is left aside";
}

} // namespace kobu::test
