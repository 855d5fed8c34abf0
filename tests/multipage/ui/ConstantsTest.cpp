// Constant elements write this system's values into the state; saved settings come back with
// their types, and a settings write that fails keeps the user on the page.

#include "multipage/factory/ui/DirectoryScanner.h"
#include "multipage/factory/ui/PersistentSettings.h"
#include "multipage/ui/Dialog.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>

namespace kobu::multipage::test
{

namespace
{
    // Holds a dialog with one page of the given elements. The default properties supply a company,
    // a project name and a version, from which the tests derive constants and settings paths.
    // Unlike a filtered log, this one keeps the texts of all message types.
    struct ConstantsFixture
    {
        explicit ConstantsFixture (const juce::String& children,
                                   const juce::String& properties = R"({"Company": "SettingsCo", "ProjectName": "Proj", "Version": "2.1"})")
            : description (juce::JSON::parse (R"({"Properties": )" + properties + R"(,
                                                  "Children": [{"Type": "List", "Children": [)" + children + R"(]}]})")),
              state (new State (description)),
              dialog (std::make_unique<Dialog> (description, *state))
        {
            // Registered before the page is built, because constants are loaded and logged during
            // that build.
            state->eventBroadcaster.addListener (*this, [] (ConstantsFixture& f, MessageType, const juce::String& text)
            {
                f.log.add (text);
            }, false);

            // Builds the page and with it the constants, so the tests can read the state directly
            // after construction.
            dialog->refreshCurrentPage();
        }

        ~ConstantsFixture()
        {
            // The dialog refers to the state and therefore goes before the state is shut down.
            dialog.reset();
            state->shutDown();
        }

        juce::var description;
        State::Ptr state;
        std::unique_ptr<Dialog> dialog;
        juce::StringArray log;

        JUCE_DECLARE_WEAK_REFERENCEABLE (ConstantsFixture)
    };
}

TEST (MultipageConstants, TheSystemAndProjectValuesOfThisMachine)
{
    // OperatingSystem supplies the OS names and flags, ProjectInfo the company, product and
    // version, and PluginDirectories the plugin folders.
    ConstantsFixture f (R"({"Type": "OperatingSystem"}, {"Type": "ProjectInfo"}, {"Type": "PluginDirectories"})");
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    struct Case { const char* name; juce::var value; };

    // The expected values are those of a Linux machine, so the test passes on no other system. The
    // project values come from the fixture's default properties: "ProjectName" is stored as
    // "product", and the other two keys in lower case.
    for (const auto& c : { Case { "LINUX", true }, Case { "MAC_OS", false }, Case { "WINDOWS", false }, Case { "NOT_LINUX", false },
                           Case { "NOT_MAC_OS", true }, Case { "OS", 3 }, Case { "OS_String", "LINUX" }, Case { "LINK_FILENAME", "LinkOSX" },
                           Case { "company", "SettingsCo" }, Case { "product", "Proj" }, Case { "version", "2.1" },
                           Case { "vst3Directory", home.getChildFile (".vst3").getFullPathName() },
                           Case { "lv2Directory", home.getChildFile (".lv2").getFullPathName() } })
        EXPECT_EQ (f.state->getGlobalProperty (c.name), c.value) << c.name;

    // The VST3 folder must exist on disk as well; for LV2 just the path is compared.
    EXPECT_TRUE (home.getChildFile (".vst3").isDirectory());
}

TEST (MultipageDirectoryScanner, ListsSortedVisibleEntriesOfOneKind)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("scan");
    // Removes what an aborted earlier run may have left, since additional entries would change the
    // lists.
    folder.deleteRecursively();

    // ".hidden.wav" matches the wildcard "*.wav" but must be left out because it is hidden;
    // "c.txt" is there to be filtered by the wildcard.
    for (auto* name : { "b.wav", "A.wav", "c.txt", ".hidden.wav" })
        folder.getChildFile (name).create();

    // "Zeta" and "alpha" show that sorting ignores case: by character code the capital Z would
    // come first.
    for (auto* name : { "Zeta", "alpha", ".git" })
        folder.getChildFile (name).createDirectory();

    // The keys are a fragment of JSON that is pasted into the description of the scanner element.
    struct Case { const char* keys; juce::StringArray expected; };

