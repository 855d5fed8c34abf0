// The "FileSystem" object: folders by location, file listings, paths and pool references,
// RSA texts with good and hostile keys, and dialogs, one at a time, through the desktop.

#include "ScriptApiTestHelpers.h"

#include "resources/handlers/FrontendHandler.h"
#include "scripting/api/ScriptingApiFileSystem.h"
#include "scripting/objects/ScriptFile.h"
#include "support/TemporaryFolder.h"

#include <juce_cryptography/juce_cryptography.h>

namespace kobu::test
{

namespace
{
    using ScriptingObjects::ScriptFile;
    using FS = ScriptingApi::FileSystem;

    // A well-formed key text.
    const char* const wellFormedRsaKey = "11,c9e5b6d6b8c7b3d1";
} // namespace

// An empty path in the tables stands for an expression that gives no file object, such as an
// unknown location number, a relative path or a folder that does not exist.
TEST_F (ScriptApiObjectTest, FoldersByLocationAndFilesByPath)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    home.getChildFile ("Downloads").deleteRecursively();

    struct Case { const char* expression; juce::String path; };

    const Case cases[] = {
        { "FileSystem.getFolder(FileSystem.UserHome)",   home.getFullPathName() },
        { "FileSystem.getFolder(FileSystem.Temp)",       juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName() },
        { "FileSystem.getFolder(FileSystem.AudioFiles)", FrontendHandler::getAppDataDirectory().getChildFile ("AudioFiles").getFullPathName() },
        { "FileSystem.getFolder(FileSystem.AppData)",    FrontendHandler::getAppDataDirectory().getFullPathName() },
        { "FileSystem.getFolder(FileSystem.Downloads)",  {} },
        { "FileSystem.getFolder(99)",                    {} },
        { "FileSystem.fromAbsolutePath(\"/a/b.c.txt\")", "/a/b.c.txt" },
        { "FileSystem.fromAbsolutePath(\"~/x\")",        home.getChildFile ("x").getFullPathName() },
        { "FileSystem.fromAbsolutePath(\"relative/x\")", {} },
        { "FileSystem.findFileSystemRoots()[0]",         "/" },
    };

    for (const auto& c : cases)
    {
        // The value is kept in a variable because the file pointer taken from it is a plain one:
        // it needs the script object to stay alive while the path is read.
        const auto value = eval (c.expression);
        auto* f = ScriptFile::fromVar (value);

        EXPECT_EQ (f != nullptr ? f->getFile().getFullPathName() : juce::String(), c.path) << c.expression;
    }

    // Pool references: an audio-file reference inside its folder, an absolute file that exists,
    // and texts that name nothing.
    FrontendHandler::getAudioFilesFolder().getChildFile ("kick.wav").replaceWithText ("RIFF");
    const auto kick = FrontendHandler::getAudioFilesFolder().getChildFile ("kick.wav").getFullPathName();

    struct ReferenceCase { const char* expression; juce::String path; };

    // Only the first reference names a file inside the audio folder. The second starts with the
    // same wildcard but climbs out of it with "../", and the third is empty; neither gives a file.
    const ReferenceCase references[] = {
        { "FileSystem.fromReferenceString(\"{AUDIO_FILES}kick.wav\", FileSystem.AudioFiles)", kick },
        { "FileSystem.fromReferenceString(\"{AUDIO_FILES}../../x.wav\", FileSystem.AudioFiles)", {} },
        { "FileSystem.fromReferenceString(\"\", FileSystem.AudioFiles)", {} },
    };

    for (const auto& c : references)
    {
        const auto value = eval (c.expression);
        auto* f = ScriptFile::fromVar (value);
        EXPECT_EQ (f != nullptr ? f->getFile().getFullPathName() : juce::String(), c.path) << c.expression;
    }

    const auto absolute = eval ("FileSystem.fromReferenceString(\"" + kick + "\", FileSystem.Expansions)");
    EXPECT_NE (ScriptFile::fromVar (absolute), nullptr) << "a location of another kind still resolves an absolute path";

    // The same location gave no file in the table above. Once the folder exists it is found, so
    // the location is looked up anew with each call.
    home.getChildFile ("Downloads").createDirectory();
    EXPECT_TRUE ((bool) eval ("FileSystem.getFolder(FileSystem.Downloads).isDirectory()"));

    // The location constants in their order.
    EXPECT_EQ ((int) eval ("FileSystem.Samples"), 2);
    EXPECT_EQ ((int) eval ("FileSystem.Music"), 11);
    EXPECT_EQ (eval ("FileSystem.descriptionOfSizeInBytes(2048)").toString(), juce::File::descriptionOfSizeInBytes (2048));
    EXPECT_GT ((juce::int64) eval ("FileSystem.getBytesFreeOnVolume(FileSystem.UserHome)"), 0);
}

