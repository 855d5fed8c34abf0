// Expansions from scripts: the "ExpansionHandler" object, its "Expansion" references and the
// expansion methods of "Engine".

#include "ScriptApiTestHelpers.h"

#include "resources/expansions/Expansion.h"
#include "resources/expansions/ExpansionHandler.h"
#include "modules/sampler/ModulatorSamplerSoundPool.h"
#include "resources/handlers/FrontendHandler.h"
#include "streaming/codec/MavoArchiver.h"

namespace kobu::test
{

/** Two file-based expansions, "Alpha" (with the preset "Bank/Lead") and "Beta", in the
    expansion folder; the handler starts disabled.
*/
class ExpansionScriptTest : public ScriptApiObjectTest
{
protected:
    // SetUp only writes files. Nothing is loaded until a test sets an expansion type and scans, so
    // a test can still change an info file first, as the one about the info file's properties
    // does.
    void SetUp() override
    {
        // The base set-up comes first because handler() reaches the expansion handler through
        // "mc", which this class does not declare itself.
        ScriptApiObjectTest::SetUp();

        expansionFolder = handler().getExpansionFolder();
        addExpansion ("A", "Alpha");
        addExpansion ("B", "Beta");

        // Scripts see this file as "Bank/Lead": its path below UserPresets, without the extension.
        auto preset = expansionFolder.getChildFile ("A/UserPresets/Bank/Lead.preset");
        ASSERT_TRUE (preset.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (preset.replaceWithText ("<Preset/>"));

        auto map = expansionFolder.getChildFile ("A/SampleMaps/Pad.xml");
        ASSERT_TRUE (map.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (map.replaceWithText ("<samplemap ID=\"Pad\" SaveMode=\"0\"/>"));

        // Creating "sub" also creates its parent, so the two JSON files written next have a folder
        // to go into. One of them parses and one does not; loadDataFile() is tested with both and
        // with the folder itself.
        auto data = expansionFolder.getChildFile ("A/AdditionalSourceCode");
        ASSERT_TRUE (data.getChildFile ("sub").createDirectory().wasOk());
        ASSERT_TRUE (data.getChildFile ("settings.json").replaceWithText (R"({"a": 1, "names": ["x"]})"));
        ASSERT_TRUE (data.getChildFile ("bad.json").replaceWithText ("{ not json"));
    }

    // The files go last, after the base class has torn down, so nothing it still holds loses its
    // files too early. That is why the folder is kept in a member and not asked from the handler
    // again.
    void TearDown() override
    {
        // Clearing without a notification keeps the script callbacks of a test from being
        // triggered while the fixture is going away.
        handler().setCurrentExpansion (nullptr, juce::dontSendNotification);
        handler().setExpansionType<ExpansionHandler::Disabled>();
        ScriptApiObjectTest::TearDown();
        expansionFolder.deleteRecursively();
    }

    ExpansionHandler& handler()                         { return *mc.getExpansionHandler(); }

    // The two names serve different look-ups. Scripts find an expansion by the name in its info
    // file ("Alpha"), while packages and install targets refer to its folder ("A"). The method has
    // to return void, since ASSERT_TRUE leaves it with a plain return.
    void addExpansion (const juce::String& folderName, const juce::String& name)
    {
        auto folder = expansionFolder.getChildFile (folderName);
        ASSERT_TRUE (folder.createDirectory().wasOk());
        // The name goes into the XML attribute as it is, so it must not contain quotes or markup
        // characters.
        ASSERT_TRUE (folder.getChildFile (Expansion::infoFileName).replaceWithText ("<ExpansionInfo Name=\"" + name + "\" Version=\"1.2.0\"/>"));
    }

    // The type has to be set before the scan, because the handler starts disabled and lists
    // nothing in that state. Pending messages are dispatched at the end so that whatever the scan
    // queued is done before the test takes its own steps.
    void enableExpansions()
    {
        handler().setExpansionType<Expansion>();
        ASSERT_TRUE (handler().scanForNewExpansions());
        dispatchPendingMessages();
    }

    // The second argument puts the JSON on one line, so results can be compared with short
    // literals. Texts keep their quotes, which tells "3" from 3, and a void value reads "null".
    juce::String json (const juce::String& expression)  { return juce::JSON::toString (eval (expression), true); }

    /** A package beside the expansion folder: its metadata (a flag, the JSON text with its
        terminating zero and another flag), then some bytes of archive.
    */
    juce::File writePackage (const juce::String& name, const juce::String& metadata)
    {
        // A sibling of the expansion folder is not scanned as an expansion, but TearDown does not
        // delete it either: each test that writes a package removes it at its end.
        auto f = expansionFolder.getSiblingFile (name);
        juce::FileOutputStream out (f);
        // A FileOutputStream opens an existing file at its end. Going back to the start and
        // truncating makes a second package of the same name replace the first instead of being
        // appended to it.
        out.setPosition (0);
        out.truncate();
        out.writeInt (mavo::MavoArchiver::BeginMetadata);
        // getNumBytesAsUTF8() does not count the terminating zero, hence the extra byte:
        // {"KxiName": "G"} has 16 characters and is written as 17 bytes.
        out.write (metadata.toRawUTF8(), metadata.getNumBytesAsUTF8() + 1);
        out.writeInt (mavo::MavoArchiver::EndMetadata);
        // The bytes only follow the metadata and are no real archive, so a package from here suits
        // tests that read the metadata or expect the install to be refused, not one that unpacks
        // it.
        out.writeText ("the archive", false, false, nullptr);
        return f;
    }

    /** A script text for the file. */
    static juce::String fileObject (const juce::File& f)
    {
        // The path is pasted into a script string without escaping, so it must not contain quotes
        // or backslashes. The file need not exist; one test passes a missing folder this way.
        return "FileSystem.fromAbsolutePath(\"" + f.getFullPathName() + "\")";
    }

    // Searches the loaded expansions by their info-file name. The handler keeps ownership, and an
    // expansion that has been unloaded is no longer found, so callers that use the pointer
    // directly need one that is still listed.
    Expansion* expansion (const juce::String& name)
    {
        for (auto* e : handler().getExpansionList())
            if (e->getName() == name)
                return e;

        return nullptr;
    }

    juce::File expansionFolder;
};

//==============================================================================
TEST_F (ExpansionScriptTest, DisabledExpansionsListNothing)
{
    // Both folders are already on disk here, so the empty lists come from the disabled handler and
    // not from missing files.
    EXPECT_EQ (json ("Engine.getExpansionList()"), "[]");
    EXPECT_EQ (json ("Engine.createExpansionHandler().getExpansionList()"), "[]");
    EXPECT_EQ (eval ("Engine.setCurrentExpansion(\"Alpha\")"), juce::var (false));
}

// Covers what a reference reports about its expansion, and how the handler object answers for a
// known name, an unknown name and no current expansion.
TEST_F (ExpansionScriptTest, ReferencesDescribeTheLoadedExpansions)
{
    enableExpansions();
    run ("const var eh = Engine.createExpansionHandler();\n"
         "const var list = Engine.getExpansionList();");

    // The checks by index rely on the list order: the expansion in folder "A" comes before the one
    // in folder "B".
    EXPECT_EQ ((int) eval ("list.length"), 2);
    EXPECT_EQ (eval ("list[0].getProperties().Name").toString(), "Alpha");
    EXPECT_EQ (eval ("list[1].getProperties().Version").toString(), "1.2.0");
    EXPECT_EQ (json ("list[0].getUserPresetList()"), R"(["Bank/Lead"])");
    // Beta has no preset folder at all, and still gives an empty array and not a void value.
    EXPECT_EQ (json ("list[1].getUserPresetList()"), "[]");
    // The reference is built from the expansion's name and the given text; no file "Pad.wav"
    // exists in the fixture.
    EXPECT_EQ (eval ("list[0].getWildcardReference(\"Pad.wav\")").toString(), "{EXP::Alpha}Pad.wav");
    // The type is the number that the handler object offers as its constant FileBased.
    EXPECT_EQ ((int) eval ("list[0].getExpansionType()"), 0);
    EXPECT_EQ (eval ("list[0].getRootFolder().toString(0)").toString(), expansionFolder.getChildFile ("A").getFullPathName());
    // A file-based expansion has nothing to rebuild its presets from here, so the call answers
    // false.
    EXPECT_EQ (eval ("list[0].rebuildUserPresets()"), juce::var (false));

    EXPECT_EQ (eval ("eh.getExpansion(\"Beta\").getProperties().Name").toString(), "Beta");
    EXPECT_TRUE (eval ("eh.getExpansion(\"Gamma\")").isVoid());
    EXPECT_TRUE (eval ("eh.getCurrentExpansion()").isVoid());
}

// The info file is text: its numbers come back as numbers, its child trees as members.
TEST_F (ExpansionScriptTest, PropertiesReadTheInfoFileAsAScriptObject)
{
    // The info file is replaced before enableExpansions(), so the scan meets the new content.
    ASSERT_TRUE (expansionFolder.getChildFile ("B").getChildFile (Expansion::infoFileName)
                     .replaceWithText ("<ExpansionInfo Name=\"Beta\" Version=\"1.2.0\" Count=\"3\" Price=\"9.50\">"
                                       "<Links Site=\"example\" Rank=\"-2\"/></ExpansionInfo>"));
    enableExpansions();

    run ("const var p = Engine.createExpansionHandler().getExpansion(\"Beta\").getProperties();");

    // Only texts that are numbers as a whole are converted: "3" becomes 3, "9.50" becomes 9.5 and
    // "-2" becomes -2, while "1.2.0" stays a text. The child tree Links becomes an object of its
    // own with the same conversion.
    EXPECT_EQ (json ("[p.Name, p.Version, p.Count, p.Price, p.Links]"), R"(["Beta", "1.2.0", 3, 9.5, {"Site": "example", "Rank": -2}])");
}

TEST_F (ExpansionScriptTest, TheTypeConstantsNameTheTypesThatMayLoad)
{
    enableExpansions();
    run ("const var eh = Engine.createExpansionHandler();");

    EXPECT_EQ (eval ("eh.FileBased"), juce::var (0));
    EXPECT_EQ (eval ("eh.Intermediate"), juce::var (1));

    // Only intermediate expansions may load: the two file-based ones leave the list, and
    // come back when their type is allowed again.
    run ("eh.setAllowedExpansionTypes([eh.Intermediate]);");
    // The list follows the allowed types at once, without another scan from the test.
    EXPECT_EQ (json ("eh.getExpansionList()"), "[]");

    run ("eh.setAllowedExpansionTypes([eh.FileBased, eh.Intermediate]);");
    EXPECT_EQ ((int) eval ("eh.getExpansionList().length"), 2);

    // Anything but an array changes nothing, silently.
    takeConsole();
    run ("eh.setAllowedExpansionTypes(\"notAnArray\");");
    // The console was emptied just before the call, so the empty text checked next speaks for this
    // call alone.
    EXPECT_EQ ((int) eval ("eh.getExpansionList().length"), 2);
    EXPECT_EQ (takeConsole(), "");
}

// juce::var tells undefined from void, and scripts can see the difference. The test keeps the two
// apart: setters return undefined, and a look-up without a result returns void.
TEST_F (ExpansionScriptTest, TheSettersGiveUndefinedNotAnEmptyValue)
{
    enableExpansions();
    run ("const var eh = Engine.createExpansionHandler();");

    // An empty value is what the look-ups give when they find nothing; a setter gives none.
    const char* calls[] = {
        "eh.setErrorFunction(function(message, isCritical) {})",
        "eh.setErrorMessage(\"m\")",
        "eh.setExpansionCallback(function(e) {})",
        "eh.setInstallFullDynamics(false)",
        "eh.setAllowedExpansionTypes([eh.FileBased, eh.Intermediate])",
        "eh.setInstallCallback(function(s) {})",
    };

    // The calls go through eval() because their return value is what is tested, and each text is
    // added to the failure message to show which setter broke the rule.
    for (const auto* call : calls)
        EXPECT_TRUE (eval (call).isUndefined()) << call;

    EXPECT_TRUE (eval ("eh.getExpansion(\"Nobody\")").isVoid());
}

// The project and each expansion have a sample pool of their own, each with its own switch. The
// test flips one at a time and checks all three, so a call that reached the wrong pool would show.
TEST_F (ExpansionScriptTest, EachDuplicateSamplesSwitchReachesItsOwnPool)
{
    enableExpansions();
    run ("const var alpha = Engine.createExpansionHandler().getExpansion(\"Alpha\");");

    // Reads the switch from a handler's sample pool. It returns a value, so it can use EXPECT_NE
    // but not ASSERT_NE; a missing handler or pool therefore fails the test and reads as false.
    auto allows = [] (FileHandlerBase* h)
    {
        auto* pool = ModulatorSamplerSoundPool::getFrom (h != nullptr ? h->getPoolCollection() : nullptr);
        EXPECT_NE (pool, nullptr);
        return pool != nullptr && pool->isAllowingDuplicateSamples();
    };

    auto* project = mc.getSampleManager().getProjectHandler();

    // Each call in turn, and the switches of the project, Alpha and Beta after it.
    struct Case { const char* call; bool project, alpha, beta; };

    // The rows build on each other and must stay in this order. All switches start as true: row
    // one turns off Alpha only, row two the project only, row three turns Alpha on again with the
    // number 1 in place of true, and row four restores the project.
    const Case cases[] = {
        { "alpha.setAllowDuplicateSamples(false);",  true,  false, true },
        { "Engine.setAllowDuplicateSamples(false);", false, false, true },
        { "alpha.setAllowDuplicateSamples(1);",      false, true,  true },
        { "Engine.setAllowDuplicateSamples(true);",  true,  true,  true },
    };

    for (const auto& c : cases)
    {
        run (c.call);
        EXPECT_EQ (allows (project), c.project) << c.call;
        EXPECT_EQ (allows (expansion ("Alpha")), c.alpha) << c.call;
        EXPECT_EQ (allows (expansion ("Beta")), c.beta) << c.call;
    }
}

TEST_F (ExpansionScriptTest, SwitchingCallsBackWithTheCurrentExpansionOrVoid)
{
    enableExpansions();
    // The callback notes a name or "void", so the order of the switches can be compared as one
    // list at the end. The last line passes a number, which must not replace the function set
    // before it.
    run ("const var eh = Engine.createExpansionHandler();\n"
         "var seen = [];\n"
         "eh.setExpansionCallback(function(e) { seen.push(e ? e.getProperties().Name : \"void\"); });\n"
         "eh.setExpansionCallback(5);");   // no function: the callback stays

    // The callback arrives later than the call that caused it, so the tests wait for a total
    // number of entries. The number counts all calls since the start, not the new ones: 1 after
    // Beta, 2 after Alpha, 3 after clearing.
    auto waitForCalls = [this] (int n)
    {
        return runMessageLoopUntil ("the expansion callback", [this, n] { return (int) eval ("seen.length") >= n; });
    };

    // The return value tells whether the switch was accepted; it is there before the callback has
    // been waited for.
    EXPECT_EQ (eval ("Engine.setCurrentExpansion(\"Beta\")"), juce::var (true));
    ASSERT_TRUE (waitForCalls (1));
    EXPECT_EQ (handler().getCurrentExpansion()->getName(), "Beta");
    EXPECT_EQ (eval ("eh.getCurrentExpansion().getProperties().Name").toString(), "Beta");

    // By reference, then cleared: the callback gets void.
    EXPECT_EQ (eval ("eh.setCurrentExpansion(eh.getExpansion(\"Alpha\"))"), juce::var (true));
    ASSERT_TRUE (waitForCalls (2));
    // An empty name is a request to clear and succeeds, whereas an unknown name, tested below,
    // also leaves no current expansion but returns false.
    EXPECT_EQ (eval ("eh.setCurrentExpansion(\"\")"), juce::var (true));
    ASSERT_TRUE (waitForCalls (3));
    EXPECT_EQ (handler().getCurrentExpansion(), nullptr);

    EXPECT_EQ (json ("seen"), R"(["Beta", "Alpha", "void"])");

    // A name that matches nothing: false, and no expansion is current.
    run ("eh.setCurrentExpansion(\"Alpha\");");
    // Alpha has to be current before the unknown name is tried; otherwise the null pointer checked
    // afterwards would prove nothing.
    ASSERT_TRUE (waitForCalls (4));
    EXPECT_EQ (eval ("eh.setCurrentExpansion(\"Gamma\")"), juce::var (false));
    EXPECT_EQ (handler().getCurrentExpansion(), nullptr);

    // Neither a name nor a reference: false.
    run ("eh.setCurrentExpansion(\"Beta\");");
    // A value of the wrong kind is rejected before anything changes, so Beta stays current, unlike
    // after an unknown name.
    EXPECT_EQ (eval ("eh.setCurrentExpansion(42)"), juce::var (false));
    EXPECT_EQ (handler().getCurrentExpansion()->getName(), "Beta");
}

// Expansions stay disabled in this test: the error function works without any loaded expansion.
TEST_F (ExpansionScriptTest, MessagesReachTheErrorFunction)
{
    // The function adds " !" to critical messages. The expected text has none, so
    // setErrorMessage() passes its message on as not critical.
    run ("const var eh = Engine.createExpansionHandler();\n"
         "var messages = [];\n"
         "eh.setErrorFunction(function(text, critical) { messages.push(text + (critical ? \" !\" : \"\")); });\n"
         "eh.setErrorMessage(\"Disk full\");");

    ASSERT_TRUE (runMessageLoopUntil ("the error function", [this] { return (int) eval ("messages.length") >= 1; }));
    EXPECT_EQ (json ("messages"), R"(["Disk full"])");

    // A value that is no function keeps the function.
    run ("eh.setErrorFunction(5); eh.setErrorMessage(\"Still here\");");
    // Two entries in total: the earlier message stays in the list, and the second one shows that
    // the number 5 did not replace the function.
    ASSERT_TRUE (runMessageLoopUntil ("the kept error function", [this] { return (int) eval ("messages.length") >= 2; }));
    EXPECT_EQ (json ("messages"), R"(["Disk full", "Still here"])");
}

TEST_F (ExpansionScriptTest, ReferencesListResourcesAndReadAndWriteDataFilesInsideTheirFolder)
{
    enableExpansions();
    run ("const var alpha = Engine.createExpansionHandler().getExpansion(\"Alpha\");");

    // Sample maps are listed as pool references with the expansion's wildcard in front and without
    // the file extension, unlike presets, which are listed by their plain path.
    EXPECT_EQ (json ("alpha.getSampleMapList()"), R"(["{EXP::Alpha}Pad"])");
    EXPECT_EQ (json ("alpha.getImageList()"), "[]");
    EXPECT_EQ (json ("alpha.getMidiFileList()"), "[]");

    // A path gives an object only if it names a readable JSON file inside the data folder. Each
    // other case gives the same void value, printed as "null", so a script cannot tell a missing
    // file from a broken one.
    const struct { const char* path; const char* json; } reads[] =
    {
        { "settings.json", R"({"a": 1, "names": ["x"]})" },
        { "missing.json", "null" },
        { "sub", "null" },                              // a folder
        { "bad.json", "null" },
        { "", "null" },
        { "../expansion_info.xml", "null" },            // outside the data folder
        { "/etc/passwd", "null" },
    };

    for (const auto& r : reads)
        EXPECT_EQ (json ("alpha.loadDataFile(\"" + juce::String (r.path) + "\")"), r.json) << r.path;

    const auto dataFolder = expansionFolder.getChildFile ("A/AdditionalSourceCode");

    // Writing needs an existing parent folder inside the data folder and a target that is not a
    // folder itself. An existing file is replaced as a whole.
    const struct { const char* path; bool written; } writes[] =
    {
        { "sub/out.json", true },
        { "settings.json", true },                      // replaced
        { "nofolder/out.json", false },                 // no folders are made
        { "../escape.json", false },
        { "sub", false },
    };

    // The writes have to follow the reads, since they replace settings.json, whose first content
    // the reads expect.
    for (const auto& w : writes)
        EXPECT_EQ (eval ("alpha.writeDataFile(\"" + juce::String (w.path) + "\", { \"b\": [1, 2.5] })"), juce::var (w.written)) << w.path;

    // Reading back through the script shows that the content survives the round trip, with 1 still
    // a whole number and 2.5 still a fraction.
    EXPECT_EQ (json ("alpha.loadDataFile(\"sub/out.json\")"), R"({"b": [1, 2.5]})");
    EXPECT_EQ (json ("alpha.loadDataFile(\"settings.json\")"), R"({"b": [1, 2.5]})");
    // The refused paths are also checked on disk, since the result false alone would not show that
    // nothing was written.
    EXPECT_FALSE (expansionFolder.getChildFile ("A/escape.json").exists());
    EXPECT_FALSE (dataFolder.getChildFile ("nofolder").exists());
}

TEST_F (ExpansionScriptTest, TheSampleFolderMovesOnlyToAnotherFolder)
{
    enableExpansions();
    run ("const var alpha = Engine.createExpansionHandler().getExpansion(\"Alpha\");");

    // The folder in use before the move; passing it again must be refused.
    const auto before = expansion ("Alpha")->getSubDirectory (FileHandlerBase::Samples);
    // The folder lies beside the expansion folder, so it is outside what TearDown deletes and is
    // removed at the end of the test.
    const auto elsewhere = expansionFolder.getSiblingFile ("ElsewhereSamples");
    ASSERT_TRUE (elsewhere.createDirectory().wasOk());

    EXPECT_EQ (eval ("alpha.setSampleFolder(" + fileObject (before) + ")"), juce::var (false)) << "the current folder";
    // Refusing the current folder must also leave no link file behind in it.
    EXPECT_FALSE (before.getChildFile (FileHandlerBase::linkFileName).exists());
    EXPECT_EQ (eval ("alpha.setSampleFolder(\"" + elsewhere.getFullPathName() + "\")"), juce::var (false)) << "a text is no file";

    EXPECT_EQ (eval ("alpha.setSampleFolder(" + fileObject (elsewhere) + ")"), juce::var (true));
    // The new folder is checked twice, through the script reference and through the expansion
    // itself, so both have to agree on it.
    EXPECT_EQ (eval ("alpha.getSampleFolder().toString(0)").toString(), elsewhere.getFullPathName());
    EXPECT_EQ (expansion ("Alpha")->getSubDirectory (FileHandlerBase::Samples), elsewhere);

    elsewhere.deleteRecursively();
}

TEST_F (ExpansionScriptTest, AnUnloadedExpansionLeavesTheListAndItsReferenceKeepsWorking)
{
    enableExpansions();
    run ("const var eh = Engine.createExpansionHandler();\n"
         "var seen = [];\n"
         "eh.setExpansionCallback(function(e) { seen.push(e ? e.getProperties().Name : \"void\"); });\n"
         "const var alpha = eh.getExpansion(\"Alpha\");\n"
         "const var beta = eh.getExpansion(\"Beta\");");

    // Alpha is made current first, so that unloading the two shows both cases: Beta leaves without
    // touching the current expansion, and Alpha takes the current one with it.
    handler().setCurrentExpansion (expansion ("Alpha"), juce::sendNotificationSync);
    ASSERT_TRUE (runMessageLoopUntil ("the expansion callback", [this] { return (int) eval ("seen.length") >= 1; }));

    // Not the current one: only the lists change.
    run ("beta.unloadExpansion();");
    EXPECT_EQ (json ("Engine.getExpansionList().length"), "1");
    EXPECT_EQ (handler().getCurrentExpansion(), expansion ("Alpha"));

    run ("alpha.unloadExpansion();");
    EXPECT_EQ (handler().getNumExpansions(), 0);
    // Unloaded expansions move to a second list of the handler instead of being destroyed, which
    // is what lets the script references below still read their properties and presets.
    EXPECT_EQ (handler().getUnloadedExpansions().size(), 2);
    EXPECT_EQ (handler().getCurrentExpansion(), nullptr);
    ASSERT_TRUE (runMessageLoopUntil ("the callback of the cleared expansion", [this] { return (int) eval ("seen.length") >= 2; }));
    EXPECT_EQ (json ("seen"), R"(["Alpha", "void"])");

    EXPECT_EQ (eval ("alpha.getProperties().Name").toString(), "Alpha");
    EXPECT_EQ (json ("alpha.getUserPresetList()"), R"(["Bank/Lead"])");

    run ("alpha.unloadExpansion();");     // not in the list any more: nothing happens
    // Still 2: a repeated unload must not enter the same expansion a second time.
    EXPECT_EQ (handler().getUnloadedExpansions().size(), 2);
}

// The steps are sent by calling the handler's report methods directly, so the test controls their
// order and content without unpacking a real package.
TEST_F (ExpansionScriptTest, AnInstallReportsItsStepsToTheLastInstallCallback)
{
    enableExpansions();
    const auto package = expansionFolder.getSiblingFile ("NoMetadata.pack");
    ASSERT_TRUE (package.replaceWithText ("not a package"));

    // record() turns each state into a plain array: the status, the expansion's name or "void",
    // and the names of both folders. toString(3) gives a folder's name without its path, so the
    // target reads "A".
    run ("const var eh = Engine.createExpansionHandler();\n"
         "var steps = [];\n"
         "var ignored = [];\n"
         "const var package = " + fileObject (package) + ";\n"
         "function record(s) { steps.push([s.Status, s.Expansion ? s.Expansion.getProperties().Name : \"void\",\n"
         "                                 s.TargetFolder.toString(3), s.SampleFolder.toString(3)]); }");

    // Without an install callback nothing follows the install; a package without a target
    // installs nothing.
    takeConsole();
    EXPECT_EQ (eval ("eh.installExpansionFromPackage(package, FileSystem.Expansions)"), juce::var (false));
    // A file name as text is not a file object and is refused in the same way.
    EXPECT_EQ (eval ("eh.installExpansionFromPackage(\"NoMetadata.pack\", FileSystem.Expansions)"), juce::var (false));
    EXPECT_EQ (takeConsole(), "") << "the reports of bad arguments are silent";

    // The second install state replaces the first: each step arrives once.
    run ("eh.setInstallCallback(function(s) { ignored.push(s.Status); });\n"
         "eh.installExpansionFromPackage(package, FileSystem.Expansions);\n"
         "eh.setInstallCallback(record);\n"
         "eh.installExpansionFromPackage(package, FileSystem.Expansions);");

    // The installer's reports, as the sample-loading thread sends them.
    const auto alphaFolder = expansionFolder.getChildFile ("A");
    // The arguments are the target folder, the package and the sample folder. No expansion is
    // passed, so the first step is recorded with "void".
    handler().sendInstallStarted (alphaFolder, package, expansionFolder);
    ASSERT_TRUE (runMessageLoopUntil ("the start report", [this] { return (int) eval ("steps.length") >= 1; }));
    handler().sendInstallFinished (expansion ("Alpha"));
    // Waits for the last entry to have status 2 and not for a fixed count, since running reports
    // may arrive between the start and the end.
    ASSERT_TRUE (runMessageLoopUntil ("the end report", [this] { return (int) eval ("steps[steps.length - 1][0]") == 2; }));

    auto steps = eval ("steps");
    ASSERT_TRUE (steps.isArray());
    // The start has status 0 and no expansion yet; the end, checked next, has status 2 and names
    // Alpha, whose root is the target folder.
    EXPECT_EQ (juce::JSON::toString (steps[0], true), R"([0, "void", "A", ")" + expansionFolder.getFileName() + R"("])");
    EXPECT_EQ (juce::JSON::toString (steps[steps.size() - 1], true), R"([2, "Alpha", "A", ")" + expansionFolder.getFileName() + R"("])");

    // The loop leaves out the first and the last entry. With only two steps it does not run, so
    // having no running reports is accepted too.
    for (int i = 1; i + 1 < steps.size(); ++i)
        EXPECT_EQ ((int) steps[i][0], 1) << "between the start and the end only running reports";

    // An end whose expansion is not in the target folder reports none.
    run ("steps = [];");
    // Both reports are sent back to back without running the message loop in between, so the
    // second entry is expected to be the end.
    handler().sendInstallStarted (alphaFolder, package, expansionFolder);
    handler().sendInstallFinished (expansion ("Beta"));
    ASSERT_TRUE (runMessageLoopUntil ("the second end report", [this] { return (int) eval ("steps.length") >= 2; }));
    EXPECT_EQ ((int) eval ("steps[1][0]"), 2);
    EXPECT_EQ (eval ("steps[1][1]").toString(), "void");

    // Messages still waiting are delivered first, so that a late call of the replaced callback
    // would show up in "ignored".
    dispatchPendingMessages();
    EXPECT_EQ (json ("ignored"), "[]");
    package.deleteFile();
}

TEST_F (ExpansionScriptTest, WithoutAnExistingSampleFolderAPackageInstallsNothing)
{
    enableExpansions();
    // The package has well-formed metadata with the target folder "G", so the sample folder is the
    // only reason left for refusing the install.
    const auto package = writePackage ("IntoGamma.pack", R"({"KxiName": "G"})");
    const auto target = expansionFolder.getChildFile ("G");
    const auto missing = expansionFolder.getSiblingFile ("NoSamplesHere");
    ASSERT_FALSE (missing.exists());

    run ("const var eh = Engine.createExpansionHandler();\n"
         "var steps = [];\n"
         "eh.setInstallCallback(function(s) { steps.push(s.Status); });\n"
         "const var package = " + fileObject (package) + ";");

    struct Case { const char* name; juce::String sampleFolder; };

    const Case cases[] = {
        { "a folder that does not exist", fileObject (missing) },
        { "a number that names no folder", "3" },
        { "another number", "7" },
        { "a text", "\"Samples\"" },
    };

    // Empties the console, so the check at the end covers only the refused installs.
    takeConsole();

    for (const auto& c : cases)
    {
        // Checked one by one: an install that started would write where nobody chose.
        ASSERT_EQ (eval ("eh.installExpansionFromPackage(package, " + c.sampleFolder + ")"), juce::var (false)) << c.name;
    }

    // Work that an install had handed to the sample-loading thread has run by now.
    std::atomic<bool> loadingThreadDone { false };
    // This job queues behind any install work on the same thread, so once it has run, such work
    // would have left its traces. The flag is atomic because the loading thread sets it while the
    // message thread reads it.
    mc.getKillStateHandler().deferToThread (mc.getMainSynthChain(), [&loadingThreadDone] (Processor*)
    {
        loadingThreadDone = true;
        return SafeFunctionCall::succeeded;
    }, TargetThread::SampleLoadingThread);

    ASSERT_TRUE (runMessageLoopUntil ("the sample-loading thread", [&loadingThreadDone] { return loadingThreadDone.load(); }));
    dispatchPendingMessages();

    // Neither the target nor the missing sample folder may appear: a refused install creates no
    // folders on the way.
    EXPECT_FALSE (target.exists());
    EXPECT_FALSE (missing.exists());
    EXPECT_EQ (json ("steps"), "[]");
    EXPECT_EQ (takeConsole(), "") << "the report is silent";
    package.deleteFile();
}

/** The expansion of the folder "A" is of the second type, one that a package installs; the
    others are file-based.
*/
struct PackedTestExpansion : public Expansion
{
    using Expansion::Expansion;
    // The type depends on the folder's name and not on the info file. The 1 is the number that
    // scripts know as Intermediate.
    int getExpansionType() const override               { return getRootFolder().getFileName() == "A" ? 1 : FileBased; }
};

// A package finds its expansion by the folder named in its metadata, and only a packed expansion
// is handed out. The three packages cover a packed match, a file-based match and no match.
TEST_F (ExpansionScriptTest, APackageNamesTheExpansionItInstallsWhenThatOneIsPacked)
{
    const auto intoAlpha = writePackage ("IntoAlpha.pack", R"({"KxiName": "A", "Version": "1.0"})");
    const auto intoBeta = writePackage ("IntoBeta.pack", R"({"KxiName": "B"})");
    const auto intoGamma = writePackage ("IntoGamma.pack", R"({"KxiName": "G"})");
    const auto noMetadata = expansionFolder.getSiblingFile ("NoMetadata.pack");
    ASSERT_TRUE (noMetadata.replaceWithText ("not a package"));

    // The script text uses "eh", which is declared further down, so lookUp may only be called
    // after that declaration has run.
    const auto lookUp = [this] (const juce::File& package)
    {
        return eval ("eh.getExpansionForInstallPackage(" + fileObject (package) + ")");
    };

    // enableExpansions() is not used here because it would set the plain Expansion type, which
    // makes both expansions file-based.
    handler().setExpansionType<PackedTestExpansion>();
    // Type 1 has to be allowed before the scan for the packed Alpha to be listed beside Beta.
    handler().setAllowedExpansionTypes ({ 0, 1 });
    ASSERT_TRUE (handler().scanForNewExpansions());
    dispatchPendingMessages();

    run ("const var eh = Engine.createExpansionHandler();\n"
         "var messages = [];\n"
         "eh.setErrorFunction(function(text, critical) { messages.push(text + (critical ? \" !\" : \"\")); });");

    // The package's target folder names the packed Alpha; Beta is file-based: nothing to hand
    // out.
    EXPECT_TRUE (lookUp (intoBeta).isVoid());
    EXPECT_EQ (eval ("eh.getExpansionForInstallPackage(" + fileObject (intoAlpha) + ").getProperties().Name").toString(), "Alpha");
    EXPECT_TRUE (lookUp (intoGamma).isVoid()) << "no expansion lives in the package's folder";

    // A file without metadata reports that to the error function and finds nothing.
    EXPECT_TRUE (lookUp (noMetadata).isVoid());
    ASSERT_TRUE (runMessageLoopUntil ("the error function", [this] { return (int) eval ("messages.length") >= 1; }));
    // One message only: the look-ups for Beta and "G" found nothing either, but that is an
    // ordinary answer and reports no error.
    EXPECT_EQ (json ("messages"), R"(["Can't read metadata of package"])");

    // Anything but a file object is refused, silently.
    takeConsole();
    EXPECT_TRUE (eval ("eh.getExpansionForInstallPackage(\"IntoAlpha.pack\")").isVoid());
    EXPECT_EQ (takeConsole(), "");

    for (const auto& f : { intoAlpha, intoBeta, intoGamma, noMetadata })
        f.deleteFile();
}

} // namespace kobu::test