    // In order: a wildcard; an empty wildcard, which lists all visible files, with "$home"
    // replaced by "~" from the state; folders instead of files; full paths when RelativePath is
    // absent. The last two give an empty list, as "scan" is no absolute path and "$nothing" has no
    // value in the state.
    for (const auto& c : { Case { R"("Source": "~/scan", "Wildcard": "*.wav", "RelativePath": true)", { "A.wav", "b.wav" } },
                           Case { R"("Source": "$home/scan", "Wildcard": "", "RelativePath": true)", { "A.wav", "b.wav", "c.txt" } },
                           Case { R"("Source": "~/scan", "Directory": true, "RelativePath": true)", { "alpha", "Zeta" } },
                           Case { R"("Source": "~/scan", "Wildcard": "c.*")", { folder.getChildFile ("c.txt").getFullPathName() } },
                           Case { R"("Source": "scan", "RelativePath": true)", {} },
                           Case { R"("Source": "$nothing/scan", "RelativePath": true)", {} } })
    {
        // A new description and state per case, so that no "list" value of an earlier case can be
        // mistaken for a result.
        const auto description = juce::JSON::parse (R"({"GlobalState": {"home": "~"}, "Children": [{"Type": "List", "Children": [{"Type": "DirectoryScanner", "ID": "list", )"
                                                     + juce::String (c.keys) + "}]}]}");
        State::Ptr state (new State (description));

        {
            // Lives in an inner block so that the dialog is gone before the state it refers to is
            // shut down.
            Dialog dialog (description, *state);
            dialog.refreshCurrentPage();

            juce::StringArray listed;

            // The list stays empty if the state holds an empty array and also if it holds no
            // array, so the last two cases accept either.
            if (auto* a = state->getGlobalProperty ("list").getArray())
                for (auto& v : *a)
                    listed.add (v.toString());

            EXPECT_EQ (listed, c.expected) << c.keys;
        }

        state->shutDown();
    }

    folder.deleteRecursively();
}

TEST (MultipageFileLogger, TheFirstLoggerOfAStateGetsTheLog)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("logs");
    folder.deleteRecursively();

    {
        // The first logger takes the state's log. The second comes too late and must create no
        // file, and the third has a variable without a value in its path.
        ConstantsFixture f (R"({"Type": "FileLogger", "Filename": "~/logs/first.txt"}, {"Type": "FileLogger", "Filename": "~/logs/second.txt"},
                               {"Type": "FileLogger", "Filename": "$missing/third.txt"})");
        f.state->log (MessageType::ActionEvent, "a line of the log");
        // Lets queued messages through before the fixture closes, so that the line has reached the
        // logger.
        kobu::test::dispatchPendingMessages();
    }

    // Read after the fixture has been destroyed, when the state no longer writes to the file.
    const auto text = folder.getChildFile ("first.txt").loadFileAsString();
    EXPECT_TRUE (text.startsWith ("Logfile ")) << text;
    // A blank line separates the header from the first entry, and that entry names the log file
    // itself.
    EXPECT_TRUE (text.contains ("\n\nAdded file logger " + folder.getChildFile ("first.txt").getFullPathName() + "\n")) << text;
    EXPECT_TRUE (text.contains ("a line of the log\n")) << text;
    EXPECT_FALSE (folder.getChildFile ("second.txt").exists());
    // Counts files and folders together, so the second logger must have left nothing behind in
    // this folder.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    folder.deleteRecursively();
}

TEST (MultipageFileLogger, EveryKindOfMessageIsALineAndAClearIsAnEmptyOne)
{
    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("cleared/log.txt");
    file.getParentDirectory().deleteRecursively();

    {
        // During the first build "$logFolder" has no value yet, so there is no usable path for the
        // logger.
        ConstantsFixture f (R"({"Type": "FileLogger", "Filename": "$logFolder/log.txt"})");
        f.state->setGlobalProperty ("logFolder", file.getParentDirectory().getFullPathName());
        // Builds the page again now that the variable is set; this time the path resolves to the
        // folder chosen above.
        f.dialog->refreshCurrentPage();

        f.state->log (MessageType::Network, "before the reset");
        // The reset sends a clear message, which the logger writes as an empty line. The logger
        // must survive the reset, or the line logged next would be missing from the file.
        f.state->reset (f.description);
        f.state->log (MessageType::Javascript, "after the reset");
        kobu::test::dispatchPendingMessages();
    }

    const auto lines = juce::StringArray::fromLines (file.loadFileAsString());
    const auto before = lines.indexOf ("before the reset");
    // indexOf() gives -1 for a missing line; stopping here keeps the index arithmetic below
    // meaningful.
    ASSERT_GE (before, 0) << file.loadFileAsString();
    // A StringArray returns an empty string for an index past its end. Without this check, a file
    // that stops after the first line would pass the test for an empty one.
    ASSERT_LT (before + 1, lines.size()) << file.loadFileAsString();
    EXPECT_EQ (lines[before + 1], "") << "the clear message of the reset";
    // A missing line gives -1 and fails here too, so presence and order are checked at once.
    EXPECT_GT (lines.indexOf ("after the reset"), before + 1) << file.loadFileAsString();
    file.getParentDirectory().deleteRecursively();
}

