// Resolution of resource references: wildcards, absolute paths, expansions, embedded items,
// hashes, and the refusal of paths that climb out of their folder.

#include "PoolTestHelpers.h"

namespace kobu::test
{

using Reference = PoolHelpers::Reference;
using Type = FileHandlerBase::DirectoryType;

// Turns texts and paths into references and checks the mode, normalised text, file and hash that
// come out. The fixture points the frontend at a temporary sample folder and lays out one
// expansion on disk, which is not known to the controller until loadExpansions() scans for it.
// Tests can therefore resolve the same path before and after that scan. The two plain tests at the
// end cover the path checks by themselves, without a controller.
class PoolReferenceTest : public ProductFolderTest
{
protected:
    void SetUp() override
    {
        ProductFolderTest::SetUp();

        sampleFolder = temp.getChildFile ("Samples");
        sampleFolder.createDirectory();
        FrontendHandler::setSampleFolder (sampleFolder);

        mc = std::make_unique<PoolTestController>();
        // Expansions have to be enabled by setting a type; with the Disabled type the
        // {EXP::Strings} texts no longer resolve.
        mc->getExpansions().setExpansionType<Expansion>();

        expansionRoot = mc->getExpansions().getExpansionFolder().getChildFile ("Strings");
        expansionRoot.createDirectory();
        expansionRoot.getChildFile ("expansion_info.xml").replaceWithText ("<ExpansionInfo Name=\"Strings\"/>");
    }

    void TearDown() override
    {
        // Destroys the controller before the base class undoes its own setup. Left to the member's
        // destructor, it would go only after TearDown() had finished.
        mc.reset();
        ProductFolderTest::TearDown();
    }

    // Returns void because the ASSERT macros need it. The second check makes sure that the scan
    // found this expansion and not just any.
    void loadExpansions()
    {
        ASSERT_TRUE (mc->getExpansions().scanForNewExpansions());
        ASSERT_NE (mc->getExpansions().getExpansionForWildcardReference ("{EXP::Strings}"), nullptr);
    }

    Reference make (const juce::String& text, Type type)
    {
        return Reference (mc.get(), text, type);
    }

