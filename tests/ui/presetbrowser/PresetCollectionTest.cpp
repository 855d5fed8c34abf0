// Preset collections: export of a category or a root, import as files and as clipboard text,
// and the paths of a collection that must never leave the root.

#include "PresetBrowserTestHelpers.h"

#include "ui/presetbrowser/PresetCollection.h"
#include "update/PresetHandler.h"

namespace kobu::test
{

namespace collectionTest
{
    // Keeps the text in memory, so these tests neither need a display nor touch the system
    // clipboard, and a test can place a damaged text in it directly.
    struct CollectionTestClipboard : public TextClipboard
    {
        void copyText (const juce::String& t) override   { text = t; }
        juce::String getText() const override             { return text; }
        juce::String text;
    };

    /** Records the message boxes; answers questions from a list (OK when it runs out). */
    struct CollectionTestDialogs : public PresetHandler::DialogHandler
    {
        // Registered for exactly the lifetime of the object; without the removal in the destructor
        // the handler list would keep a dangling pointer.
        CollectionTestDialogs()                         { PresetHandler::addDialogHandler (this); }
        ~CollectionTestDialogs() override               { PresetHandler::removeDialogHandler (this); }

        void showMessage (const juce::String& title, const juce::String& text, int iconType) override
        {
            // Title, text and icon go into one string, so a single comparison covers the whole
            // box; the icon number comes last, which is why a test can check it with endsWith().
            messages.add (title + "|" + text + "|" + juce::String (iconType));
        }

        void askYesNo (const juce::String& title, const juce::String& text, int, PresetHandler::Answer onAnswer) override
        {
            questions.add (title + "|" + text);
            // Takes the answers from the front, one per question. The callback runs before this
            // method returns, so the action goes on without waiting for a user.
            const bool ok = answers.isEmpty() ? true : answers.removeAndReturn (0);
            onAnswer (ok);
        }

        // Answers at once with an empty file, which stands for no folder chosen.
        void chooseDirectory (const juce::String&, const juce::File&, PresetHandler::ChosenFolder onChosen) override { onChosen ({}); }