TEST (MultipagePersistentSettings, ValuesComeBackWithTheirTypesAndAFailedWriteFailsTheCheck)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("SettingsCo");
    // ParseJSON gives the file the extension ".json". As UseProject is not set, it lies directly
    // in the company's folder without a project folder between.
    const auto file = folder.getChildFile ("prefs.json");
    folder.deleteRecursively();

    // Defaults are written as one "key: value" pair per line. The \n stays as two characters in
    // the raw string and becomes a line break when the JSON is parsed.
    const juce::String element = R"({"Type": "PersistentSettings", "ID": "prefs", "Filename": "prefs", "ParseJSON": true,
                                     "Items": "path: \"/some/folder\"\nvolume: 0.5"})";

    {
        // No settings file exists at this point, so the values come from the defaults in "Items".
        ConstantsFixture f (element);
        EXPECT_EQ (f.state->getGlobalProperty ("path"), juce::var ("/some/folder"));
        EXPECT_EQ (f.state->getGlobalProperty ("volume"), juce::var ("0.5"));

        // Stored as a number, which is why the file below shows 0.75 without quotes while the path
        // keeps them.
        f.state->setGlobalProperty ("volume", 0.75);
        auto* settings = dynamic_cast<factory::PersistentSettings*> (f.dialog->findPageBaseForID ("prefs"));
        ASSERT_NE (settings, nullptr);
        // Checking the page is what writes the settings, so the file must have its new content
        // once this call returns.
        ASSERT_TRUE (settings->checkGlobalState ({}).wasOk());
        EXPECT_EQ (file.loadFileAsString(), R"({"path": "/some/folder", "volume": 0.75})");
    }

    {
        // A second fixture has a fresh state, so 0.75 can only come from the file, which wins over
        // the default of 0.5.
        ConstantsFixture f (element);
        EXPECT_EQ (f.state->getGlobalProperty ("volume"), juce::var (0.75)) << "read back as a number";
    }

    // The settings file cannot be written (a folder holds its name): the old state stays and the check fails.
    file.deleteFile();
    // create() also makes the missing parent folders, so "prefs.json" becomes a folder and writing
    // a file of that name fails.
    file.getChildFile ("inside").create();

    {
        ConstantsFixture f (element);
        auto* settings = dynamic_cast<factory::PersistentSettings*> (f.dialog->findPageBaseForID ("prefs"));
        ASSERT_NE (settings, nullptr);
        const auto r = settings->checkGlobalState ({});
        EXPECT_TRUE (r.failed());
        // The path may follow the fixed beginning of the message, so only that beginning is
        // compared.
        EXPECT_TRUE (r.getErrorMessage().startsWith ("Can't write setting file")) << r.getErrorMessage();
    }

    folder.deleteRecursively();
}

TEST (MultipageConstants, EachConstantIsLoggedAsJsonAndAMissingPropertyIsVoid)
{
    // These properties have no "ProjectName" and no "Version", unlike the fixture's defaults.
    ConstantsFixture f (R"({"Type": "OperatingSystem"}, {"Type": "ProjectInfo"})", R"({"Company": "SettingsCo"})");

    // Logged values are JSON: a text carries quotes, while numbers and flags stand bare.
    EXPECT_TRUE (f.log.contains ("Load constant OS_String = \"LINUX\"")) << f.log.joinIntoString (" | ");
    EXPECT_TRUE (f.log.contains ("Load constant OS = 3")) << f.log.joinIntoString (" | ");
    EXPECT_TRUE (f.log.contains ("Load constant NOT_LINUX = false")) << f.log.joinIntoString (" | ");
    // A property that the description lacks gives a void value and not an empty text.
    EXPECT_TRUE (f.state->getGlobalProperty ("version").isVoid());
    EXPECT_EQ (f.state->getGlobalProperty ("company"), juce::var ("SettingsCo"));
}