    TemporaryFolder temp;
    juce::File sampleFolder, expansionRoot;
    std::unique_ptr<PoolTestController> mc;
};

TEST_F (PoolReferenceTest, WildcardTextsResolveByTypeAndStayInsideTheirFolder)
{
    loadExpansions();

    const auto audioFolder = FrontendHandler::getAudioFilesFolder();
    const auto expansionSamples = expansionRoot.getChildFile ("Samples");

    struct Case
    {
        juce::String text;
        Type type;
        Reference::Mode mode;
        // Together with the mode this tells two kinds of invalid reference apart: a refused path
        // keeps its text, while a text that resolves to nothing has it emptied.
        juce::String reference;   // the normalised text
        juce::File file;
    };

    // One wildcard can mean different things by type. {PROJECT_FOLDER}Kick.wav as a sample is a
    // file in the sample folder, but {PROJECT_FOLDER}logo.png as an image is an embedded item
    // without a file. An unknown expansion is invalid for a sample, yet for a sample map it still
    // gives an embedded item.
    const Case cases[] =
    {
        { "",                                   Type::Images,     Reference::Invalid,       "",                          {} },
        { "{PROJECT_FOLDER}Kick.wav",           Type::Samples,    Reference::ProjectFile,   "{PROJECT_FOLDER}Kick.wav",  sampleFolder.getChildFile ("Kick.wav") },
        { "{PROJECT_FOLDER}Map1",               Type::SampleMaps, Reference::EmbeddedItem,  "{PROJECT_FOLDER}Map1",      {} },
        { "Map1",                               Type::SampleMaps, Reference::EmbeddedItem,  "Map1",                      {} },
        { "{PROJECT_FOLDER}logo.png",           Type::Images,     Reference::EmbeddedItem,  "{PROJECT_FOLDER}logo.png",  {} },
        { "{SAMPLE_FOLDER}Sub\\Kick.wav",       Type::AudioFiles, Reference::ProjectFile,   "{SAMPLE_FOLDER}Sub\\Kick.wav", sampleFolder.getChildFile ("Sub/Kick.wav") },
        { "{SAMPLE_FOLDER}Sub\\Kick.wav",       Type::Samples,    Reference::Invalid,       "",                          {} },
        { "{AUDIO_FILES}Loop.wav",              Type::AudioFiles, Reference::AbsoluteFile,  "{AUDIO_FILES}Loop.wav",     audioFolder.getChildFile ("Loop.wav") },
        { "{AUDIO_FILES}Loop.wav",              Type::Images,     Reference::Invalid,       "",                          {} },
        { "{EXP::Strings}Long/Violin.wav",      Type::Samples,    Reference::ExpansionFile, "{EXP::Strings}Long/Violin.wav", expansionSamples.getChildFile ("Long/Violin.wav") },
        { "{EXP::Other}Long/Violin.wav",        Type::Samples,    Reference::Invalid,       "",                          {} },
        { "{EXP::Other}Long",                   Type::SampleMaps, Reference::EmbeddedItem,  "{EXP::Other}Long",          {} },
        { "Kick.wav",                           Type::AudioFiles, Reference::Invalid,       "",                          {} },

        // Paths from files never leave the folder of their wildcard.
        { "{EXP::Strings}../../secret.wav",     Type::Samples,    Reference::Invalid,       "{EXP::Strings}../../secret.wav", {} },
        { "{EXP::Strings}Long/../../../x.wav",  Type::Samples,    Reference::Invalid,       "{EXP::Strings}Long/../../../x.wav", {} },
        { "{PROJECT_FOLDER}..\\outside.wav",    Type::Samples,    Reference::Invalid,       "{PROJECT_FOLDER}..\\outside.wav", {} },
        { "{SAMPLE_FOLDER}../../outside.wav",   Type::AudioFiles, Reference::Invalid,       "{SAMPLE_FOLDER}../../outside.wav", {} },
        { "{AUDIO_FILES}/etc/passwd",           Type::AudioFiles, Reference::Invalid,       "{AUDIO_FILES}/etc/passwd",  {} },
        { "{EXP::Strings}~/secret.wav",         Type::Samples,    Reference::Invalid,       "{EXP::Strings}~/secret.wav", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text + " as type " + juce::String ((int) c.type));
        auto r = make (c.text, c.type);

        EXPECT_EQ (r.getMode(), c.mode);
        EXPECT_EQ (r.getReferenceString(), c.reference);
        EXPECT_EQ (r.getFile(), c.file);
        // The hash follows the normalised text, not the input, so invalid references with an empty
        // text all share the hash 0.
        EXPECT_EQ (r.getHashCode(), Reference::getHashForText (c.reference));
        EXPECT_EQ (r.getFileType(), c.type);
    }
}

TEST_F (PoolReferenceTest, AbsolutePathsBecomeWildcardReferencesInsideTheSampleFolderAndExpansions)
{
    // Neither this file nor the map below is created: resolution works on the path alone and does
    // not need the file to exist.
    const auto kick = sampleFolder.getChildFile ("Drums/Kick.wav");
    const auto longMap = expansionRoot.getChildFile ("SampleMaps/Long.xml");

    // Not loaded: the expansion's name comes from its info file.
    auto fromInfoFile = make (longMap.getFullPathName(), Type::SampleMaps);
    EXPECT_EQ (fromInfoFile.getMode(), Reference::ExpansionFile);
    EXPECT_EQ (fromInfoFile.getReferenceString(), "{EXP::Strings}Long");

    loadExpansions();

    struct Case
    {
        juce::File file;
        Type type;
        Reference::Mode mode;
        juce::String reference;
    };

    // The expansion's subfolder is dropped because the type implies it: Images/a.png becomes
    // {EXP::Strings}a.png. A sample map loses its extension too, so SampleMaps/Long.xml becomes
    // {EXP::Strings}Long. The sample folder's wildcard is used for audio files, but the same path
    // taken as an image stays absolute.
    const Case cases[] =
    {
        { kick,     Type::AudioFiles, Reference::ProjectFile,   "{SAMPLE_FOLDER}Drums/Kick.wav" },
        { kick,     Type::Images,     Reference::AbsoluteFile,  kick.getFullPathName() },
        { longMap,  Type::SampleMaps, Reference::ExpansionFile, "{EXP::Strings}Long" },
        { expansionRoot.getChildFile ("Images/a.png"), Type::Images, Reference::ExpansionFile, "{EXP::Strings}a.png" },
        { temp.getChildFile ("elsewhere.wav"), Type::AudioFiles, Reference::AbsoluteFile, temp.getChildFile ("elsewhere.wav").getFullPathName() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFullPathName());
        auto r = make (c.file.getFullPathName(), c.type);

        EXPECT_EQ (r.getMode(), c.mode);
        EXPECT_EQ (r.getReferenceString(), c.reference);
        EXPECT_EQ (r.getFile(), c.file);
    }
}

TEST_F (PoolReferenceTest, ExpansionFilesResolveOnlyWhileExpansionsAreEnabled)
{
    loadExpansions();
    EXPECT_EQ (make ("{EXP::Strings}a.png", Type::Images).getMode(), Reference::ExpansionFile);

    // Switches expansions off after they were loaded. The references below are made anew, since
    // resolution happens when a reference is built.
    mc->getExpansions().setExpansionType<ExpansionHandler::Disabled>();

    EXPECT_EQ (make ("{EXP::Strings}a.png", Type::Images).getMode(), Reference::Invalid);

    // An absolute path inside the expansion folder is an ordinary file then.
    auto absolute = make (expansionRoot.getChildFile ("Images/a.png").getFullPathName(), Type::Images);
    EXPECT_EQ (absolute.getMode(), Reference::AbsoluteFile);
}

TEST_F (PoolReferenceTest, EqualityHashValidityAndDragDescription)
{
    // Equal texts are equal references, whatever their type.
    EXPECT_TRUE (make ("{PROJECT_FOLDER}a.png", Type::Images) == make ("{PROJECT_FOLDER}a.png", Type::Samples));
    // Each character multiplies the hash so far by 101 and adds its code point: 97 for "a", then
    // 97 * 101 + 98 = 9895.
    EXPECT_EQ (Reference::getHashForText ("ab"), 97 * 101 + 98);
    EXPECT_EQ (Reference::getHashForText (""), 0);

    // The hash wraps around at 64 bits instead of overflowing.
    juce::uint64 expected = 0;
    // Forty pairs make 80 characters, far more than 64 bits can hold at a factor of 101 each. The
    // second character of a pair takes two bytes in UTF-8, so a hash over bytes would differ from
    // one over characters.
    const juce::String longText = juce::String::repeatedString (juce::String::fromUTF8 ("z\xc3\xa9"), 40);

    // Repeats the calculation in unsigned arithmetic, where wrapping is defined; signed overflow
    // would be undefined behaviour.
    for (auto p = longText.getCharPointer(); ! p.isEmpty();)
        expected = expected * 101u + (juce::uint64) p.getAndAdvance();

    EXPECT_EQ ((juce::uint64) Reference::getHashForText (longText), expected);

    // An absolute file is valid only while it exists.
    auto file = temp.getChildFile ("x.png");
    // Built before the file exists and not rebuilt afterwards: isValid() looks at the disk when it
    // is called, so its answer changes for the same object.
    auto absolute = make (file.getFullPathName(), Type::Images);
    EXPECT_FALSE (absolute.isValid());
    file.create();
    EXPECT_TRUE (absolute.isValid());
    EXPECT_FALSE (Reference().isValid());

    // Drag descriptions keep everything but the id and the pool.
    auto original = make ("{PROJECT_FOLDER}Kick.wav", Type::Samples);
    Reference copy (original.createDragDescription());

    EXPECT_EQ (copy.getReferenceString(), original.getReferenceString());
    EXPECT_EQ (copy.getFile(), original.getFile());
    EXPECT_EQ (copy.getMode(), original.getMode());
    EXPECT_EQ (copy.getFileType(), original.getFileType());
    EXPECT_EQ (copy.getHashCode(), original.getHashCode());
    EXPECT_TRUE (copy.getId().isNull());

    // A drag description may come from anywhere, so a value that isn't an object gives an invalid
    // reference instead of failing.
    EXPECT_EQ (Reference (juce::var ("not an object")).getMode(), Reference::Invalid);
}

TEST (AbsolutePathOnAnyPlatform, DriveAndRootedPathsAreAbsoluteWildcardsAreNot)
{
    struct Case { const char* path; bool absolute; };

    // The answer doesn't depend on the platform the test runs on. A drive letter counts only with
    // a backslash after it, so "C:/Samples/a.wav" is not absolute here.
    const Case cases[] =
    {
        { "C:\\Samples\\a.wav", true },
        { "/Users/a/b.wav",     true },
        { "~/Music/b.wav",      true },
        { "{EXP::a}b",          false },
        { "{PROJECT_FOLDER}a",  false },
        { "a/b",                false },
        { "C:/Samples/a.wav",   false },
        { "",                   false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isAbsolutePathOnAnyPlatform (c.path), c.absolute) << c.path;
}

TEST (SafeChildFiles, RelativePathsAndNamesThatWouldLeaveTheirFolderAreRefused)
{
    // Nothing is created in this folder; the checks compare paths only.
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("kobu-folder");

    struct Case { const char* path; bool accepted; };

    // What counts is where the path could lead, not whether it contains dots. "a/./b.wav" stays
    // inside, while "a/../../b" enters a, returns to the folder and then climbs out of it. Both
    // kinds of slash are separators on every platform.
    const Case childCases[] =
    {
        { "a/b.wav",        true },
        { "a\\b.wav",       true },
        { "",               true },
        { "a/./b.wav",      true },
        { "..",             false },
        { "a/../../b",      false },
        { "a\\..\\..\\b",   false },
        { "/etc/passwd",    false },
        { "~/x",            false },
        { "C:\\x",          false },
    };

    for (const auto& c : childCases)
    {
        auto f = FileHandlerBase::getChildFileSafely (folder, c.path);
        // Refusal is reported as an empty File, so callers have to compare with juce::File()
        // before they use the result.
        EXPECT_EQ (f != juce::File(), c.accepted) << c.path;

        if (c.accepted)
        {
            // The folder itself is allowed because an empty path is accepted and leads to it.
            EXPECT_TRUE (f == folder || f.isAChildOf (folder)) << c.path;
        }
    }

    // Stricter than the paths above: a name must lead exactly one level down. The empty text is
    // refused here, since it would give the folder itself, and "a/b" is refused although it stays
    // inside.
    const Case nameCases[] =
    {
        { "Drums",          true },
        { "My Pack 2",      true },
        { "",               false },
        { ".",              false },
        { "..",             false },
        { "a/b",            false },
        { "a\\b",           false },
        { "../Drums",       false },
        { "/Drums",         false },
        { "C:Drums",        false },
        { "~",              false },
    };

    for (const auto& c : nameCases)
    {
        auto f = FileHandlerBase::getDirectChildSafely (folder, c.path);
        EXPECT_EQ (f != juce::File(), c.accepted) << c.path;

        if (c.accepted)
        {
            EXPECT_EQ (f.getParentDirectory(), folder) << c.path;
        }
    }
}

} // namespace kobu::test
