// One expansion: its info file, its sub-folders and their redirects, its file lists and the
// loading of a pool's folder.

#include "PoolTestHelpers.h"

namespace kobu::test
{

// The tests build their expansions straight from a folder instead of through the handler's scan,
// so each one controls which files exist before initialise runs.
class ExpansionTest : public ProductFolderTest
{
protected:
    void SetUp() override
    {
        ProductFolderTest::SetUp();
        mc = std::make_unique<PoolTestController>();
    }

    void TearDown() override
    {
        // The expansions are locals of the test bodies and hold a pointer to the controller; they
        // are gone by the time it is destroyed here.
        mc.reset();
        ProductFolderTest::TearDown();
    }

    juce::File createFolder (const juce::String& name)
    {
        auto f = temp.getChildFile (name);
        f.createDirectory();
        return f;
    }

    TemporaryFolder temp;
    std::unique_ptr<PoolTestController> mc;
};

TEST_F (ExpansionTest, AFolderIsAnExpansionWhenItHoldsOneOfTheInfoFiles)
{
    for (auto name : { "expansion_info.xml", "info.kxi", "info.kxp" })
    {
        // Each info file gets a folder of its own, so one found earlier cannot make the next check
        // pass. The check before the file is created shows that the file makes the difference.
        auto folder = createFolder (juce::String ("with ") + name);
        EXPECT_FALSE (Expansion::isValidExpansion (folder));
        folder.getChildFile (name).create();
        EXPECT_TRUE (Expansion::isValidExpansion (folder)) << name;
    }

    // A folder of that name does not count.
    auto folder = createFolder ("with a folder");
    folder.getChildFile ("info.kxi").createDirectory();
    EXPECT_FALSE (Expansion::isValidExpansion (folder));
}

TEST_F (ExpansionTest, AnEmptyInfoFileGetsTheDefaultsInTheirOrder)
{
    // The dot is deliberate: the default name drops what follows it, so "Drums.old" becomes
    // "Drums", and the wildcard is built from that name.
    auto root = createFolder ("Drums.old");
    auto info = root.getChildFile ("expansion_info.xml");
    info.create();

    Expansion e (mc.get(), root);
    ASSERT_TRUE (e.initialise().wasOk());

    EXPECT_EQ (e.getName(), "Drums");
    EXPECT_EQ (e.getWildcard(), "{EXP::Drums}");

    auto xml = juce::parseXML (info);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "ExpansionInfo");

    const juce::StringArray expectedOrder { "Name", "Version", "ProjectName", "ProjectVersion", "Tags" };
    // The counts must agree before the loop, otherwise an extra attribute after the expected ones
    // would go unnoticed.
    ASSERT_EQ (xml->getNumAttributes(), expectedOrder.size());

    for (int i = 0; i < expectedOrder.size(); ++i)
        EXPECT_EQ (xml->getAttributeName (i), expectedOrder[i]);

    EXPECT_EQ (xml->getStringAttribute ("Version"), "1.0.0");
    EXPECT_EQ (xml->getStringAttribute ("ProjectName"), KOBU_PRODUCT_NAME);

    // Written with "\n" line ends and the default header.
    auto text = info.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<ExpansionInfo"));
    EXPECT_FALSE (text.contains ("\r"));
}