TEST (MultipagePersistentSettings, TheXmlFormsWriteAttributesOrChildrenAndReadTextsBack)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("SettingsCo");
    folder.deleteRecursively();

    // childState picks the form: false writes the settings as attributes of the root element, true
    // writes a child element with a "value" attribute for each.
    struct Case { bool childState; const char* expected; };

    // The whole file is compared, so line breaks, indentation and the order of the settings belong
    // to the expected result.
    for (const auto& c : { Case { false, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<MySettings path=\"/some/folder\" volume=\"0.75\"/>\n" },
                           Case { true, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<MySettings>\n  <path value=\"/some/folder\"/>\n"
                                        "  <volume value=\"0.75\"/>\n</MySettings>\n" } })
    {
        SCOPED_TRACE (c.childState ? "one child per setting" : "one attribute per setting");
        // UseProject adds the project's folder below the company's. The extension becomes ".xml"
        // although the element asks for "prefs.txt".
        const auto file = folder.getChildFile ("Proj").getChildFile ("prefs.xml");
        // The first case leaves its file behind, so it is removed to let the second start from the
        // defaults again.
        file.deleteFile();

        // The element's ID serves as the name of the XML root. UseChildState is appended as a bare
        // true or false to keep it a JSON flag.
        const auto element = juce::String (R"({"Type": "PersistentSettings", "ID": "MySettings", "Filename": "prefs.txt", "UseProject": true,
                                               "Items": "path: '/some/folder'\nvolume: 0.5", "UseChildState": )")
                             + (c.childState ? "true" : "false") + "}";

        {
            ConstantsFixture f (element);
            // The line is logged even though the file has just been deleted and there is nothing
            // to load yet.
            EXPECT_TRUE (f.log.contains ("Loading constants from settings file " + file.getFullPathName())) << f.log.joinIntoString (" | ");
            f.state->setGlobalProperty ("volume", 0.75);
            auto* settings = f.dialog->findPageBaseForID ("MySettings");
            ASSERT_NE (settings, nullptr);
            ASSERT_TRUE (settings->checkGlobalState ({}).wasOk());
            // This message uses the file name as given in the description, not the name of the
            // file on disk.
            EXPECT_TRUE (f.log.contains ("change setting volume in file prefs.txt: 0.5 -> 0.75")) << f.log.joinIntoString (" | ");
            EXPECT_EQ (file.loadFileAsString(), juce::String (c.expected));
        }

        // A setting that only the file holds is a constant too, and is written back.
        file.replaceWithText (file.loadFileAsString().replace ("0.75", "0.25").replace (c.childState ? "</MySettings>" : "/>",
                              c.childState ? "  <extra value=\"yes\"/>\n</MySettings>" : " extra=\"yes\"/>"));

        {
            // Loads the edited file into a fresh state; "extra" does not appear in the element's
            // "Items".
            ConstantsFixture f (element);
            EXPECT_EQ (f.state->getGlobalProperty ("volume"), juce::var ("0.25")) << "a text, as XML holds it";
            EXPECT_EQ (f.state->getGlobalProperty ("extra"), juce::var ("yes"));
            // Changed so that the next check has to write the new value and not just leave the
            // edited file as it is.
            f.state->setGlobalProperty ("extra", "no");
            ASSERT_TRUE (f.dialog->findPageBaseForID ("MySettings")->checkGlobalState ({}).wasOk());
            EXPECT_TRUE (file.loadFileAsString().contains (c.childState ? "<extra value=\"no\"/>" : "extra=\"no\"")) << file.loadFileAsString();
        }
    }

    folder.deleteRecursively();
}

TEST (MultipagePersistentSettings, WithoutACompanyThePageStaysAndWithoutItemsNothingIsWritten)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("SettingsCo");
    folder.deleteRecursively();

    {
        // An empty company name leaves no folder for the settings, so loading sets no constant and
        // the check fails.
        ConstantsFixture f (R"({"Type": "PersistentSettings", "ID": "prefs", "Filename": "prefs", "ParseJSON": true, "Items": "volume: 0.5"})",
                            R"({"Company": "", "ProjectName": "Proj"})");
        EXPECT_TRUE (f.state->getGlobalProperty ("volume").isVoid()) << "no constant is set";
        const auto r = f.dialog->findPageBaseForID ("prefs")->checkGlobalState ({});
        // Compared as a whole: without a company the message ends here and names no file.
        EXPECT_EQ (r.getErrorMessage(), "Can't write setting file");
    }

    {
        // The company is set again, but there are neither "Items" nor a file, so there is nothing
        // to store.
        ConstantsFixture f (R"({"Type": "PersistentSettings", "ID": "prefs", "Filename": "prefs", "ParseJSON": true})");
        const auto file = folder.getChildFile ("prefs.json");
        // Having nothing to write counts as success, so the user can go on; the log line below is
        // the trace of the skipped write.
        ASSERT_TRUE (f.dialog->findPageBaseForID ("prefs")->checkGlobalState ({}).wasOk());
        EXPECT_TRUE (f.log.contains ("Skip writing empty setting file to " + file.getFullPathName())) << f.log.joinIntoString (" | ");
        EXPECT_FALSE (file.exists());
    }

    folder.deleteRecursively();
}

} // namespace kobu::multipage::test