// A file's pool reference is made for the folder type, named with or without the closing
// slash: as an audio file, a sample of the project is named by the sample folder; as a sample
// it is its path. A type that is no sub-folder name in its exact case gives no reference.
TEST_F (ScriptApiObjectTest, AFilesReferenceTextFollowsTheFolderTypeItIsAskedFor)
{
    auto* project = mc.getSampleManager().getProjectHandler();
    ASSERT_NE (project, nullptr);

    const auto samples = project->getSubDirectory (FileHandlerBase::Samples);
    // The folder must exist before the file can be written into it.
    ASSERT_TRUE (samples.createDirectory());
    const auto kick = samples.getChildFile ("kick.wav");
    ASSERT_TRUE (kick.replaceWithText ("RIFF"));

    // This is script text and not a value: each case appends its own call to it, so the file
    // object is made anew each time.
    const auto file = "FileSystem.fromAbsolutePath(\"" + kick.getFullPathName() + "\")";

    struct Case { juce::String folderType, expected; };

    // The same file gives two kinds of text. Asked for as "AudioFiles" it becomes
    // "{SAMPLE_FOLDER}kick.wav", asked for as "Samples" it stays an absolute path. The lower-case
    // "samples" shows that the case of the name counts.
    const Case cases[] = {
        { "AudioFiles",     "{SAMPLE_FOLDER}kick.wav" },
        { "AudioFiles/",    "{SAMPLE_FOLDER}kick.wav" },
        { "Samples",        kick.getFullPathName() },
        { "Samples/",       kick.getFullPathName() },
        { "samples",        "" },
        { "DspNetworks",    "" },
        { "DspNetworks/",   "" },
        { "Nowhere",        "" },
    };

    for (const auto& c : cases)
    {
        const auto expression = file + ".toReferenceString(\"" + c.folderType + "\")";
        EXPECT_EQ (eval (expression).toString(), c.expected) << expression;
    }
}

// The folder holds one visible file, one visible sub-folder with a file in it, and two entries
// whose names begin with a dot and which must not be listed.
TEST_F (ScriptApiObjectTest, FindFilesListsVisibleEntries)
{
    TemporaryFolder folder;
    folder.getChildFile ("one.txt").replaceWithText ("1");
    folder.getChildFile (".hidden").replaceWithText ("h");
    folder.getChildFile (".DS_Store").replaceWithText ("d");
    folder.getChildFile ("sub").createDirectory();
    folder.getChildFile ("sub/two.txt").replaceWithText ("2");

    // The folder and the file are set as properties of the script's root object, so the
    // expressions can use them by the names "dir" and "file" without building paths.
    script->getScriptEngine()->getRootObject()->setProperty ("dir", ScriptFile::create (script, folder.getFolder()));
    script->getScriptEngine()->getRootObject()->setProperty ("file", ScriptFile::create (script, folder.getChildFile ("one.txt")));

    struct Case { const char* expression; int count; };

    // With "*" the entries are one.txt and sub, so folders count too. "*.txt" finds one.txt, and
    // with the recursive flag also sub/two.txt. A file or a text in place of a folder lists
    // nothing.
    const Case cases[] = {
        { "FileSystem.findFiles(dir, \"*\", false)",     2 },
        { "FileSystem.findFiles(dir, \"*.txt\", false)", 1 },
        { "FileSystem.findFiles(dir, \"*.txt\", true)",  2 },
        { "FileSystem.findFiles(file, \"*\", true)",     0 },
        { "FileSystem.findFiles(\"/tmp\", \"*\", true)", 0 },
    };

    // size() is 0 for an empty array and also for a value that is no array, so the last two cases
    // do not say which of them comes back.
    for (const auto& c : cases)
        EXPECT_EQ (eval (c.expression).size(), c.count) << c.expression;
}

// The RSA functions are static and need no script engine, so this is a plain test without the
// fixture.
TEST (FileSystemRsa, TextsComeBackWithTheMatchingKeyAndHostileKeysGiveNothing)
{
    juce::RSAKey publicPart, privatePart;
    juce::RSAKey::createKeyPair (publicPart, privatePart, 256, nullptr, 0);

    // The texts go through fromUTF8() because two of the characters in the second one need more
    // than ASCII. At 10 bytes, or 80 bits, it still fits well within the 256-bit key.
    for (auto* text : { "hello", "äöü €", "x" })
    {
        // One half of the key pair encrypts and the other decrypts; the encrypted form is a number
        // written in lower-case hex digits.
        const auto encrypted = FS::encryptWithRSA (juce::String::fromUTF8 (text), publicPart.toString());
        EXPECT_TRUE (encrypted.isNotEmpty());
        EXPECT_TRUE (encrypted.containsOnly ("0123456789abcdef")) << encrypted;
        EXPECT_EQ (FS::decryptWithRSA (encrypted, privatePart.toString()), juce::String::fromUTF8 (text));
    }

    struct Case { const char* key; };

    // No comma, zero parts, a modulus of 1 (the transform would never end), a part too long.
    const Case badKeys[] = { { "abcdef" }, { "0,5" }, { "5,0" }, { "5,1" }, { "" }, { "," } };

    // Both directions get each key, and both must answer with an empty text.
    for (const auto& c : badKeys)
    {
        EXPECT_EQ (FS::encryptWithRSA ("text", c.key), "") << c.key;
        EXPECT_EQ (FS::decryptWithRSA ("abc", c.key), "") << c.key;
    }

    // A hex digit holds four bits, so dividing the limit by 4 gives the longest part allowed, and
    // one digit more exceeds it.
    const auto longPart = juce::String::repeatedString ("f", FS::maxRsaKeyBits / 4 + 1);
    EXPECT_EQ (FS::encryptWithRSA ("text", "11," + longPart), "");
    EXPECT_EQ (FS::encryptWithRSA ("", wellFormedRsaKey), "") << "an empty text is no number";
}

