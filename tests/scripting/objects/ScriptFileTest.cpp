// The script object "File": names, hashes, safe writes (a failed write leaves the old file, a
// place that holds no regular file keeps what it holds),
// the encrypted object format, renames, permissions, folder relations, child paths that go up or
// start afresh, and files shown or started without a shell.

#include "../ScriptTestHelpers.h"

#include "scripting/api/ScriptingApiFileSystem.h"
#include "scripting/objects/ScriptFile.h"
#include "support/FakeOpener.h"
#include "support/MessageLoop.h"
#include "support/SpecialFiles.h"
#include "support/TemporaryFolder.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace kobu::test
{

using ScriptingObjects::ScriptFile;

class ScriptFileTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        engine.registerApiObject (new ScriptingApi::FileSystem (nullptr));
        root()->setProperty ("dir", ScriptFile::create (nullptr, folder.getFolder()));
    }

    juce::var file (const juce::String& path)   { return ScriptFile::create (nullptr, folder.getChildFile (path)); }

    /** Runs the write (a call on "f") at a place of every kind that holds no regular file,
        named with the extension.
    */
    void expectWritesKeepThePlace (const char* call, const juce::String& extension)
    {
        // What each write gives at a place that is free: what every other kind of place gets.
        root()->setProperty ("free", file ("free" + extension));
        ASSERT_TRUE ((bool) evaluate (juce::String (call).replace ("f.", "free.")));
        juce::MemoryBlock expected;
        ASSERT_TRUE (folder.getChildFile ("free" + extension).loadFileAsData (expected));

        for (const auto kind : allSpecialFiles)
        {
            SCOPED_TRACE (describe (kind));
            const auto work = createUniqueFolder (folder.getFolder(), "place");
            const auto place = work.getChildFile ("out" + extension);
            juce::String reason;

            if (! makeSpecialFile (kind, place, reason))
            {
                ASSERT_EQ (kind, SpecialFile::device) << reason;
                std::cout << "note: " << describe (kind) << " not tried (" << reason << ")\n";
                continue;
            }

            root()->setProperty ("f", ScriptFile::create (nullptr, place));
            std::unique_ptr<FifoReader> reader;

            if (kind == SpecialFile::fifo)
                reader = std::make_unique<FifoReader> (place);

            const auto written = (bool) evaluate (call);
            const auto read = reader != nullptr ? reader->finish() : juce::MemoryBlock();
            EXPECT_TRUE (stillHolds (kind, place));
            EXPECT_EQ (written, kind != SpecialFile::socket);

            if (kind == SpecialFile::fifo)
            {
                EXPECT_TRUE (read == expected) << "the FIFO's reader got " << read.getSize() << " bytes of " << expected.getSize();
            }

            if (kind == SpecialFile::link)
            {
                juce::MemoryBlock linked;
                EXPECT_TRUE (getLinkedFile (place).loadFileAsData (linked) && linked == expected);
            }

            // A FIFO that nobody reads is not waited for: the write fails at once.
            if (kind == SpecialFile::fifo)
            {
                EXPECT_FALSE ((bool) evaluate (call));
                EXPECT_TRUE (stillHolds (kind, place));
            }

            for (const auto& name : folder.listContents())
                EXPECT_FALSE (name.endsWith (".part")) << name;
        }
    }

    TemporaryFolder folder;
};

namespace
{
    /** Lets writes of this process fail beyond the size, for the scope of the object. */
    struct ScopedFileSizeLimit
    {
        explicit ScopedFileSizeLimit (rlim_t bytes)
        {
            getrlimit (RLIMIT_FSIZE, &previous);
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);
            rlimit limit = previous;
            limit.rlim_cur = bytes;
            setrlimit (RLIMIT_FSIZE, &limit);
        }

        ~ScopedFileSizeLimit()
        {
            setrlimit (RLIMIT_FSIZE, &previous);
            std::signal (SIGXFSZ, previousHandler);
        }

        rlimit previous {};
        void (*previousHandler) (int) = nullptr;
    };

    mode_t scriptFileModeOf (const juce::File& f)
    {
        struct stat info {};
        ::stat (f.getFullPathName().toRawUTF8(), &info);
        return info.st_mode & 07777;
    }
} // namespace