TEST_F (ExpansionTest, ExistingPropertiesSurviveAndMissingDefaultsFollowThem)
{
    auto root = createFolder ("Strings");
    auto info = root.getChildFile ("expansion_info.xml");
    // Name and Version are defaults that are already present, Custom is none of the defaults, and
    // ProjectName, ProjectVersion and Tags are missing.
    info.replaceWithText ("<?xml version=\"1.0\"?><ExpansionInfo Name=\"Lush Strings\" Custom=\"keep me\" Version=\"2.0.0\"/>");

    {
        // The inner block ends the expansion's life before the file is read a second time below.
        Expansion e (mc.get(), root);
        e.initialise();

        auto xml = juce::parseXML (info);
        ASSERT_NE (xml, nullptr);

        // The three existing attributes keep their order, with Custom still between the two
        // defaults, and the three missing ones are added at the end.
        const juce::StringArray expectedOrder { "Name", "Custom", "Version", "ProjectName", "ProjectVersion", "Tags" };
        ASSERT_EQ (xml->getNumAttributes(), expectedOrder.size());

        for (int i = 0; i < expectedOrder.size(); ++i)
            EXPECT_EQ (xml->getAttributeName (i), expectedOrder[i]);

        EXPECT_EQ (xml->getStringAttribute ("Custom"), "keep me");
        EXPECT_EQ (xml->getStringAttribute ("Version"), "2.0.0");
        EXPECT_EQ (e.getName(), "Lush Strings");

        // This changes only the tree in memory. Nothing in the test saves it, so the value can
        // reach the file only when the expansion is destroyed.
        e.getData()->v.setProperty ("Tags", "warm", nullptr);
    }

    // A change to the properties reaches the file when the expansion goes.
    auto xml = juce::parseXML (info);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("Tags"), "warm");
}

TEST_F (ExpansionTest, APackedInfoFileKeepsTheXmlFileFromBeingWritten)
{
    auto root = createFolder ("Packed");
    // The content is no readable XML, and initialising copes with that: the name falls back to
    // that of the folder.
    root.getChildFile ("info.kxi").replaceWithText ("packed");

    Expansion e (mc.get(), root);
    e.initialise();

    EXPECT_EQ (e.getName(), "Packed");
    EXPECT_FALSE (root.getChildFile ("expansion_info.xml").exists());

    // Its sub-folders are made all the same.
    for (auto type : { FileHandlerBase::Samples, FileHandlerBase::AdditionalSourceCode, FileHandlerBase::AudioFiles,
                       FileHandlerBase::Images, FileHandlerBase::SampleMaps, FileHandlerBase::MidiFiles, FileHandlerBase::UserPresets })
    {
        auto folder = root.getChildFile (FileHandlerBase::getSubDirectoryName (type));
        EXPECT_TRUE (folder.isDirectory()) << folder.getFileName();
        EXPECT_EQ (e.getSubDirectory (type), folder);
    }

    // Scripts is not among an expansion's folders, so the answer is an empty File and not a path
    // inside the root.
    EXPECT_EQ (e.getSubDirectory (FileHandlerBase::Scripts), juce::File());
}