TEST_F (ScriptApiObjectTest, DialogsOpenOneAtATimeAndCallBackWithTheirChoice)
{
    FakeDesktop desktop;
    TemporaryFolder folder;

    // Both requests are made in one script run, so the second one arrives while the first is still
    // waiting.
    run ("var picked = []; var cancelled = true;"
         "FileSystem.browse(FileSystem.UserHome, false, \"*.wav\", function(f) { picked.push(f.toString(0)); });"
         "FileSystem.browseForDirectory(FileSystem.Temp, function(f) { picked.push(\"second\"); });");

    ASSERT_TRUE (runMessageLoopUntil ("the dialog to open", [&] { return desktop.dialogs.size() >= 1; }));
    // Waiting a little longer gives a second dialog the time to open; without it the count of 1
    // could be checked too early to mean anything.
    runMessageLoopFor (50);
    ASSERT_EQ (desktop.dialogs.size(), 1) << "the second request is ignored while the first is open";

    // This refers to an element inside the array, so it may only be used until the next dialog is
    // added, which can move the elements.
    const auto& options = desktop.dialogs.getReference (0);
    EXPECT_EQ (options.getTitle(), "Open file");
    EXPECT_EQ (options.wildcard, "*.wav");
    EXPECT_EQ (options.startFolder, juce::File::getSpecialLocation (juce::File::userHomeDirectory));
    EXPECT_TRUE (FS::isDialogPending());

    desktop.closeDialog ({ folder.getChildFile ("a.wav") });
    // The pending state ends as soon as the dialog closes, before the callback has been waited
    // for, so the next request is accepted from here on.
    EXPECT_FALSE (FS::isDialogPending());
    ASSERT_TRUE (runMessageLoopUntil ("the callback to run", [&] { return eval ("picked").size() == 1; }));
    EXPECT_EQ (eval ("picked[0]").toString(), folder.getChildFile ("a.wav").getFullPathName());

    // Several folders: only existing ones; a cancelled dialog calls nothing.
    run ("var folders = -1; FileSystem.browseForMultipleDirectories(\"/\", function(list) { folders = list.length; });");
    // From the second dialog on, the tests wait for "pending": "dialogs" keeps the closed ones as
    // well, so its size would not show that a new one is open.
    ASSERT_TRUE (runMessageLoopUntil ("the second dialog to open", [&] { return desktop.pending.size() == 1; }));
    EXPECT_EQ (desktop.dialogs.getLast().getTitle(), "Browse for directory");
    EXPECT_TRUE (desktop.dialogs.getLast().multipleSelection);
    desktop.closeDialog ({ folder.getFolder(), folder.getChildFile ("missing") });
    // "folders" starts at -1, so even an empty list, with length 0, would end the wait and then
    // fail the check below.
    ASSERT_TRUE (runMessageLoopUntil ("the folders to arrive", [&] { return (int) eval ("folders") >= 0; }));
    // Two folders were chosen, but "missing" was never created, so one is left.
    EXPECT_EQ ((int) eval ("folders"), 1);

    run ("var called = false; FileSystem.browse(0, true, \"\", function(f) { called = true; });");
    ASSERT_TRUE (runMessageLoopUntil ("the save dialog to open", [&] { return desktop.pending.size() == 1; }));
    EXPECT_EQ (desktop.dialogs.getLast().getTitle(), "Save file");
    desktop.closeDialog ({});
    // A callback that should not come cannot be waited for. The script thread and then the message
    // loop get time to deliver one before the flag is read.
    waitForScriptThread();
    runMessageLoopFor (50);
    EXPECT_FALSE ((bool) eval ("called"));
    // Cancelling also has to end the pending state, or no later dialog could open.
    EXPECT_FALSE (FS::isDialogPending());
}

} // namespace kobu::test