        juce::StringArray messages, questions;
        juce::Array<bool> answers;
    };
} // namespace collectionTest

class PresetCollectionTest : public PresetBrowserTest
{
protected:
    // The browser gets a pointer to this member. TearDown() destroys the browser before the
    // fixture's members go, so the pointer does not outlive the clipboard.
    collectionTest::CollectionTestClipboard clipboard;
    collectionTest::CollectionTestDialogs dialogs;
};

TEST_F (PresetCollectionTest, ACategoryThroughTheClipboardRecreatesItsFilesInAnEmptyRoot)
{
    writePreset ("Bank/Cat/One.preset", 0.25);
    writePreset ("Bank/Cat/Two.preset", 0.75);
    writePreset ("Bank/Other/Three.preset");
    // Read before the root is deleted below; it is the only record of the original file to compare
    // the imported one with.
    const auto oneBytes = presetRoot.getChildFile ("Bank/Cat/One.preset").loadFileAsString();

    auto& b = makeBrowser();
    b.setClipboard (&clipboard);
    // The clicks set the scope of the export and must come in this order: the bank fills the
    // category column, in which "Cat" is then looked up. "Bank/Other" stays outside, so two of the
    // three presets are exported.
    clickEntry (0, "Bank");
    clickEntry (1, "Cat");
    // The handler answers OK here because its list of answers is empty. The messages have to be
    // dispatched before the clipboard is looked at.
    b.performMoreMenuAction (4);
    dispatchPendingMessages();

    ASSERT_TRUE (clipboard.text.startsWith ("[START_PRESETS]"));
    EXPECT_EQ (dialogs.questions, juce::StringArray ("Export Presets|Export all presets from the Category Bank/Cat?"));
    EXPECT_EQ (dialogs.messages, juce::StringArray ("Success|2 presets were compressed and stored to the clipboard|0"));

    // The browser goes before its folder is deleted, and a new one is made for the empty root.
    // Nothing but the clipboard text carries the presets across.
    browser.reset();
    presetRoot.deleteRecursively();
    presetRoot.createDirectory();
    dialogs.messages.clear();

    auto& fresh = makeBrowser();
    fresh.setClipboard (&clipboard);
    fresh.performMoreMenuAction (2);
    dispatchPendingMessages();

    // "Bank/Other" is missing because it was not exported; the folders of the exported category
    // are created again from the paths in the collection.
    EXPECT_EQ (folderTree(), (Tree { "Bank/", "Bank/Cat/", "Bank/Cat/One.preset", "Bank/Cat/Two.preset" }));
    EXPECT_EQ (presetRoot.getChildFile ("Bank/Cat/One.preset").loadFileAsString(), oneBytes);
    EXPECT_EQ (dialogs.messages, juce::StringArray ("Successful|2 presets were imported from the collection|0"));
}

TEST_F (PresetCollectionTest, ClipboardTextsWithoutBothMarkersOrWithDamagedDataAreRefused)
{
    // An empty collection is enough: the first two cases must already fail at the framing, before
    // its content matters.
    const auto valid = PresetCollection::toClipboardText (juce::ValueTree ("PresetCollection"));

    struct Case { juce::String text; const char* title; };

    // The first two cases add one character outside the markers, so the text has to begin and end
    // exactly with them. The other three are framed correctly but carry a negative size, a size
    // above the 2147483647 of a 32-bit int, and data that does not decode; they get the other
    // title.
    for (const auto& c : { Case { valid + "\n", "No preset data found in clipboard" },
                           Case { " " + valid, "No preset data found in clipboard" },
                           Case { "[START_PRESETS]-1.abc[END_PRESETS]", "Preset Data is corrupt" },
                           Case { "[START_PRESETS]3000000000.abc[END_PRESETS]", "Preset Data is corrupt" },
                           Case { "[START_PRESETS]12.zzzzzzzzzzzzzzzz[END_PRESETS]", "Preset Data is corrupt" } })
    {
        SCOPED_TRACE (c.text.toStdString());
        // The recorder belongs to the fixture and lives through all the cases, so it is emptied
        // for the count of one box below.
        dialogs.messages.clear();
        clipboard.text = c.text;
        auto& b = makeBrowser();
        b.setClipboard (&clipboard);
        b.performMoreMenuAction (2);
        dispatchPendingMessages();

        ASSERT_EQ (dialogs.messages.size(), 1);
        EXPECT_TRUE (dialogs.messages[0].startsWith (juce::String (c.title) + "|"));
        EXPECT_TRUE (dialogs.messages[0].endsWith ("|3"));
        // A refused text must leave no trace, not even an empty folder.
        EXPECT_TRUE (folderTree().empty());
    }
}

TEST_F (PresetCollectionTest, AnImportRefusesPathsOutsideTheRootAndCountsWhatItKeptOrCouldNotWrite)
{
    // The preset that is already there; its bytes show later whether the import touched it.
    const auto existing = writePreset ("Bank/Cat/Keep.preset", 0.1);
    const auto existingBytes = existing.loadFileAsString();

    juce::ValueTree collection ("PresetCollection");

    // Seven paths with four outcomes: the first exists already, the second is new, the next four
    // are refused, and the last one is allowed but cannot be written because of the file
    // "Blocked".
    for (const char* path : { "Bank/Cat/Keep.preset", "Bank/Cat/New.preset", "../Outside.preset", "/tmp/Absolute.preset",
                              "Bank/Script.sh", "Bank/../../Up.preset", "Blocked/Cat/X.preset" })
    {
        juce::ValueTree p ("Preset");
        p.setProperty ("FilePath", path, nullptr);
        p.setProperty ("Notes", "from the collection", nullptr);
        collection.appendChild (p, nullptr);
    }

    // A file where a folder would have to be: the write fails and is counted.
    presetRoot.getChildFile ("Blocked").replaceWithText ("in the way");

    // The empty second argument names no target category, so the folders come from the paths. The
    // false at the end keeps files that exist; the import further down passes true and replaces
    // them.
    const auto result = PresetCollection::import (presetRoot, {}, collection, false);

    // The counts add up to the seven entries: 1 imported, 1 kept, 1 failed and 4 refused. A
    // refused path is not also counted as failed.
    EXPECT_EQ (result.imported, 1);
    EXPECT_EQ (result.kept, 1);
    EXPECT_EQ (result.failed, 1);
    // In the order of the collection. "Bank/../../Up.preset" shows that a path which starts inside
    // the root is refused too when it ends outside.
    EXPECT_EQ (result.refused, juce::StringArray ("../Outside.preset", "/tmp/Absolute.preset", "Bank/Script.sh", "Bank/../../Up.preset"));
    // "Blocked" without a slash is still the file: the failed write did not replace it with a
    // folder.
    EXPECT_EQ (folderTree(), (Tree { "Bank/", "Bank/Cat/", "Bank/Cat/Keep.preset", "Bank/Cat/New.preset", "Blocked" }));
    EXPECT_EQ (existing.loadFileAsString(), existingBytes);
    EXPECT_FALSE (presetRoot.getSiblingFile ("Outside.preset").exists());
    EXPECT_FALSE (juce::File ("/tmp/Absolute.preset").exists());
    EXPECT_TRUE (result.getReport().startsWith ("1 presets were imported from the collection\n1 presets were not updated."));

    // Into a category the presets land flat there, whatever their folders.
    const auto into = PresetCollection::import (presetRoot, presetRoot.getChildFile ("Bank/Cat"), collection, true);
    // Keep (now replaced), New and X. X failed before only because of its folder "Blocked", which
    // plays no part when the presets land flat; the four refused paths still do not count.
    EXPECT_EQ (into.imported, 3);
    // The notes come from the collection and not from the file written at the start, so the
    // existing preset really was replaced.
    EXPECT_EQ (PresetFileHelpers::readNotesFromPresetFile (existing), "from the collection");
    EXPECT_TRUE (presetRoot.getChildFile ("Bank/Cat/X.preset").existsAsFile());
}

} // namespace kobu::test