TEST_F (ExpansionTest, SubFolderRedirects)
{
    RecordingDialogs dialogs;
    // Stands for a user who cancels. The dialogs have to be in place before initialise, which
    // already asks about the missing folder.
    dialogs.answer = false;

    auto root = createFolder ("Redirected");
    root.getChildFile ("info.kxi").create();

    auto samples = root.getChildFile ("Samples/");
    auto images = root.getChildFile ("Images/");
    auto audio = root.getChildFile ("AudioFiles/");
    auto midi = root.getChildFile ("MidiFiles/");
    samples.createDirectory();
    images.createDirectory();
    audio.createDirectory();
    midi.createDirectory();

    auto globalSamples = createFolder ("GlobalSamples");
    // Set before the expansion is initialised, because the placeholder in the Samples link is
    // replaced by this folder when the links are resolved.
    FrontendHandler::setSampleFolder (globalSamples);

    auto imageTarget = createFolder ("ImageTarget");

    // One link for each outcome: a placeholder, an absolute path that exists, a relative path, and
    // an absolute path to nothing.
    samples.getChildFile ("LinkOSX").replaceWithText ("{GLOBAL_SAMPLE_FOLDER}");
    images.getChildFile ("LinkOSX").replaceWithText (imageTarget.getFullPathName());
    audio.getChildFile ("LinkOSX").replaceWithText ("relative/path");
    midi.getChildFile ("LinkOSX").replaceWithText (temp.getChildFile ("gone").getFullPathName());

    Expansion e (mc.get(), root);
    e.initialise();

    // Asks the expansion for its list at each call, so the same lambda shows the new state after
    // the folders are resolved again. A type that is not listed gives a default entry, which
    // matches none of the expected folders.
    auto entryOf = [&] (FileHandlerBase::DirectoryType type)
    {
        for (const auto& d : e.getSubDirectories())
            if (d.type == (int) type)
                return d;

        return FileHandlerBase::SubDirectory();
    };

    EXPECT_EQ (entryOf (FileHandlerBase::Samples).folder, globalSamples);
    EXPECT_TRUE (entryOf (FileHandlerBase::Samples).isReference);
    EXPECT_EQ (entryOf (FileHandlerBase::Images).folder, imageTarget);

    // A relative redirect is not followed.
    EXPECT_EQ (entryOf (FileHandlerBase::AudioFiles).folder, audio);
    // The folder falls back to the expansion's own, yet the entry still counts as a reference
    // because a link file is there.
    EXPECT_TRUE (entryOf (FileHandlerBase::AudioFiles).isReference);

    // A redirect to a missing folder asks for a new one; cancelled, the missing one stays.
    EXPECT_EQ (entryOf (FileHandlerBase::MidiFiles).folder, temp.getChildFile ("gone"));
    EXPECT_TRUE (dialogs.questions.contains ("Missing Sample Folder"));

    // Confirmed with a chosen folder, it is used and the sample redirect points there.
    auto chosen = createFolder ("Chosen");
    dialogs.answer = true;
    dialogs.folderToChoose = chosen;
    // Cancelling left the link to the missing folder in place, so resolving again meets it once
    // more and asks again, this time with a folder to choose.
    e.resolveSubDirectories();

    EXPECT_EQ (entryOf (FileHandlerBase::MidiFiles).folder, chosen);
    EXPECT_EQ (samples.getChildFile ("LinkOSX").loadFileAsString(), chosen.getFullPathName());
}

TEST_F (ExpansionTest, AMissingRedirectChosenLaterIsKeptAndResolvedOnce)
{
    // Holds each question back until the test answers it, so the state between asking and choosing
    // can be checked.
    DeferredDialogs dialogs;

    auto root = createFolder ("Later");
    root.getChildFile ("info.kxi").create();
    auto midi = root.getChildFile ("MidiFiles/");
    midi.createDirectory();
    root.getChildFile ("Samples/").createDirectory();
    midi.getChildFile ("LinkOSX").replaceWithText (temp.getChildFile ("gone").getFullPathName());

    Expansion e (mc.get(), root);
    e.initialise();

    const auto folderOf = [&] (FileHandlerBase::DirectoryType type)
    {
        for (const auto& d : e.getSubDirectories())
            if (d.type == (int) type)
                return d.folder;

        return juce::File();
    };

    // Asked without waiting: the missing folder stands until the user answers.
    ASSERT_EQ (dialogs.answers.size(), 1u);
    EXPECT_EQ (folderOf (FileHandlerBase::MidiFiles), temp.getChildFile ("gone"));

    // Confirming only opens the second step: the folder choice now waits in its own list until
    // choose is called.
    dialogs.answer (true);
    ASSERT_EQ (dialogs.choices.size(), 1u);

    auto chosen = createFolder ("ChosenLater");
    dialogs.choose (chosen);

    // The choice is kept in the redirect, the folders are resolved again, and nobody is asked
    // a second time.
    EXPECT_EQ (folderOf (FileHandlerBase::MidiFiles), chosen);
    EXPECT_EQ (midi.getChildFile ("LinkOSX").loadFileAsString(), chosen.getFullPathName());
    // Resolving again reads the link with the chosen folder, which exists, so there is no reason
    // for a new question.
    EXPECT_TRUE (dialogs.answers.empty());
    EXPECT_EQ (dialogs.questions.size(), 2);
}

