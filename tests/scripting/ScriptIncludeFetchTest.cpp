// Fetching the text of an included script: how references resolve, embedded scripts and files
// on disk by their absolute paths, duplicates, and the parse-error record.

#include "ScriptTestHelpers.h"

#include "frontend/controller/GlobalScriptCompileBroadcaster.h"
#include "scripting/engine/IncludedFile.h"
#include "scripting/engine/KobuSpecialData.h"
#include "scripting/engine/Parser.h"
#include "support/TemporaryFolder.h"

namespace kobu::test
{

/** A root whose embedded scripts are "lib.js", "Desktop/a.js" and "'q'.js" (each text is "// "
    and its name), and a parser that fetches for it.
*/
class ScriptIncludeFetchTest : public ::testing::Test
{
protected:
    using RootObject = KobuJavascriptEngine::RootObject;

    // Builds the tree in the form the broadcaster is given here: one child per script, with its
    // name in "FileName" and its text in "Content". The root then gets the address of the
    // broadcaster and the parser gets the root, so a fetch on the parser can reach the embedded
    // texts.
    ScriptIncludeFetchTest()
    {
        juce::ValueTree scripts ("ExternalScripts");

        for (auto* name : { "lib.js", "Desktop/a.js", "'q'.js" })
        {
            juce::ValueTree file ("Script");
            file.setProperty ("FileName", name, nullptr);
            file.setProperty ("Content", juce::String ("// ") + name, nullptr);
            scripts.appendChild (file, nullptr);
        }

        embedded.setExternalScriptData (scripts);
        root->getSpecialData().setEmbeddedScriptSource (&embedded);
        parser.root = root.get();
    }

    // Gives the text and drops the resolved name. An empty result stands both for a script that
    // was not found and for one skipped as a duplicate.
    juce::String fetch (const juce::String& reference, bool allowDuplicates = false)
    {
        juce::String resolved;
        return parser.fetchIncludedFile (reference, resolved, allowDuplicates);
    }

    // The counterpart of fetch(): it keeps the resolved name and drops the text. The name is
    // filled in even when no such script exists.
    juce::String resolve (const juce::String& reference)
    {
        juce::String resolved;
        parser.fetchIncludedFile (reference, resolved, false);
        return resolved;
    }

    // Declared before the root, which holds its address, so it is destroyed after the fixture has
    // let go of the root.
    GlobalScriptCompileBroadcaster embedded;
    RootObject::Ptr root { new RootObject() };
    RootObject::Parser parser { "", "" };
    TemporaryFolder folder;
};

TEST_F (ScriptIncludeFetchTest, ReferencesResolveWithoutQuotesAndWithTheDevicePlaceholderReplaced)
{
    struct Case { const char* reference; const char* resolved; };

    // Quotes of both kinds go wherever they stand, not just around the name, and every {DEVICE} is
    // replaced, not just the first.
    const Case cases[] = {
        { "lib.js", "lib.js" },
        { "\"lib\".js", "lib.js" },
        { "'l'i\"b.js", "lib.js" },
        { "{DEVICE}/a.js", "Desktop/a.js" },
        { "{DEVICE}/{DEVICE}.js", "Desktop/Desktop.js" },
        { "", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (resolve (c.reference), c.resolved) << c.reference;
}

TEST_F (ScriptIncludeFetchTest, EmbeddedScriptsAreFoundByTheReferenceAsWritten)
{
    struct Case { const char* reference; const char* text; };

    // The look-up uses a form between the written and the resolved one: {DEVICE} is already
    // replaced, but quotes are still there.
    const Case cases[] = {
        { "lib.js", "// lib.js" },
        { "{DEVICE}/a.js", "// Desktop/a.js" },
        { "'q'.js", "// 'q'.js" },      // quotes kept for the look-up
        { "q.js", "" },                 // the resolved form is not what was embedded
        { "missing.js", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (fetch (c.reference), c.text) << c.reference;
}

TEST_F (ScriptIncludeFetchTest, IncludedScriptsAreNotFetchedTwiceUnlessDuplicatesAreAllowed)
{
    const auto file = folder.getChildFile ("abs.js");
    ASSERT_TRUE (file.replaceWithText ("var fromDisk = 1;"));

    // An embedded script is recorded by its name with no file, a script on disk by its file with
    // no name. The duplicate check has to recognise both kinds.
    root->getSpecialData().includedFiles.add (new RootObject::IncludedFile ({}, "lib.js"));
    root->getSpecialData().includedFiles.add (new RootObject::IncludedFile (file, {}));

    const auto quotedPath = "\"" + file.getFullPathName() + "\"";

    EXPECT_EQ (fetch ("lib.js"), "");
    EXPECT_EQ (fetch ("lib.js", true), "// lib.js");
    EXPECT_EQ (fetch (file.getFullPathName()), "");
    // The record holds the file without quotes, so this finds the duplicate only if the quotes are
    // removed before the comparison.
    EXPECT_EQ (fetch (quotedPath), "");
    EXPECT_EQ (fetch (quotedPath, true), "var fromDisk = 1;");
    // A script without a record is still fetched, so the records above block just the scripts they
    // name.
    EXPECT_EQ (fetch ("{DEVICE}/a.js"), "// Desktop/a.js");
}

TEST_F (ScriptIncludeFetchTest, AbsoluteReferencesReadTheFileFromDisk)
{
    const auto file = folder.getChildFile ("abs.js");
    ASSERT_TRUE (file.replaceWithText ("var fromDisk = 1;"));

    // The home folder's "~" form of the same file.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // The "~/" path below is right only if the temporary folder lies inside the home folder, so
    // the test stops here otherwise.
    ASSERT_TRUE (file.isAChildOf (home));
    const auto fromHome = "~/" + file.getRelativePathFrom (home);

    EXPECT_EQ (fetch (file.getFullPathName()), "var fromDisk = 1;");
    // The same file is read a second time although duplicates are not allowed: a fetch alone adds
    // no record.
    EXPECT_EQ (fetch (fromHome), "var fromDisk = 1;");
    EXPECT_EQ (fetch (folder.getChildFile ("missing.js").getFullPathName()), "");
}

TEST_F (ScriptIncludeFetchTest, ParseErrorsAreRecordedOnTheIncludedFile)
{
    RootObject::IncludedFile record ({}, "lib.js");
    EXPECT_TRUE (record.error.wasOk());

    record.setParseError ("Found '}' when expecting a statement");
    EXPECT_EQ (record.error.getErrorMessage(), "Found '}' when expecting a statement");

    // An empty message must still leave the record failed. juce::Result puts "Unknown Error" in
    // place of an empty text.
    record.setParseError ({});
    EXPECT_TRUE (record.error.failed());
    EXPECT_EQ (record.error.getErrorMessage(), "Unknown Error");
}

} // namespace kobu::test
