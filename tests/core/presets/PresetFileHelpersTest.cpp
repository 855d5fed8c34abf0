// The preset-file services shared by the user preset handler and the preset browser: the
// listing filter, the favourites keys and database, and the replacement that never loses a
// file.

#include "core/presets/PresetFileHelpers.h"
#include "frontend/controller/MainController.h"
#include "resources/expansions/ExpansionHandler.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <functional>

namespace kobu::test
{

namespace
{
    // Creates missing parent folders, so a test can name a nested path straight away. The
    // attributes are pasted into the root element as they are, so the caller supplies the quotes.
    // The file is returned so that the call can be used inside an initialiser.
    juce::File writeHelperPreset (const juce::File& f, const juce::String& attributes = {})
    {
        f.getParentDirectory().createDirectory();
        EXPECT_TRUE (f.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Preset " + attributes + "/>\n"));
        return f;
    }
} // namespace

// Gives each test an empty root folder of its own, so a database or preset written by one test is
// not seen by the next.
class PresetFileHelpersTest : public ::testing::Test
{
protected:
    TemporaryFolder temporary;
    // Declared after the temporary folder because its initialiser uses it; members are initialised
    // in order of declaration.
    juce::File root { createUniqueFolder (temporary.getFolder(), "root") };
};

TEST_F (PresetFileHelpersTest, FavouriteKeysAreTheRelativePathAsAnIdentifier)
{
    struct Case { const char* path; const char* key; };

    // Folder separators become underscores, and the extension is left out. Spaces, "+", "&" and
    // "!" disappear, while an apostrophe turns into an underscore: "Bank/It's/Mine!.preset" gives
    // "Bank_It_s_Mine".
    for (auto c : { Case { "Bank A/Cat+1/Big & Fat.preset", "BankA_Cat1_BigFat" },
                    Case { "Bank/Pads/Warm.preset", "Bank_Pads_Warm" },
                    Case { "Bank/It's/Mine!.preset", "Bank_It_s_Mine" },
                    Case { "Bank/Pads/Caf\xc3\xa9.preset", "" },
                    Case { "Bank/Pads/Notes.txt", "" } })
    {
        SCOPED_TRACE (c.path);
        const auto f = root.getChildFile (juce::String::fromUTF8 (c.path));
        // Only the file is passed, not the root, yet the key starts at the bank folder: it covers
        // the bank, the category and the preset name.
        EXPECT_EQ (PresetFileHelpers::getDatabaseId (f).toString(), juce::String (c.key));
    }
}

TEST_F (PresetFileHelpersTest, TheListingKeepsFoldersAndVisiblePresetsOnly)
{
    juce::Array<juce::File> files { writeHelperPreset (root.getChildFile ("Keep.preset")),
                                    writeHelperPreset (root.getChildFile (".hidden.preset")),
                                    writeHelperPreset (root.getChildFile ("notes.txt")),
                                    root.getChildFile (".Bank"), root.getChildFile ("Bank") };
    // A juce::File is only a path, so the folders could be listed above before they exist; they
    // are created here, ahead of the filter.
    root.getChildFile (".Bank").createDirectory();
    root.getChildFile ("Bank").createDirectory();

    // The filter also works without a controller; then there is no expansion handler to ask.
    PresetFileHelpers::removeUnavailablePresetFiles (nullptr, files);

    // A leading dot hides a file but not a folder, so ".Bank" stays while ".hidden.preset" goes.
    // The entries that remain keep their order.
    EXPECT_EQ (files, (juce::Array<juce::File> { root.getChildFile ("Keep.preset"), root.getChildFile (".Bank"),
                                                 root.getChildFile ("Bank") }));
}

TEST_F (PresetFileHelpersTest, RequiredExpansionsCountOnlyWhileExpansionsAreEnabled)
{
    // The attribute holds several expansion names separated by semicolons.
    const auto needs = writeHelperPreset (root.getChildFile ("Needs.preset"), "RequiredExpansions=\"One;Two\"");
    const auto plain = writeHelperPreset (root.getChildFile ("Plain.preset"));

    MainController mc;
    juce::Array<juce::File> files { needs, plain };
    PresetFileHelpers::removeUnavailablePresetFiles (&mc, files);
    EXPECT_EQ (files, juce::Array<juce::File> { plain }) << "neither expansion is loaded";

    mc.getExpansionHandler()->setExpansionType<ExpansionHandler::Disabled>();
    // The filter removes entries from the array it is given, so the list has to be filled again
    // for the second run.
    files = { needs, plain };
    PresetFileHelpers::removeUnavailablePresetFiles (&mc, files);
    EXPECT_EQ (files.size(), 2) << "a product without expansions lists every preset";
}

TEST_F (PresetFileHelpersTest, TheDatabaseReadsAnythingButAnObjectAsEmpty)
{
    // An empty file, an array, a number, broken JSON and null: whatever the file holds, the caller
    // gets an object without properties and can look up or add keys without checking the type
    // first.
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
    // Written after both databases were loaded, so neither copy in memory knows "Other". Saving a
    // copy as it stands would wipe that entry from the disk.
    root.getChildFile ("db.json").replaceWithText (R"({"Other": {"Favorite": true, "Colour": "red"}})");

    ASSERT_TRUE (PresetFileHelpers::storeFavorite (root, first, warm, true));
    // The second copy was loaded before "Warm" was stored. Storing "Cold" through it must add to
    // what is on disk now, not put the older state back.
    ASSERT_TRUE (PresetFileHelpers::storeFavorite (root, second, cold, true));

    const auto onDisk = PresetFileHelpers::loadPresetDatabase (root);
    EXPECT_TRUE (PresetFileHelpers::isFavorite (onDisk, warm));
    EXPECT_TRUE (PresetFileHelpers::isFavorite (onDisk, cold));
    // Properties of an entry other than the favourite flag have to survive the merge too.
    EXPECT_EQ (onDisk["Other"]["Colour"].toString(), "red");
    EXPECT_TRUE (PresetFileHelpers::isFavorite (second, warm)) << "the memory takes the merged state";

    // Clearing a favourite goes through the same merge. The result is read from a fresh load, so
    // it shows the file and not the copy in memory.
    ASSERT_TRUE (PresetFileHelpers::storeFavorite (root, first, warm, false));
    EXPECT_FALSE (PresetFileHelpers::isFavorite (PresetFileHelpers::loadPresetDatabase (root), warm));

    // A preset without key is never stored.
    const auto accented = writeHelperPreset (root.getChildFile (juce::String::fromUTF8 ("Bank/Pads/Caf\xc3\xa9.preset")));
    // The result is false, so the caller can tell that nothing was stored.
    EXPECT_FALSE (PresetFileHelpers::storeFavorite (root, first, accented, true));
}

TEST_F (PresetFileHelpersTest, AReplacementPutsTheOldFileBackWhenTheNewOneCannotMoveIn)
{
    // The two files differ in their notes, so reading the notes tells which of them stands at the
    // target path.
    const auto target = writeHelperPreset (root.getChildFile ("Lead.preset"), "Notes=\"old\"");
    const auto source = writeHelperPreset (root.getChildFile ("tempFileBeforeMove.preset"), "Notes=\"new\"");

    // The source is gone when the move should happen: the old preset comes back.
    EXPECT_FALSE (PresetFileHelpers::replaceFileKeepingTarget (root.getChildFile ("gone.preset"), target));
    EXPECT_EQ (PresetFileHelpers::readNotesFromPresetFile (target), "old");

    EXPECT_TRUE (PresetFileHelpers::replaceFileKeepingTarget (source, target));
    EXPECT_EQ (PresetFileHelpers::readNotesFromPresetFile (target), "new");
    // The source is moved, not copied, so its old path is empty after a success.
    EXPECT_FALSE (source.exists());
    // The one file left is the target. Neither the failed attempt nor the successful one may leave
    // a set-aside copy in the folder, where a listing could pick it up.
    EXPECT_EQ (root.findChildFiles (juce::File::findFiles, false, "*").size(), 1) << "nothing is left aside";
}

} // namespace kobu::test

namespace kobu::test
{

// Runs both writers over the same document and checks that the requested attribute changed and the
// rest came through unaltered.
TEST_F (PresetFileHelpersTest, NotesAndTagsAreWrittenIntoTheDocumentAsItStands)
{
    // A preset from elsewhere may hold anything the parser accepts: an attribute whose name
    // starts with "base64:" and whose value no block of memory can be made from, and text
    // inside an element. Writing the notes or the tags changes only their own attribute.
    const juce::String body ("<Preset base64:Blob=\"3000000000.abc\" Other=\"-1.abc\">"
                             "<Script Name=\"A\">var x = 1;</Script></Preset>");

    // One row per writer: the call to make, the attribute it should set and the text expected
    // there.
    struct Case
    {
        const char* what;
        std::function<bool (const juce::File&)> write;
        const char* attribute;
        const char* expected;
    };

    // Tags are stored as one attribute joined with semicolons, so "Bass" and "Dark" are read back
    // as "Bass;Dark".
    const Case cases[] = {
        { "notes", [] (const juce::File& f) { return PresetFileHelpers::writeNotesToPresetFile (f, "Play softly"); }, "Notes", "Play softly" },
        { "tags", [] (const juce::File& f) { return PresetFileHelpers::writeTagsToPresetFile (f, { "Bass", "Dark" }); }, "Tags", "Bass;Dark" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto f = root.getChildFile (juce::String (c.what) + ".preset");
        ASSERT_TRUE (f.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body + "\n"));

        ASSERT_TRUE (c.write (f));

        const auto text = f.loadFileAsString();
        // The raw text is checked before parsing, because a parser would hide these differences:
        // the XML declaration is followed directly by a line feed, and no carriage return appears
        // anywhere.
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")) << text;
        EXPECT_FALSE (text.contains ("\r")) << text;

        auto xml = juce::parseXML (f);
        // A fatal check, since the lines below use the pointer.
        ASSERT_NE (xml, nullptr) << text;
        EXPECT_EQ (xml->getStringAttribute (c.attribute), c.expected);
        // Both values are compared as plain strings. A writer that turned them into binary data
        // and back on the way would not return the same text.
        EXPECT_EQ (xml->getStringAttribute ("base64:Blob"), "3000000000.abc");
        EXPECT_EQ (xml->getStringAttribute ("Other"), "-1.abc");

        auto* script = xml->getChildByName ("Script");
        ASSERT_NE (script, nullptr) << text;
        // Text inside an element is a node of its own, not an attribute, so it is checked
        // separately.
        EXPECT_EQ (script->getAllSubText(), "var x = 1;") << "the script's text stays";
    }
}

} // namespace kobu::test