TEST_F (ExpansionTest, FileListsMatchTheTypesPatternsCaseSensitively)
{
    auto root = createFolder ("Lists");
    root.getChildFile ("info.kxi").create();

    Expansion e (mc.get(), root);
    e.initialise();

    auto images = root.getChildFile ("Images");

    // "a.PNG" and "sub/c.png" match, which shows that all capitals, all small letters and
    // sub-folders are covered. "d.Png" mixes the cases and "b.jpeg" has another ending, so both
    // are left out.
    for (auto name : { "a.PNG", "b.jpeg", "sub/c.png", "d.Png" })
    {
        images.getChildFile (name).getParentDirectory().createDirectory();
        images.getChildFile (name).create();
    }

    juce::StringArray names;

    for (const auto& f : e.getFileList (FileHandlerBase::Images))
        names.add (f.getRelativePathFrom (images));

    // The order in which a folder is listed is not fixed, so the names are sorted before the
    // comparison.
    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ({ "a.PNG", "sub/c.png" }));

    // A type without a folder lists nothing (and never the working folder).
    EXPECT_TRUE (e.getFileList (FileHandlerBase::Scripts).isEmpty());
}

TEST_F (ExpansionTest, InitialisingLoadsTheSampleMapsAndMidiFilesOfItsFolders)
{
    // In the expansion folder, so that its files get "{EXP::Loaded}" references.
    auto root = mc->getExpansions().getExpansionFolder().getChildFile ("Loaded");
    root.createDirectory();
    root.getChildFile ("expansion_info.xml").replaceWithText ("<ExpansionInfo Name=\"Loaded\"/>");

    Expansion e (mc.get(), root);
    // The first call makes the sub-folders that the files below are written into. There is nothing
    // to load yet.
    e.initialise();

    writeSampleMapFile (root.getChildFile ("SampleMaps/Long.xml"), createSampleMap ("Long", { "{EXP::Loaded}a.wav" }));
    writeSampleMapFile (root.getChildFile ("SampleMaps/Short.xml"), createSampleMap ("Short", {}));

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (96);
    midi.addTrack (juce::MidiMessageSequence());
    juce::FileOutputStream out (root.getChildFile ("MidiFiles/groove.mid"));
    midi.writeTo (out);
    // The stream is still open when initialise reads the file, so without the flush part of it
    // could still be in the buffer.
    out.flush();

    RecordingPoolListener listener;
    auto& maps = e.getPoolCollection()->getSampleMapPool();
    // Added after the first initialise, so the listener hears only about the second one, which
    // finds the files.
    maps.addListener (&listener);

    e.initialise();

    EXPECT_EQ (maps.getNumLoadedFiles(), 2);
    EXPECT_EQ (e.getPoolCollection()->getMidiFilePool().getNumLoadedFiles(), 1);

    juce::StringArray references;

    for (int i = 0; i < maps.getNumLoadedFiles(); ++i)
        references.add (maps.getReference (i).getReferenceString());

    references.sort (false);
    // The reference drops the folder and the ending: "SampleMaps/Long.xml" becomes
    // "{EXP::Loaded}Long".
    EXPECT_EQ (references, juce::StringArray ({ "{EXP::Loaded}Long", "{EXP::Loaded}Short" }));

    // One Added message for the whole folder.
    dispatchPendingMessages();
    EXPECT_EQ (listener.events, juce::StringArray ({ "Added" }));

    // References relative to a sub-folder, but only inside it.
    EXPECT_EQ (e.createReferenceForFile ("Long.xml", FileHandlerBase::SampleMaps).getReferenceString(), "{EXP::Loaded}Long");
    // From SampleMaps, two steps up lead out of "Loaded" into the folder that holds it, so the
    // result is invalid and not a reference to a file outside the expansion.
    EXPECT_EQ (e.createReferenceForFile ("../../x.xml", FileHandlerBase::SampleMaps).getMode(), PoolHelpers::Reference::Invalid);
}

} // namespace kobu::test