TEST_F (ScriptFileTest, NamesAndHashes)
{
    root()->setProperty ("abc", ScriptFile::create (nullptr, juce::File ("/a/b.c.txt")));
    root()->setProperty ("ab", ScriptFile::create (nullptr, juce::File ("/a/b")));

    struct Case { const char* expression; const char* expected; };

    const Case cases[] = {
        { "abc.toString(abc.FullPath)",     "/a/b.c.txt" },
        { "abc.toString(abc.NoExtension)",  "b.c" },
        { "abc.toString(abc.Extension)",    ".txt" },
        { "abc.toString(abc.Filename)",     "b.c.txt" },
        { "abc.toString(4)",                "" },
        { "ab.toString(2)",                 "" },
        { "abc.getParentDirectory().toString(0)", "/a" },
        { "abc.getHash()",                  "0000000000000000000000000000000000000000000000000000000000000000" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (evaluate (c.expression).toString(), c.expected) << c.expression;

    root()->setProperty ("empty", file ("empty.bin"));
    run ("empty.writeString(\"\");");
    EXPECT_EQ (evaluate ("empty.getHash()").toString(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

    run ("empty.writeString(\"abc\");");
    EXPECT_EQ (evaluate ("empty.getHash()").toString(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ ((int) evaluate ("empty.getSize()"), 3);
    EXPECT_EQ (evaluate ("empty.loadAsBase64String()").toString(), juce::MemoryBlock ("abc", 3).toBase64Encoding());
    EXPECT_EQ (evaluate ("ab.loadAsBase64String()").toString(), "0.");

}

TEST_F (ScriptFileTest, WritesGoThroughATemporaryFileAndAFailedOneLeavesTheOldFile)
{
    root()->setProperty ("f", file ("data.txt"));

    run ("var ok = f.writeString(\"one\\r\\ntwo\\n\");");
    EXPECT_TRUE ((bool) get ("ok"));
    EXPECT_EQ (folder.getChildFile ("data.txt").loadFileAsString(), "one\ntwo\n");

    {
        const ScopedFileSizeLimit limit (4096);
        run ("var big = \"\"; for (var i = 0; i < 20000; i++) big += \"xxxxx\"; ok = f.writeString(big);");
    }

    EXPECT_FALSE ((bool) get ("ok"));
    EXPECT_EQ (folder.getChildFile ("data.txt").loadFileAsString(), "one\ntwo\n");
    EXPECT_EQ (folder.getFolder().findChildFiles (juce::File::findFiles, false, "*").size(), 1) << "no temporary file is left";

    // Objects as JSON and XML.
    run ("f.writeObject({ a: [1, 2], b: \"t\" }); var back = f.loadAsObject();");
    EXPECT_EQ (juce::JSON::toString (get ("back"), true), "{\"a\": [1, 2], \"b\": \"t\"}");

    root()->setProperty ("x", file ("data.xml"));
    run ("var wrote = x.writeAsXmlFile({ name: \"n\", child: { v: 1 } }, \"Root\"); var xml = x.loadFromXmlFile();");
    EXPECT_TRUE ((bool) get ("wrote"));
    const auto xmlText = folder.getChildFile ("data.xml").loadFileAsString();
    EXPECT_TRUE (xmlText.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << xmlText;
    EXPECT_TRUE (xmlText.contains ("<Root") && ! xmlText.containsChar ('\r')) << xmlText;
    EXPECT_EQ (get ("xml").getProperty ("name", {}).toString(), "n");
    EXPECT_FALSE ((bool) evaluate ("x.writeAsXmlFile({}, \"bad tag\")"));

    folder.getChildFile ("data.txt").replaceWithText ("{ broken");
    EXPECT_TRUE (evaluate ("f.loadAsObject()").isVoid());
}

// What a script writes as XML comes back in its shape: members that hold an object stay
// objects (also one that holds only "value"), lists of lists keep their depth, numbers come
// back as numbers from the text of the file.
TEST_F (ScriptFileTest, AnXmlFileGivesBackTheShapeTheScriptWrote)
{
    root()->setProperty ("x", file ("shape.xml"));

    const struct { const char* object; const char* expected; } cases[] =
    {
        { R"({ a: { value: 5 } })",                 R"({"a": {"value": 5}})" },
        { R"({ gain: 0.5, name: "Lead", n: -3 })",  R"({"gain": 0.5, "name": "Lead", "n": -3})" },
        { R"({ grid: [[1, 2], [3]], one: [7] })",   R"({"grid": [[1, 2], [3]], "one": [7]})" },
        { R"({ items: [{ id: "K", value: 1 }, 2] })", R"({"items": [{"id": "K", "value": 1}, 2]})" },
        { R"({ empty: [] })",                       R"({"empty": {}})" },
    };

    for (const auto& c : cases)
    {
        run ("var wrote = x.writeAsXmlFile(" + juce::String (c.object) + ", \"Data\"); var back = x.loadFromXmlFile();");
        EXPECT_TRUE ((bool) get ("wrote")) << c.object;
        EXPECT_EQ (juce::JSON::toString (get ("back"), true), juce::String (c.expected)) << c.object;
    }
}

// A script's write to a place that holds no regular file keeps what the place holds: a link is
// followed (the file it leads to gets the text) and stays a link, a device or a FIFO that a
// program reads is written through and stays one, a socket is refused (false). A FIFO that
// nobody reads fails at once: the script's thread never waits for a reader.
TEST_F (ScriptFileTest, AWriteToAPlaceThatHoldsNoFileKeepsWhatItHolds)
{
    const struct { const char* call; const char* extension; } writes[] = {
        { "f.writeString(\"one\\ntwo\\n\")", ".txt" },
        { "f.writeObject({ a: [1, 2], b: \"t\" })", ".json" },
        { "f.writeAudioFile([0.5, 0.25, -0.5], 48000, 16)", ".wav" },
    };

    for (const auto& w : writes)
    {
        SCOPED_TRACE (w.call);
        expectWritesKeepThePlace (w.call, w.extension);
    }
}

TEST_F (ScriptFileTest, EncryptedObjectsComeBackWithTheirKeyOnly)
{
    // A 7-byte JSON text, its zero byte and a whole block of padding: 16 enciphered bytes.
    const auto text = ScriptFile::encryptObject (juce::var ("abcde"), "key");
    EXPECT_TRUE (text.startsWith ("16.")) << text;

    struct Case { const char* json; const char* key; };

    const Case cases[] = {
        { "{\"a\": 1, \"list\": [1, 2.5, \"x\"]}", "secret" },
        { "\"abcdef\"",                            "" },
        { "[\"äöü\"]",                             "schlüssel" },
        { "12345678901234",                        "a key of more than seventy-two bytes in UTF-8, which is cut to seventy-two" },
    };

    for (const auto& c : cases)
    {
        const auto value = juce::JSON::fromString (juce::String::fromUTF8 (c.json));
        ASSERT_FALSE (value.isVoid()) << c.json;
        const auto encrypted = ScriptFile::encryptObject (value, juce::String::fromUTF8 (c.key));

        EXPECT_EQ (juce::JSON::toString (ScriptFile::decryptObject (encrypted, juce::String::fromUTF8 (c.key)), true),
                   juce::JSON::toString (value, true)) << c.json;
        EXPECT_TRUE (ScriptFile::decryptObject (encrypted, "wrong").isVoid()) << c.json;
    }

    // A key is its first 72 bytes.
    const auto longKey = juce::String::repeatedString ("k", 72);
    const auto sealed = ScriptFile::encryptObject (juce::var (1), longKey + "more");
    EXPECT_EQ ((int) ScriptFile::decryptObject (sealed, longKey), 1);

    for (auto* bad : { "", "plain text", "-1.abc", "3000000000.abc", "8.AAAAAAAAAAA", "7.AAAAAAAAAA" })
        EXPECT_TRUE (ScriptFile::decryptObject (bad, "key").isVoid()) << bad;

    root()->setProperty ("f", file ("sealed.dat"));
    run ("f.writeEncryptedObject({ v: 42 }, \"pw\"); var v = f.loadEncryptedObject(\"pw\").v; var none = f.loadEncryptedObject(\"other\");");
    EXPECT_EQ ((int) get ("v"), 42);
    EXPECT_TRUE (get ("none").isVoid());
}

TEST_F (ScriptFileTest, RenamesMovesAndPermissions)
{
    folder.getChildFile ("a.txt").replaceWithText ("a");
    root()->setProperty ("a", file ("a.txt"));

    run ("var renamed = a.rename(\"b.json\");");
    EXPECT_TRUE ((bool) get ("renamed"));
    EXPECT_TRUE (folder.getChildFile ("b.txt").existsAsFile()) << "the extension stays";
    EXPECT_EQ (evaluate ("a.toString(3)").toString(), "a.txt") << "the object keeps its path";

    root()->setProperty ("b", file ("b.txt"));

    // The new name is a sibling's name as juce::File reads it: one with a folder in it moves
    // the file into that folder, with its own extension.
    ASSERT_TRUE (folder.getChildFile ("sub").createDirectory().wasOk());
    root()->setProperty ("moved", file ("b.txt"));
    EXPECT_TRUE ((bool) evaluate ("moved.rename(\"sub/x\")"));
    EXPECT_TRUE (folder.getChildFile ("sub/x.txt").existsAsFile());
    EXPECT_FALSE ((bool) evaluate ("moved.rename(\"y\")")) << "the object keeps its old path, where nothing is now";
    ASSERT_TRUE (folder.getChildFile ("sub/x.txt").moveFileTo (folder.getChildFile ("b.txt")));

    const auto f = folder.getChildFile ("b.txt");
    ::chmod (f.getFullPathName().toRawUTF8(), 04644);
    run ("b.setExecutePermission(true);");
    EXPECT_EQ (scriptFileModeOf (f), (mode_t) 0755);
    run ("b.setExecutePermission(false);");
    EXPECT_EQ (scriptFileModeOf (f), (mode_t) 0644);
    EXPECT_FALSE ((bool) evaluate ("a.setExecutePermission(true)")) << "a path that does not exist";

    // Copies, moves and targets that are no files.
    run ("var copied = b.copy(dir.getChildFile(\"c.txt\")); var bad = b.copy(\"elsewhere\");");
    EXPECT_TRUE ((bool) get ("copied"));
    EXPECT_FALSE ((bool) get ("bad"));
    EXPECT_TRUE ((bool) evaluate ("b.isSameFileAs(dir.getChildFile(\"B.TXT\"))"));
    EXPECT_EQ (evaluate ("b.getNonExistentSibling().toString(3)").toString(), "b2.txt");
    EXPECT_EQ (evaluate ("dir.getChildFile(\"none.txt\").getNonExistentSibling().toString(3)").toString(), "none.txt");
    EXPECT_TRUE ((bool) evaluate ("b.deleteFileOrDirectory()"));
    EXPECT_FALSE ((bool) evaluate ("b.deleteFileOrDirectory()"));
}

TEST_F (ScriptFileTest, FolderRelationsAndChildPathsThatGoAnywhere)
{
    run ("var sub = dir.createDirectory(\"x/y\"); var child = sub.getChildFile(\"f.txt\");");
    EXPECT_TRUE (folder.getChildFile ("x/y").isDirectory());

    struct Case { const char* expression; bool expected; };

    const Case cases[] = {
        { "child.isChildOf(sub, false)",                     true },
        { "child.isChildOf(dir, false)",                     false },
        { "child.isChildOf(dir, true)",                      true },
        { "child.isChildOf(\"x\", true)",                    false },
        { "sub.isDirectory()",                               true },
        { "child.isFile()",                                  false },
    };

    for (const auto& c : cases)
        EXPECT_EQ ((bool) evaluate (c.expression), c.expected) << c.expression;

    // A child path is read as juce::File reads it: ".." goes up, an absolute path or "~"
    // starts afresh. The same places as getParentDirectory() and FileSystem reach.
    struct PathCase { const char* path; juce::File expected; };

    const PathCase paths[] = {
        { "../Other/x.wav", folder.getFolder().getParentDirectory().getChildFile ("Other/x.wav") },
        { "a/../../b",      folder.getFolder().getParentDirectory().getChildFile ("b") },
        { "/etc/passwd",    juce::File ("/etc/passwd") },
        { "~/x",            juce::File ("~/x") },
    };

    for (const auto& c : paths)
    {
        const auto child = evaluate ("dir.getChildFile(\"" + juce::String (c.path) + "\")");
        ASSERT_NE (ScriptFile::fromVar (child), nullptr) << c.path;
        EXPECT_EQ (ScriptFile::fromVar (child)->getFile(), c.expected) << c.path;
    }

    EXPECT_TRUE ((bool) evaluate ("dir.getChildFile(\"../Other\").isSameFileAs(dir.getParentDirectory().getChildFile(\"Other\"))"));

    // createDirectory makes the child of such a path too.
    run ("var up = sub.createDirectory(\"../made\");");
    EXPECT_TRUE (folder.getChildFile ("x/made").isDirectory());
    EXPECT_EQ (ScriptFile::fromVar (get ("up"))->getFile(), folder.getChildFile ("x/made"));
    EXPECT_EQ (evaluate ("child.getRelativePathFrom(dir)").toString(), "x/y/f.txt");
    EXPECT_EQ (evaluate ("child.getRelativePathFrom(5)").toString(), "");

    // Redirects: a "LinkOSX" file names the folder that stands in.
    run ("var same = sub.getRedirectedFolder();");
    EXPECT_EQ (ScriptFile::fromVar (get ("same"))->getFile(), folder.getChildFile ("x/y"));

    folder.getChildFile ("target").createDirectory();
    folder.getChildFile ("x/y/LinkOSX").replaceWithText (folder.getChildFile ("target").getFullPathName());
    EXPECT_EQ (evaluate ("sub.getRedirectedFolder().toString(0)").toString(), folder.getChildFile ("target").getFullPathName());
    EXPECT_EQ (evaluate ("dir.getChildFile(\"x/y/LinkOSX\").getRedirectedFolder().toString(3)").toString(), "LinkOSX");
}

TEST_F (ScriptFileTest, ShownAndStartedFilesReachTheDesktopsOpenerWhole)
{
    FakeOpener opener;

    // Names that a shell would read as commands (the opener's process works in the marker's
    // folder, where a relative "touch" would land).
    const juce::String name ("a \"$(touch MARKER)\" `touch MARKER`; touch MARKER");
    ASSERT_TRUE (folder.getChildFile (name).createDirectory().wasOk());
    ASSERT_TRUE (folder.getChildFile (name + "/page.txt").replaceWithText ("text"));
    root()->setProperty ("name", name);

    struct Case { const char* script; juce::String opened; };

    const auto shown = folder.getChildFile (name).getFullPathName();

    const Case cases[] = {
        { "dir.getChildFile(name).show();", shown },
        { "dir.getChildFile(name + \"/page.txt\").show();", shown },
        { "dir.getChildFile(name + \"/page.txt\").startAsProcess(\"--ignored; touch MARKER\");", shown + "/page.txt" },
        { "dir.getChildFile(name + \"/missing.txt\").show();", shown },
        { "dir.getChildFile(name + \"/no folder/missing.txt\").show();", {} },
    };

    for (const auto& c : cases)
    {
        opener.clear();
        run (c.script);
        dispatchPendingMessages();

        if (c.opened.isEmpty())
        {
            EXPECT_TRUE (opener.getLaunches().empty()) << c.script;
            continue;
        }

        ASSERT_TRUE (opener.waitForRuns (1)) << c.script;
        EXPECT_EQ (opener.getRuns()[0].joinIntoString ("|"), c.opened) << c.script;
    }

    EXPECT_FALSE ((bool) evaluate ("dir.getChildFile(\"missing.txt\").startAsProcess(\"\")"));
    EXPECT_FALSE (opener.getMarker().exists());
}

} // namespace kobu::test
