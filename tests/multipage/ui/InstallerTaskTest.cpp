// The installer's tasks keep what they write inside the folders they are given: archive entries
// that would leave the target change nothing, unknown "$" names are refused rather than dropped,
// protected folders are never deleted, and a command is judged by its real exit code.

#include "multipage/factory/ui/AppDataFileWriter.h"
#include "multipage/factory/ui/CommandLineTask.h"
#include "multipage/factory/ui/CopyAsset.h"
#include "multipage/factory/ui/CopySiblingFile.h"
#include "multipage/factory/ui/FileAction.h"
#include "multipage/factory/ui/RelativeFileLoader.h"
#include "multipage/factory/ui/TaskPaths.h"
#include "multipage/factory/ui/UnzipTask.h"
#include "multipage/ui/Dialog.h"
#include "multipage/ui/EventConsole.h"
#include "support/MessageLoop.h"
#include "TaskJobRunner.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>

#include <unistd.h>

#include <memory>
#include <thread>
#include <functional>
#include <utility>
#include <vector>

namespace kobu::multipage::test
{

namespace
{
    using Entries = std::vector<std::pair<juce::String, juce::String>>;

    /** A zip archive holding the entries (name, content) in that order, written by JUCE's builder. */
    juce::File writeArchive (const juce::File& file, const Entries& entries)
    {
        // Names go in as given, "../evil" included, which lets the tests below build archives with
        // entries that climb out. The streams keep a copy of the content because the builder reads
        // them only in writeToStream.
        juce::ZipFile::Builder builder;

        for (auto& [name, content] : entries)
            builder.addEntry (new juce::MemoryInputStream (content.toRawUTF8(), content.getNumBytesAsUTF8(), true),
                              0, name, juce::Time::getCurrentTime());

        // A FileOutputStream appends to a file that exists, so an older archive of this name has
        // to go first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        builder.writeToStream (out, nullptr);
        return file;
    }

    // Builds the info object that a task or action reads its settings from. The returned var holds
    // the reference-counted object, so the raw pointer needs no delete.
    juce::var makeObject (std::initializer_list<std::pair<const char*, juce::var>> properties)
    {
        auto* o = new juce::DynamicObject();

        for (auto& [k, v] : properties)
            o->setProperty (k, v);

        return juce::var (o);
    }

    // The least a task needs: a state with one empty page, and a folder of its own that takes
    // whatever the task writes.
    struct JobFixture
    {
        JobFixture()
            : state (new State (juce::JSON::parse (R"({"Children": [{"Type": "List"}]})")))
        {
            // TemporaryFile only picks an unused name. Here the name becomes a folder, so it has
            // to be created.
            folder.getFile().createDirectory();
        }

        ~JobFixture()
        {
            // The state is shut down before the folder disappears. The recursive delete is needed
            // because TemporaryFile itself removes a plain file or an empty folder, not one with
            // content.
            state->shutDown();
            folder.getFile().deleteRecursively();
        }

        // Hands one of the static task functions to runTaskJob with this fixture's state and
        // returns the result for the test to judge. Creating the folder again does nothing when it
        // is there.
        juce::Result run (factory::BackgroundTask::WaitJob::JobFunction f, const juce::var& info)
        {
            folder.getFile().createDirectory();
            return runTaskJob (*state, f, info);
        }

        juce::TemporaryFile folder { juce::String(), juce::TemporaryFile::useHiddenFile };
        State::Ptr state;
    };

    /** A file asset of that many zero bytes, for the systems of targetOS (0: every one). */
    void addFileAsset (State& state, const juce::String& id, const juce::String& filename, size_t numBytes, int targetOS = 0)
    {
        Asset::Ptr a (new Asset (Asset::Type::File));
        a->id = id;
        a->filename = filename;
        // The second argument fills the block with zeros, so the content is defined and tests can
        // compare sizes alone.
        a->data = juce::MemoryBlock (numBytes, true);
        a->targetOS = targetOS;
        state.assets.add (a);
    }

    // Lists files and folders below root by relative path. A root that does not exist gives an
    // empty list, so "nothing written" holds with or without the folder.
    juce::StringArray listFiles (const juce::File& root)
    {
        juce::StringArray names;

        for (auto& f : root.findChildFiles (juce::File::findFilesAndDirectories, true))
            names.add (f.getRelativePathFrom (root));

        // The sort respects case, which puts capitals first: "Docs/s/b" comes before "a". Expected
        // lists have to be written in that order.
        names.sort (false);
        return names;
    }
}

//==============================================================================================
TEST (MultipageTaskPaths, NamesThatLeaveTheRootAreRefused)
{
    // This folder is not created; the test is about the resulting path and not about what is on
    // the disk.
    const juce::File root ("/tmp/root/target");

    struct Case { const char* name; const char* expected; };

    // A backslash counts as a separator, so "sub\c.wav" becomes sub/c.wav. "sub/../../evil" goes
    // down one folder and up two, which ends in /tmp/root, outside the target. "./a" is refused
    // although it would stay inside, and so are names that leave nothing to write, such as "" and
    // "/".
    for (const auto& c : { Case { "a.txt", "/tmp/root/target/a.txt" },
                           Case { "sub/b.wav", "/tmp/root/target/sub/b.wav" },
                           Case { "sub\\c.wav", "/tmp/root/target/sub/c.wav" },
                           Case { "dir/", "/tmp/root/target/dir" },
                           Case { "../evil", "" },
                           Case { "sub/../../evil", "" },
                           Case { "..\\evil", "" },
                           Case { "/tmp/evil", "" },
                           Case { "~/evil", "" },
                           Case { "C:/evil", "" },
                           Case { "./a", "" },
                           Case { "", "" },
                           Case { "/", "" } })
    {
        // A refusal comes back as a null file, which is turned into an empty string so that one
        // column can hold both outcomes.
        const auto f = factory::TaskPaths::resolveInside (root, c.name);
        EXPECT_EQ (f == juce::File() ? juce::String() : f.getFullPathName(), juce::String (c.expected)) << c.name;
    }
}

TEST (MultipageTaskPaths, ProtectedFoldersAreTheRootsHomeAndApplicationData)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    const auto product = appData.getChildFile ("Company/Product");
    // Just an unused path in the temporary folder, as the example of a folder that nothing
    // protects.
    const juce::TemporaryFile scratch (juce::String(), juce::TemporaryFile::useHiddenFile);

    EXPECT_TRUE (factory::TaskPaths::isProtectedFolder (juce::File ("/")));
    EXPECT_TRUE (factory::TaskPaths::isProtectedFolder (home));
    EXPECT_TRUE (factory::TaskPaths::isProtectedFolder (home.getParentDirectory())) << "it holds the home folder";
    EXPECT_TRUE (factory::TaskPaths::isProtectedFolder (appData));
    // The second argument adds folders to the protected ones. The same product folder is
    // unprotected without it, as the next line shows.
    EXPECT_TRUE (factory::TaskPaths::isProtectedFolder (product, { product }));
    EXPECT_FALSE (factory::TaskPaths::isProtectedFolder (product));
    // Protection covers the listed folder itself and not what lies below it, so a subfolder such
    // as Samples can still be removed.
    EXPECT_FALSE (factory::TaskPaths::isProtectedFolder (product.getChildFile ("Samples"), { product }));
    EXPECT_FALSE (factory::TaskPaths::isProtectedFolder (scratch.getFile()));
}

TEST (MultipageTaskPaths, AnUnknownNameRefusesThePathInsteadOfDroppingAFolder)
{
    // One usable name and one that exists but is empty. An empty value would turn "$empty/Samples"
    // into "/Samples", a path at the root of the disk, so it is refused like an unknown name.
    State::Ptr state (new State (juce::JSON::parse (R"({"GlobalState": {"dir": "/opt/lib", "empty": ""}})")));
    juce::File f;

    struct Case { const char* text; bool ok; const char* expected; };

    // A relative path and an empty text are no errors, but they give no file either: the result is
    // ok and the file is null.
    for (const auto& c : { Case { "$dir/Samples", true, "/opt/lib/Samples" },
                           Case { "$missing/Samples", false, "" },
                           Case { "$empty/Samples", false, "" },
                           Case { "/opt/$missing", false, "" },
                           Case { "relative/path", true, "" },
                           Case { "", true, "" } })
    {
        // The same f is passed in each round. It holds /opt/lib/Samples after the first case, so
        // the second one passes only if a refused path also clears it.
        const auto r = factory::TaskPaths::getFileFromJob (*state, makeObject ({ { "P", c.text } }), "P", f);
        EXPECT_EQ (r.wasOk(), c.ok) << c.text;
        EXPECT_EQ (f == juce::File() ? juce::String() : f.getFullPathName(), juce::String (c.expected)) << c.text;

        if (! c.ok)
        {
            EXPECT_TRUE (r.getErrorMessage().contains ("unknown value")) << r.getErrorMessage();
        }
    }

    state->shutDown();
}

//==============================================================================================
TEST (MultipageUnzipTask, SkipFirstFolderPutsTheTopFolderContentIntoTheTarget)
{
    JobFixture f;
    // The archive has an entry for "Top/" but none for "Top/sub/", so the folder "sub" in the
    // target has to come from the path of two.txt.
    const auto archive = writeArchive (f.folder.getFile().getChildFile ("a.zip"),
                                       { { "Top/", "" }, { "Top/one.txt", "1" }, { "Top/sub/two.txt", "22" } });
    const auto target = f.folder.getFile().getChildFile ("out");

    const auto r = f.run (factory::UnzipTask::performTaskStatic,
                          makeObject ({ { "Source", archive.getFullPathName() }, { "Target", target.getFullPathName() },
                                        { "SkipFirstFolder", true }, { "Cleanup", true } }));

    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    // The first folder is cut from each name: Top/one.txt lands as one.txt and Top/sub/two.txt as
    // sub/two.txt. The "Top/" entry leaves nothing behind.
    EXPECT_EQ (listFiles (target), juce::StringArray ({ "one.txt", "sub", "sub/two.txt" }));
    EXPECT_EQ (target.getChildFile ("sub/two.txt").loadFileAsString(), "22");
    EXPECT_FALSE (archive.exists()) << "Cleanup deletes the archive after a complete extraction";
}

TEST (MultipageUnzipTask, AnArchiveAssetOfTheDialogIsExtractedAndOtherAssetsAreRefused)
{
    JobFixture f;
    const auto zip = writeArchive (f.folder.getFile().getChildFile ("pack.zip"), { { "one.txt", "1" }, { "sub/two.txt", "22" } });

    Asset::Ptr pack (new Asset (Asset::Type::Archive));
    pack->id = "pack";
    pack->filename = "pack.zip";
    // The asset receives the archive's bytes, so from here on the state holds what is needed to
    // extract it.
    zip.loadFileAsData (pack->data);
    f.state->assets.add (pack);
    addFileAsset (*f.state, "logo", "logo.png", 100);
    // With the file gone, the entries can come from nowhere but the asset in memory.
    zip.deleteFile();

    const auto target = f.folder.getFile().getChildFile ("out");
    const auto r = f.run (factory::UnzipTask::performTaskStatic,
                          makeObject ({ { "Source", "${pack}" }, { "Target", target.getFullPathName() }, { "Cleanup", true } }));
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_EQ (listFiles (target), juce::StringArray ({ "one.txt", "sub", "sub/two.txt" }));
    EXPECT_EQ (target.getChildFile ("sub/two.txt").loadFileAsString(), "22");
    // The two are pack and logo. "Cleanup" was set for this run, but it concerns archive files.
    EXPECT_EQ (f.state->assets.size(), 2) << "an asset is never cleaned up";

    struct Case { const char* source; bool skip; bool ok; const char* message; };

    // Each failure appears twice: a source that is no archive and an asset that does not exist.
    // With "SkipIfNoSource" both turn into a success with an empty message.
    for (const auto& c : { Case { "${logo}", false, false, "Asset type is not an archive" },
                           Case { "${logo}", true, true, "" },
                           Case { "${nothing}", false, false, "No source archive specified" },
                           Case { "${nothing}", true, true, "" } })
    {
        SCOPED_TRACE (juce::String (c.source) + (c.skip ? " skipped" : ""));
        // This folder is shared by the four runs and has to be absent after each of them, the
        // skipped ones included.
        const auto other = f.folder.getFile().getChildFile ("other");
        const auto result = f.run (factory::UnzipTask::performTaskStatic,
                                   makeObject ({ { "Source", c.source }, { "Target", other.getFullPathName() }, { "SkipIfNoSource", c.skip } }));
        EXPECT_EQ (result.wasOk(), c.ok);
        EXPECT_EQ (result.getErrorMessage(), juce::String (c.message));
        EXPECT_FALSE (other.exists()) << "nothing extracted, no folder made";
    }
}

TEST (MultipageUnzipTask, EachEntryIsLoggedOnlyWhileAConsoleShowsTheLog)
{
    // Every entry has its line: a folder, a written file and a file kept because "Overwrite"
    // is off.
    for (const bool withConsole : { false, true })
    {
        JobFixture f;
        const auto archive = writeArchive (f.folder.getFile().getChildFile ("a.zip"),
                                           { { "sub/", "" }, { "sub/one.txt", "1" }, { "two.txt", "22" } });
        const auto target = f.folder.getFile().getChildFile ("out");
        target.createDirectory();
        // This file is in the way of the archive's third entry. With "Overwrite" off its text
        // "old" has to survive, while the run still succeeds.
        target.getChildFile ("two.txt").replaceWithText ("old");

        const auto logFile = f.folder.getFile().getChildFile ("install.log");
        // The log file exists and is empty before the state gets it, so all the text read later
        // comes from this run.
        logFile.replaceWithText ({});
        f.state->setLogFile (logFile);

        // The console is created before the run because its presence during the extraction is what
        // decides whether the entries are logged.
        auto console = withConsole ? std::make_unique<EventConsole> (*f.state) : nullptr;

        const auto r = f.run (factory::UnzipTask::performTaskStatic,
                              makeObject ({ { "Source", archive.getFullPathName() }, { "Target", target.getFullPathName() },
                                            { "Overwrite", false } }));
        ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
        EXPECT_EQ (target.getChildFile ("two.txt").loadFileAsString(), "old") << "an existing file is kept";
        EXPECT_EQ (target.getChildFile ("sub/one.txt").loadFileAsString(), "1");

        const auto log = logFile.loadFileAsString();
        // The total of 3 counts entries rather than written files: the folder and the kept two.txt
        // are in it. This summary line appears with and without a console.
        EXPECT_TRUE (log.contains ("Unzip operation complete (3 files)")) << log;

        for (const auto* name : { "sub", "sub/one.txt", "two.txt" })
        {
            // The contents are one or two bytes long, so the size is shown as 0kB.
            const auto entryLine = "  Uncompressing " + target.getChildFile (name).getFullPathName() + " (0kB)";
            // Comparing with withConsole tests both directions: the line has to be there in one
            // round and has to be missing in the other.
            EXPECT_EQ (log.contains (entryLine), withConsole) << name << (withConsole ? " with" : " without") << " a console:\n" << log;

            if (console != nullptr)
            {
                EXPECT_TRUE (console->document.getAllContent().contains (entryLine)) << name;
            }
        }

        // The console was given a reference to the state, so it ends before the fixture does.
        console.reset();
        // Detaches the log from the file before the fixture deletes the folder that contains it.
        f.state->setLogFile ({});
    }
}

TEST (MultipageUnzipTask, AShortArchiveShowsEachEntryForATenthOfASecond)
{
    // The fixture's state has been reset (which stops its job thread) before the first run.
    for (const int n : { 1, 5 })
    {
        JobFixture f;
        Entries entries;

        // Gives the names 0.txt, 1.txt and so on, so no entry replaces another one.
        for (int i = 0; i < n; ++i)
            entries.push_back ({ juce::String (i) + ".txt", "x" });

        const auto archive = writeArchive (f.folder.getFile().getChildFile ("a.zip"), entries);
        const auto start = juce::Time::getMillisecondCounter();
        const auto r = f.run (factory::UnzipTask::performTaskStatic,
                              makeObject ({ { "Source", archive.getFullPathName() },
                                            { "Target", f.folder.getFile().getChildFile ("out").getFullPathName() } }));

        ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
        // At 100 ms per entry, five entries take at least 500 ms; the 2 ms taken off allow for the
        // coarse clock, which makes the limit 498. The unsigned difference stays right even if the
        // counter wraps.
        EXPECT_GE (juce::Time::getMillisecondCounter() - start, (juce::uint32) (n * 100 - 2)) << n << " entries";
    }
}

TEST (MultipageUnzipTask, FlacEntriesBecomeWavFilesAndBundleExecutablesRunnable)
{
    JobFixture f;

    juce::MemoryBlock flacData;

    {
        // The inner scope matters: the FLAC stream is finished when the writer is destroyed, so
        // flacData is complete only after the closing brace.
        juce::FlacAudioFormat flac;
        // The writer takes ownership of the output stream, which in turn writes into flacData from
        // its beginning.
        std::unique_ptr<juce::AudioFormatWriter> writer (flac.createWriterFor (new juce::MemoryOutputStream (flacData, false), 44100.0, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> buffer (2, 1000);

        // A sine on the left and silence on the right, which gives 1000 samples in 2 channels for
        // the checks at the end.
        for (int i = 0; i < 1000; ++i)
            buffer.setSample (0, i, 0.5f * std::sin ((float) i * 0.05f)), buffer.setSample (1, i, 0.0f);

        writer->writeFromAudioSampleBuffer (buffer, 0, 1000);
    }

    const auto archive = f.folder.getFile().getChildFile ("flac.zip");

    {
        // Three kinds of entries: real FLAC data, eight bytes of text with a .flac name, and a
        // script at the place where a macOS bundle keeps its executable.
        juce::ZipFile::Builder builder;
        builder.addEntry (new juce::MemoryInputStream (flacData, true), 0, "Samples/tone.flac", juce::Time());
        builder.addEntry (new juce::MemoryInputStream ("not flac", 8, true), 0, "Samples/broken.flac", juce::Time());
        builder.addEntry (new juce::MemoryInputStream ("#!/bin/sh", 9, true), 0, "App/Contents/MacOS/app", juce::Time());
        juce::FileOutputStream out (archive);
        builder.writeToStream (out, nullptr);
    }

    const auto target = f.folder.getFile().getChildFile ("out");
    const auto r = f.run (factory::UnzipTask::performTaskStatic,
                          makeObject ({ { "Source", archive.getFullPathName() }, { "Target", target.getFullPathName() }, { "DecodeFlac", true } }));
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();

    // The decoded entry exists as tone.wav alone, without its FLAC source. The undecodable one
    // keeps its name, and the task still reports success.
    EXPECT_EQ (listFiles (target), juce::StringArray ({ "App", "App/Contents", "App/Contents/MacOS", "App/Contents/MacOS/app",
                                                        "Samples", "Samples/broken.flac", "Samples/tone.wav" }));

    juce::WavAudioFormat wav;
    // createReaderFor takes over the stream, hence the release. The last argument makes it delete
    // the stream if it cannot open it.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (target.getChildFile ("Samples/tone.wav").createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    // Length, channels and bit depth have to equal what the FLAC writer was given above.
    EXPECT_EQ (reader->lengthInSamples, 1000);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 16u);
    // access returns 0 when this user may execute the file. The archive was built without stating
    // such a right, so the task has to set it.
    EXPECT_EQ (access (target.getChildFile ("App/Contents/MacOS/app").getFullPathName().toRawUTF8(), X_OK), 0);
}

TEST (MultipageUnzipTask, ASourceThatIsNoReadableArchiveFailsAndIsKept)
{
    // A case writes its own broken source into the file it is given, so that the loop can stay the
    // same for all three.
    struct Case { const char* name; std::function<void (const juce::File&)> write; };

    const std::vector<Case> cases {
        { "a text file", [] (const juce::File& f) { f.replaceWithText ("not a zip"); } },
        { "an empty file", [] (const juce::File& f) { f.create(); } },
        { "a download that broke off half way", [] (const juce::File& f)
          {
              // A zip archive keeps its directory at the end. Half of the bytes therefore contain
              // the start of real entries but no directory to find them by. The 8000 bytes are
              // stored uncompressed, so the cut falls well inside the contents.
              const auto whole = writeArchive (f.getSiblingFile ("whole.zip"), { { "one.txt", juce::String::repeatedString ("1", 4000) },
                                                                                { "two.txt", juce::String::repeatedString ("2", 4000) } });
              juce::MemoryBlock data;
              whole.loadFileAsData (data);
              f.replaceWithData (data.getData(), data.getSize() / 2);
              // Only the cut file may remain, since the complete one was needed just for its
              // bytes.
              whole.deleteFile();
          } },
    };

    for (auto& c : cases)
    {
        JobFixture f;
        const auto source = f.folder.getFile().getChildFile ("download.zip");
        c.write (source);
        // Taken before the run, to show afterwards that the source is not merely there but has its
        // full size.
        const auto size = source.getSize();
        const auto target = f.folder.getFile().getChildFile ("target");

        const auto r = f.run (factory::UnzipTask::performTaskStatic,
                              makeObject ({ { "Source", source.getFullPathName() }, { "Target", target.getFullPathName() },
                                            { "Cleanup", true } }));

        EXPECT_TRUE (r.failed()) << c.name << ": an archive that cannot be read is no complete extraction";
        // The message has to contain the full path of the source, so that a user can tell which
        // file was unusable.
        EXPECT_TRUE (r.getErrorMessage().contains (source.getFullPathName())) << c.name << ": " << r.getErrorMessage();
        EXPECT_TRUE (source.existsAsFile()) << c.name << ": the cleanup deletes only an archive that was extracted";
        EXPECT_EQ (source.getSize(), size) << c.name;
        // Holds whether the task made an empty target folder or none at all.
        EXPECT_EQ (listFiles (target), juce::StringArray()) << c.name;
    }
}

TEST (MultipageUnzipTask, EntriesThatLeaveTheTargetChangeNothing)
{
    // named is the text that the error has to contain: the entry's name as it stands in the
    // archive, before a first folder is cut off.
    struct Case { Entries entries; bool skipFirst; const char* named; };

    // The good entry comes first in each archive, so the names have to be checked before the first
    // write. In the last two cases cutting the first folder makes the name dangerous:
    // "Top/../evil" becomes "../evil", and "x//tmp/evil" becomes the absolute "/tmp/evil".
    const std::vector<Case> cases {
        { { { "good.txt", "ok" }, { "../evil", "x" } }, false, "../evil" },
        { { { "good.txt", "ok" }, { "sub/../../evil", "x" } }, false, "sub/../../evil" },
        { { { "good.txt", "ok" }, { "..\\evil", "x" } }, false, "..\\evil" },
        { { { "Top/good.txt", "ok" }, { "Top/../evil", "x" } }, true, "Top/../evil" },
        { { { "Top/good.txt", "ok" }, { "x//tmp/evil", "x" } }, true, "x//tmp/evil" },
    };

    for (auto& c : cases)
    {
        JobFixture f;
        const auto archive = writeArchive (f.folder.getFile().getChildFile ("hostile.zip"), c.entries);
        // The target lies two levels down, so "../evil" would land in "box", still within the
        // fixture's folder, where the listing below would show it.
        const auto target = f.folder.getFile().getChildFile ("box/target");

        const auto r = f.run (factory::UnzipTask::performTaskStatic,
                              makeObject ({ { "Source", archive.getFullPathName() }, { "Target", target.getFullPathName() },
                                            { "SkipFirstFolder", c.skipFirst }, { "Cleanup", true } }));

        EXPECT_TRUE (r.failed()) << c.named;
        EXPECT_TRUE (r.getErrorMessage().contains (c.named)) << r.getErrorMessage();
        EXPECT_EQ (listFiles (target), juce::StringArray()) << c.named << ": nothing is written, not even the good entry";
        // The empty target folder may be created, but no "evil" appears beside it, and the archive
        // stays in spite of "Cleanup".
        EXPECT_EQ (listFiles (f.folder.getFile()), juce::StringArray ({ "box", "box/target", "hostile.zip" })) << c.named;
    }
}

TEST (MultipageUnzipTask, AnAbsoluteEntryNameIsRefused)
{
    JobFixture f;
    // An absolute path within the fixture's folder: if the entry were written there, the test
    // would see it and the fixture would remove it.
    const auto outside = f.folder.getFile().getChildFile ("outside.txt");
    const auto archive = writeArchive (f.folder.getFile().getChildFile ("abs.zip"), { { outside.getFullPathName(), "x" } });
    const auto target = f.folder.getFile().getChildFile ("target");

    const auto r = f.run (factory::UnzipTask::performTaskStatic,
                          makeObject ({ { "Source", archive.getFullPathName() }, { "Target", target.getFullPathName() } }));

    EXPECT_TRUE (r.failed());
    EXPECT_FALSE (outside.exists());
}

TEST (MultipageUnzipTask, MissingPiecesAndAStopFailWithTheirTexts)
{
    JobFixture f;
    const auto archive = writeArchive (f.folder.getFile().getChildFile ("a.zip"), { { "one.txt", "1" } });
    const auto target = f.folder.getFile().getChildFile ("t").getFullPathName();

    struct Case { juce::var info; bool ok; const char* message; };

    // A missing target or source has its own text, and "SkipIfNoSource" makes the missing source a
    // success. An unknown name in the path is reported by that name and is not treated as a
    // missing source.
    for (auto& c : std::vector<Case> {
             { makeObject ({ { "Source", archive.getFullPathName() } }), false, "No target directory specified" },
             { makeObject ({ { "Target", target } }), false, "No source archive specified" },
             { makeObject ({ { "Target", target }, { "SkipIfNoSource", true } }), true, "" },
             { makeObject ({ { "Source", "$nowhere/a.zip" }, { "Target", target } }), false, "The path \"$nowhere/a.zip\" names an unknown value: $nowhere" } })
    {
        const auto r = f.run (factory::UnzipTask::performTaskStatic, c.info);
        EXPECT_EQ (r.wasOk(), c.ok) << c.message;
        EXPECT_EQ (r.getErrorMessage(), juce::String (c.message));
    }

    // A short archive shows each entry for 100 ms: the stop lands in the middle.
    const auto five = writeArchive (f.folder.getFile().getChildFile ("five.zip"),
                                    { { "1.txt", "1" }, { "2.txt", "2" }, { "3.txt", "3" }, { "4.txt", "4" }, { "5.txt", "5" } });
    const auto stopTarget = f.folder.getFile().getChildFile ("stopped");
    // At 100 ms per entry, 150 ms falls into the second of the five, and 5.txt would not be due
    // before 400 ms.
    std::thread stopper ([&f] { juce::Thread::sleep (150); f.state->signalThreadShouldExit(); });
    const auto r = f.run (factory::UnzipTask::performTaskStatic,
                          makeObject ({ { "Source", five.getFullPathName() }, { "Target", stopTarget.getFullPathName() }, { "Cleanup", true } }));
    // The thread refers to f, so it has to end before the fixture does.
    stopper.join();
    EXPECT_EQ (r.getErrorMessage(), "Aborted");
    EXPECT_FALSE (stopTarget.getChildFile ("5.txt").exists());
    EXPECT_TRUE (five.existsAsFile()) << "an interrupted extraction keeps its archive";
}

//==============================================================================================
TEST (MultipageCopySiblingFile, AFolderIsCopiedFileByFileAndAStopEndsItBetweenFiles)
{
    JobFixture f;
    const auto docs = f.folder.getFile().getChildFile ("Docs");
    for (auto* name : { "a", "s/b" })
    {
        // create also makes the folder "s" for the second name; the text written next is the
        // file's own relative name.
        docs.getChildFile (name).create();
        docs.getChildFile (name).replaceWithText (name);
    }

    const auto target = f.folder.getFile().getChildFile ("target");
    // The target has to be an existing folder for this task; a file in its place is refused
    // further down.
    target.createDirectory();

    const auto copied = f.run (factory::CopySiblingFile::performTaskStatic,
                               makeObject ({ { "Source", docs.getFullPathName() }, { "Target", target.getFullPathName() } }));
    ASSERT_TRUE (copied.wasOk()) << copied.getErrorMessage();
    // The folder arrives under its own name, so its files are in target/Docs and not directly in
    // the target.
    EXPECT_EQ (listFiles (target), juce::StringArray ({ "Docs", "Docs/a", "Docs/s", "Docs/s/b" }));

    // A single file lands beside the folder copy under its own name, replacing what was there.
    target.getChildFile ("a").replaceWithText ("old");
    // The source holds the text "a" and the target file "old", so the content shows whether the
    // copy replaced it.
    const auto single = f.run (factory::CopySiblingFile::performTaskStatic,
                               makeObject ({ { "Source", docs.getChildFile ("a").getFullPathName() }, { "Target", target.getFullPathName() } }));
    ASSERT_TRUE (single.wasOk()) << single.getErrorMessage();
    EXPECT_EQ (target.getChildFile ("a").loadFileAsString(), "a");
    EXPECT_EQ (listFiles (target), juce::StringArray ({ "Docs", "Docs/a", "Docs/s", "Docs/s/b", "a" }));

    // The target is a file here, which fails before anything is copied into it.
    EXPECT_EQ (f.run (factory::CopySiblingFile::performTaskStatic,
                      makeObject ({ { "Source", docs.getFullPathName() }, { "Target", docs.getChildFile ("a").getFullPathName() } }))
                   .getErrorMessage(),
               "Target is not a directory");
    // "Docs" is no absolute path, so it leads to no file, and the message ends where a path would
    // otherwise stand.
    EXPECT_EQ (f.run (factory::CopySiblingFile::performTaskStatic, makeObject ({ { "Source", "Docs" }, { "Target", target.getFullPathName() } }))
                   .getErrorMessage(),
               "Can't find source file ");

    // Many files: the stop comes long before the last one.
    const auto many = f.folder.getFile().getChildFile ("Many");
    many.createDirectory();

    // The number is high so that the copy is still going on when the stop comes 30 ms later.
    for (int i = 0; i < 3000; ++i)
        many.getChildFile ("f" + juce::String (i)).replaceWithText ("x");

    const auto stopTarget = f.folder.getFile().getChildFile ("stopTarget");
    stopTarget.createDirectory();
    std::thread stopper ([&f] { juce::Thread::sleep (30); f.state->signalThreadShouldExit(); });
    const auto r = f.run (factory::CopySiblingFile::performTaskStatic,
                          makeObject ({ { "Source", many.getFullPathName() }, { "Target", stopTarget.getFullPathName() } }));
    stopper.join();

    EXPECT_EQ (r.getErrorMessage(), "Aborted");
    // Fewer than all the files is the whole demand. How many were copied depends on the machine,
    // and 0 is fine too if the stop came before the first one.
    EXPECT_LT (stopTarget.getChildFile ("Many").getNumberOfChildFiles (juce::File::findFiles), 3000);
}

TEST (MultipageCopyAsset, OnlyTheAssetsFileNameChoosesTheDestination)
{
    JobFixture f;
    // An absolute name with ".." in it: the folders are dropped and logo.png alone is left to name
    // the file in the target.
    addFileAsset (*f.state, "logo", "/somewhere/else/../logo.png", 20000);
    // Marked for one particular system, other than the one this test runs on, so the request for
    // it below has to be refused.
    addFileAsset (*f.state, "other", "other.bin", 0, 1);

    const auto target = f.folder.getFile().getChildFile ("assets");
    const auto logFile = f.folder.getFile().getChildFile ("install.log");
    logFile.replaceWithText ({});
    f.state->setLogFile (logFile);

    // The spaces round ${logo} are there on purpose: the reference has to be recognised without
    // them. The target folder does not exist yet and is made by the task.
    const auto written = f.run (factory::CopyAsset::performTaskStatic,
                                makeObject ({ { "Source", "  ${logo} " }, { "Target", target.getFullPathName() } }));
    ASSERT_TRUE (written.wasOk()) << written.getErrorMessage();
    EXPECT_EQ (listFiles (target), juce::StringArray ({ "logo.png" }));
    EXPECT_EQ (target.getChildFile ("logo.png").getSize(), 20000);

    // The log names the asset and where it goes before the write, and says when it is done.
    auto lines = juce::StringArray::fromLines (logFile.loadFileAsString());
    // indexOf gives -1 for a line that is missing, so the two checks below establish that both
    // lines are there and in this order.
    const auto trying = lines.indexOf ("Trying to write asset logo to " + target.getChildFile ("logo.png").getFullPathName());
    const auto done = lines.indexOf ("... Done");
    EXPECT_GE (trying, 0) << lines.joinIntoString ("\n");
    EXPECT_GT (done, trying) << lines.joinIntoString ("\n");
    f.state->setLogFile ({});

    struct Case { const char* source; const char* message; };

    // "logo" is the ID of an existing asset, but without ${} it is no reference and finds nothing.
    for (const auto& c : { Case { "logo", "Can't find asset" },
                           Case { "${other}", "Trying to access an asset that isn't included in the current OS" } })
        EXPECT_EQ (f.run (factory::CopyAsset::performTaskStatic, makeObject ({ { "Source", c.source }, { "Target", target.getFullPathName() } }))
                       .getErrorMessage(),
                   juce::String (c.message));
}

TEST (MultipageCopyAsset, ARelativeAssetNameKeepsItsFoldersBelowTheTarget)
{
    JobFixture f;
    addFileAsset (*f.state, "manual", "docs/en/manual.txt", 100);
    // The name uses a backslash, as on Windows. It has to become a folder here too, or the result
    // would be one file with a backslash in its name.
    addFileAsset (*f.state, "windows", "docs\\readme.txt", 10);
    addFileAsset (*f.state, "up", "../up.txt", 10);

    const auto target = f.folder.getFile().getChildFile ("install");

    for (const auto* id : { "${manual}", "${windows}" })
    {
        const auto r = f.run (factory::CopyAsset::performTaskStatic, makeObject ({ { "Source", id }, { "Target", target.getFullPathName() } }));
        ASSERT_TRUE (r.wasOk()) << id << ": " << r.getErrorMessage();
    }

    // Both files share the one folder "docs", the second joining what the first run created.
    EXPECT_EQ (listFiles (target), juce::StringArray ({ "docs", "docs/en", "docs/en/manual.txt", "docs/readme.txt" }));
    EXPECT_EQ (target.getChildFile ("docs/en/manual.txt").getSize(), 100);

    // A name that climbs out of the target is refused, and nothing is written beside it.
    const auto r = f.run (factory::CopyAsset::performTaskStatic, makeObject ({ { "Source", "${up}" }, { "Target", target.getFullPathName() } }));
    EXPECT_TRUE (r.failed());
    EXPECT_FALSE (f.folder.getFile().getChildFile ("up.txt").exists());
}

TEST (MultipageCopyAsset, EachFailureNamesWhatStoppedIt)
{
    JobFixture f;
    addFileAsset (*f.state, "logo", "logo.png", 20480);

    // A folder where the file would go: the file can't be opened for writing.
    const auto blocked = f.folder.getFile().getChildFile ("blocked");
    // create makes the parent folders too, so "logo.png" itself becomes a folder with a file in
    // it.
    blocked.getChildFile ("logo.png").getChildFile ("inside").create();

    const auto aFile = f.folder.getFile().getChildFile ("aFile");
    aFile.replaceWithText ("x");
    // A folder cannot be made below a plain file, which forces the failure to create the target.
    const auto belowAFile = aFile.getChildFile ("sub");

    // wholeMessage is false where the text goes on after a known beginning, so that only its start
    // is compared.
    struct Case { juce::String target, message; bool wholeMessage; };

    for (const auto& c : { Case { blocked.getFullPathName(), "Error at writing file: ", false },
                           Case { {}, "No target directory specified", true },
                           Case { belowAFile.getFullPathName(), "Can't create directory " + belowAFile.getFullPathName(), true } })
    {
        const auto r = f.run (factory::CopyAsset::performTaskStatic, makeObject ({ { "Source", "${logo}" }, { "Target", c.target } }));
        ASSERT_TRUE (r.failed()) << c.target;

        if (c.wholeMessage)
            EXPECT_EQ (r.getErrorMessage(), c.message) << c.target;
        else
            EXPECT_TRUE (r.getErrorMessage().startsWith (c.message)) << c.target << ": " << r.getErrorMessage();
    }

    // The failed write must not have cleared the folder that blocked it.
    EXPECT_TRUE (blocked.getChildFile ("logo.png/inside").existsAsFile()) << "what stood in the way is left alone";
}

//==============================================================================================
TEST (MultipageCommandLineTask, TheExitCodeIsReadAfterTheProgramEnds)
{
    JobFixture f;

    const auto start = juce::Time::getMillisecondCounter();
    // The program sleeps first and reports its failure only at the end. A task that asked for the
    // exit code too early would miss it. What the program printed becomes the error message.
    const auto failing = f.run (factory::CommandLineTask::performTaskStatic,
                                makeObject ({ { "Code", "/bin/sh -c \"sleep 1; echo went wrong; exit 1\"" } }));
    EXPECT_TRUE (failing.failed());
    EXPECT_EQ (failing.getErrorMessage().trim(), "went wrong");
    // The sleep takes 1000 ms; the limit of 900 leaves some room for the timing.
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 900u);

    const auto passing = f.run (factory::CommandLineTask::performTaskStatic, makeObject ({ { "Code", "/bin/sh -c \"exit 0\"" } }));
    EXPECT_TRUE (passing.wasOk()) << passing.getErrorMessage();

    EXPECT_EQ (f.run (factory::CommandLineTask::performTaskStatic, makeObject ({ { "Code", "  " } })).getErrorMessage(), "Command is empty");
    // One program is given by its path and one by its name with an argument; both have to give the
    // same message.
    for (auto* missing : { "/no/such/program", "no-such-program-anywhere --flag" })
        EXPECT_EQ (f.run (factory::CommandLineTask::performTaskStatic, makeObject ({ { "Code", missing } })).getErrorMessage(),
                   "command wasn't found") << missing;

    const auto byName = f.run (factory::CommandLineTask::performTaskStatic, makeObject ({ { "Code", "sh -c \"exit 0\"" } }));
    EXPECT_TRUE (byName.wasOk()) << "a program is looked up in PATH: " << byName.getErrorMessage();

    // A program that writes more than a pipe holds still ends.
    const auto talkative = f.run (factory::CommandLineTask::performTaskStatic,
                                  makeObject ({ { "Code", "/bin/sh -c \"head -c 300000 /dev/zero | tr '\\\\0' x\"" } }));
    EXPECT_TRUE (talkative.wasOk()) << talkative.getErrorMessage().substring (0, 80);
}

TEST (MultipageCommandLineTask, DoubleQuotesJoinWordsIntoOneArgumentAndAreNotPassedOn)
{
    JobFixture f;

    // The script prints each of its arguments in angle brackets, unsplit, and fails so that
    // its output is the step's message.
    const auto r = f.run (factory::CommandLineTask::performTaskStatic,
                          makeObject ({ { "Code", "/bin/sh -c \"IFS=; for a; do printf '<%s>' $a; done; exit 1\" x "
                                                  "--target=\"/tmp/My Folder\" \"two words\" plain it's" } }));
    ASSERT_TRUE (r.failed());
    // Four pairs of brackets mean four arguments, with the double quotes gone and the space inside
    // the path kept.
    EXPECT_EQ (r.getErrorMessage(), "<--target=/tmp/My Folder><two words><plain><it's>");
}

TEST (MultipageCommandLineTask, AStopKillsTheProgram)
{
    JobFixture f;

    // Starting the job's thread clears a stop asked for before it: the stop comes once the
    // thread runs (on a busy machine that can be later than any fixed pause), and a little
    // after, while the program sleeps.
    std::thread stopper ([&f]
    {
        // Waits in steps of 5 ms for at most 10 seconds, so that the test cannot hang if the
        // thread does not start.
        for (int waited = 0; ! f.state->isThreadRunning() && waited < 10000; waited += 5)
            juce::Thread::sleep (5);

        juce::Thread::sleep (200);
        f.state->signalThreadShouldExit();
    });

    // The program would sleep for 30 seconds. Returning in less than 10 shows that it was killed
    // and not waited for.
    const auto start = juce::Time::getMillisecondCounter();
    const auto r = f.run (factory::CommandLineTask::performTaskStatic, makeObject ({ { "Code", "/bin/sleep 30" } }));
    stopper.join();

    EXPECT_EQ (r.getErrorMessage(), "Aborted");
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 10000u);
}

//==============================================================================================
namespace
{
    // Runs file actions against a real dialog and collects the text of the action events. The
    // company and project names in the description lead to the product's folder in the tests
    // below.
    struct ActionFixture
    {
        explicit ActionFixture (const juce::String& globalState = "{}")
            : description (juce::JSON::parse (R"({"Properties": {"Company": "TestCompany", "ProjectName": "TestProject"}, "GlobalState": )"
                                              + globalState + R"(, "Children": [{"Type": "List"}]})")),
              state (new State (description)),
              dialog (std::make_unique<Dialog> (description, *state))
        {
            // Other kinds of messages go through the same broadcaster, so only action events are
            // kept in the log.
            state->eventBroadcaster.addListener (*this, [] (ActionFixture& f, MessageType t, const juce::String& text)
            {
                if (t == MessageType::ActionEvent)
                    f.log.add (text);
            }, false);
        }

        ~ActionFixture()
        {
            // The dialog refers to the state and therefore goes first; the folder is deleted last.
            dialog.reset();
            state->shutDown();
            folder.getFile().deleteRecursively();
        }

        /** The file a.txt holding "data" in the fixture's folder, and b.txt beside it. */
        std::pair<juce::File, juce::File> makeSourceAndTarget()
        {
            folder.getFile().createDirectory();
            const auto source = folder.getFile().getChildFile ("a.txt");
            source.replaceWithText ("data");
            return { source, folder.getFile().getChildFile ("b.txt") };
        }

        juce::Result perform (const juce::var& info)
        {
            // The action lives for this call alone and is built outside a page, from the info and
            // the fixture's dialog.
            factory::FileAction action (*dialog, 300, info);
            auto r = action.onAction();
            // Whatever the action posted is delivered before the caller looks at the log or the
            // disk.
            kobu::test::dispatchPendingMessages();
            return r;
        }

        // The order of the members counts: the state and the dialog are built from description,
        // and the dialog from the state.
        juce::TemporaryFile folder { juce::String(), juce::TemporaryFile::useHiddenFile };
        juce::var description;
        State::Ptr state;
        std::unique_ptr<Dialog> dialog;
        juce::StringArray log;

        JUCE_DECLARE_WEAK_REFERENCEABLE (ActionFixture)
    };
}

TEST (MultipageFileAction, ASimulatedCopyLogsAndCopiesNothing)
{
    ActionFixture f;
    const auto [source, target] = f.makeSourceAndTarget();

    auto info = makeObject ({ { "ActionType", "CopyFile" }, { "Source", source.getFullPathName() },
                              { "Target", target.getFullPathName() }, { "SimulateFileAction", true } });

    EXPECT_TRUE (f.perform (info).wasOk());
    // The simulated line has the same parts as a real one, with SIMULATE in place of PERFORM.
    EXPECT_TRUE (f.log.contains ("SIMULATE File Action: CopyFile, Source: " + source.getFullPathName() + ", Target: " + target.getFullPathName()));
    EXPECT_FALSE (target.exists());

    // info refers to a shared object, so changing the property here alters the same settings for
    // the second run.
    info.getDynamicObject()->setProperty ("SimulateFileAction", false);
    EXPECT_TRUE (f.perform (info).wasOk());
    // The log still has the simulated line, so the last entry is the one to look at.
    EXPECT_TRUE (f.log[f.log.size() - 1].startsWith ("PERFORM File Action: CopyFile"));
    EXPECT_EQ (target.loadFileAsString(), "data");
}

TEST (MultipageFileAction, ThePageLogsTheLineBeforeTheFileIsTouched)
{
    ActionFixture f;
    const auto [source, target] = f.makeSourceAndTarget();

    // The listener looks at the disk the moment the line arrives, before any message is
    // dispatched: the line must be there at once, and the copy must not have happened yet.
    struct Watcher
    {
        juce::StringArray seen;
        JUCE_DECLARE_WEAK_REFERENCEABLE (Watcher)
    } watcher;

    // The target is captured through a copy with a name of its own, because C++17 does not allow a
    // lambda to capture a structured binding.
    f.state->eventBroadcaster.addListener (watcher, [copy = target] (Watcher& w, MessageType t, const juce::String& text)
    {
        // The file is looked up while the event is being delivered, so the suffix records whether
        // the copy had happened by then.
        if (t == MessageType::ActionEvent && text.contains ("File Action:"))
            w.seen.add (text + (copy.exists() ? " (after)" : " (before)"));
    }, false);

    // Unlike perform, this goes the way of a real page: the action is an element with a type and a
    // page-load trigger, and the dialog creates and runs it.
    auto action = makeObject ({ { "Type", "FileAction" }, { "EventTrigger", "OnPageLoad" }, { "ActionType", "CopyFile" },
                                { "Source", source.getFullPathName() }, { "Target", target.getFullPathName() } });
    auto page = makeObject ({ { "Type", "List" }, { "Children", juce::Array<juce::var> { action } } });
    auto description = makeObject ({ { "Children", juce::Array<juce::var> { page } } });

    {
        Dialog dialog (description, *f.state);
        ASSERT_TRUE (dialog.refreshCurrentPage());
    }

    // No messages have been dispatched since the page was loaded, so a line that was merely posted
    // would be missing here.
    ASSERT_EQ (watcher.seen.size(), 1) << "the line is logged at once on the message thread";
    EXPECT_EQ (watcher.seen[0], "PERFORM File Action: CopyFile, Source: " + source.getFullPathName()
                        + ", Target: " + target.getFullPathName() + " (before)");
    // The copy did follow the line, so "(before)" is a matter of order and not of an action that
    // did nothing.
    EXPECT_EQ (target.loadFileAsString(), "data");
}

TEST (MultipageFileAction, EachTypeLogsItsLineAndActsOnlyWhereItHasWhatItNeeds)
{
    ActionFixture f;
    const auto [source, target] = f.makeSourceAndTarget();
    const auto folder = f.folder.getFile();
    const auto json = folder.getChildFile ("o.json");
    json.replaceWithText (R"({"a": 1.5, "b": [true]})");
    const auto underAFile = json.getChildFile ("b.txt");   // a folder that cannot be made

    const auto path = [] (const juce::File& file) { return file.getFullPathName(); };

    // One row gives the settings, the exact log line and the effects. Unused effects are a null
    // property or a null file, and the loop skips their checks.
    struct Case
    {
        const char* type;
        juce::String source, target;
        juce::String line;               // the whole line that is logged, or empty for none
        juce::String error;              // the failure, or empty
        const char* property;            // a global property the action writes, or null
        juce::var value;
        juce::File written;              // a file the action writes, or a null file
        juce::String content;
    };

    // Actions that find something out add it after " - ", such as "File exists" or the loaded
    // text. Reading a missing file gives an empty string and deleting one does nothing, both
    // without an error. WriteObject writes JSON, so hello gets quotes. "Rename" is an unknown type
    // that logs nothing and changes nothing.
    const Case cases[] = {
        { "CheckIfExists", path (folder), "there", "PERFORM File Action: CheckIfExists, Source: " + path (folder) + ", Target: there - File exists",
          {}, "there", true, {}, {} },
        { "CheckIfExists", path (folder.getChildFile ("nothing")), "there",
          "PERFORM File Action: CheckIfExists, Source: " + path (folder.getChildFile ("nothing")) + ", Target: there - File doesn't exist",
          {}, "there", false, {}, {} },
        { "LoadAsString", path (source), "text", "PERFORM File Action: LoadAsString, Source: " + path (source) + ", Target: text - data",
          {}, "text", "data", {}, {} },
        { "LoadAsObject", path (json), "object", "PERFORM File Action: LoadAsObject, Source: " + path (json) + R"(, Target: object - {"a": 1.5, "b": [true]})",
          {}, "object", juce::JSON::parse (R"({"a": 1.5, "b": [true]})"), {}, {} },
        { "LoadAsString", path (folder.getChildFile ("nothing")), "missing", "PERFORM File Action: LoadAsString, Source: " + path (folder.getChildFile ("nothing")) + ", Target: missing",
          {}, "missing", juce::String(), {}, {} },
        { "WriteString", "hello", path (folder.getChildFile ("w.txt")), "PERFORM File Action: WriteString, Source: hello, Target: " + path (folder.getChildFile ("w.txt")),
          {}, nullptr, {}, folder.getChildFile ("w.txt"), "hello" },
        { "WriteObject", "hello", path (folder.getChildFile ("o.txt")), "PERFORM File Action: WriteObject, Source: hello, Target: " + path (folder.getChildFile ("o.txt")),
          {}, nullptr, {}, folder.getChildFile ("o.txt"), "\"hello\"" },
        { "MoveFile", path (source), path (underAFile), "PERFORM File Action: MoveFile, Source: " + path (source) + ", Target: " + path (underAFile),
          "Couldn't copy file", nullptr, {}, {}, {} },
        { "DeleteFile", {}, path (folder.getChildFile ("nothing")), "PERFORM File Action: DeleteFile, Target: " + path (folder.getChildFile ("nothing")) + " - File to delete: " + path (folder.getChildFile ("nothing")),
          {}, nullptr, {}, {}, {} },
        { "Rename", path (source), path (target), {}, {}, nullptr, {}, {}, {} },
    };

    for (const auto& c : cases)
    {
        // Cleared in each round, so the joined text below has just the lines of this action. An
        // extra line would show up behind a "|".
        f.log.clear();
        const auto r = f.perform (makeObject ({ { "ActionType", c.type }, { "Source", c.source }, { "Target", c.target } }));

        EXPECT_EQ (r.getErrorMessage(), c.error) << c.type;
        EXPECT_EQ (f.log.joinIntoString ("|"), c.line) << c.type;

        if (c.property != nullptr)
        {
            // Compared as JSON text because two vars with separate objects are unequal even when
            // their contents match.
            EXPECT_EQ (juce::JSON::toString (f.state->getGlobalProperty (c.property)), juce::JSON::toString (c.value)) << c.type;
        }

        if (c.written != juce::File())
        {
            EXPECT_EQ (c.written.loadFileAsString(), c.content) << c.type;
        }
    }

    EXPECT_TRUE (source.existsAsFile()) << "a failed move keeps the file";

    // Without a Target the check only logs; without a Source nothing is written.
    f.state->setGlobalProperty ("there", juce::var());
    EXPECT_TRUE (f.perform (makeObject ({ { "ActionType", "CheckIfExists" }, { "Source", path (folder) } })).wasOk());
    EXPECT_TRUE (f.state->getGlobalProperty ("there").isVoid());
    EXPECT_TRUE (f.perform (makeObject ({ { "ActionType", "WriteString" }, { "Target", path (folder.getChildFile ("e.txt")) } })).wasOk());
    EXPECT_FALSE (folder.getChildFile ("e.txt").exists());
}

TEST (MultipageFileAction, DeleteFileKeepsProtectedFoldersAndRefusesUnknownNames)
{
    // "dir" is the temporary folder, so "$dir/" followed by the fixture's folder name is the
    // fixture's own folder.
    ActionFixture f (R"({"dir": ")" + juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName() + R"("})");
    const auto folder = f.folder.getFile();
    folder.getChildFile ("inner/file.txt").create();

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // The folder that belongs to the company and project names of the fixture's description. The
    // file in it shows later whether the folder was left alone.
    const auto product = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("TestCompany/TestProject");
    product.getChildFile ("keep.txt").create();

    struct Case { juce::String target; const char* error; };

    // The first two rows show why unknown names are refused: with $missing dropped, the first path
    // would be the fixture's folder itself and the second one a folder at the root. "~" stands for
    // the home folder, and "$dir" alone is the whole temporary folder.
    for (const auto& c : { Case { folder.getFullPathName() + "/$missing", "names an unknown value: $missing" },
                           Case { "$missing/" + folder.getFileName(), "names an unknown value: $missing" },
                           Case { home.getFullPathName(), "Refusing to delete the folder" },
                           Case { "~", "Refusing to delete the folder" },
                           Case { "/", "Refusing to delete the folder" },
                           Case { product.getFullPathName(), "Refusing to delete the folder" },
                           Case { "$dir", "Refusing to delete the folder" } })
    {
        const auto r = f.perform (makeObject ({ { "ActionType", "DeleteFile" }, { "Target", c.target } }));
        EXPECT_TRUE (r.getErrorMessage().contains (c.error)) << c.target << ": " << r.getErrorMessage();
    }

    // The refusals are no mere messages: both folders still have their files.
    EXPECT_TRUE (folder.getChildFile ("inner/file.txt").existsAsFile());
    EXPECT_TRUE (product.getChildFile ("keep.txt").existsAsFile());

    // An ordinary folder goes with everything in it.
    EXPECT_TRUE (f.perform (makeObject ({ { "ActionType", "DeleteFile" }, { "Target", "$dir/" + folder.getFileName() } })).wasOk());
    // The path is built with a known name this time, so it is resolved and the folder may go.
    EXPECT_FALSE (folder.exists());
}

TEST (MultipageAppDataFileWriter, TheLinkFileHoldsExactlyTheValue)
{
    ActionFixture f (R"({"samples": "/data/Samples", "none": "None", "empty": ""})");
    const auto link = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("TestCompany/TestProject/LinkOSX");
    // Removes what an earlier run or test may have left, so that the file read below comes from
    // this writer.
    link.getParentDirectory().deleteRecursively();

    // The ID names the global property whose value is written; "LinkFile" selects the link file in
    // the product's folder as the destination.
    const auto write = [&f] (const char* id)
    {
        factory::AppDataFileWriter writer (*f.dialog, 300, juce::JSON::parse (juce::String (R"({"ID": ")") + id + R"(", "Target": "LinkFile"})"));
        return writer.onAction();
    };

    ASSERT_TRUE (write ("samples").wasOk());
    // The comparison is exact, so a line break or quotes round the path would fail it.
    EXPECT_EQ (link.loadFileAsString(), "/data/Samples");

    ASSERT_TRUE (write ("none").wasOk());
    // Existence is checked on its own because a missing file also reports a size of 0. The value
    // "None" has to leave an empty file behind.
    EXPECT_TRUE (link.existsAsFile());
    EXPECT_EQ (link.getSize(), 0);

    // An empty property is an error, in contrast to "None", which is a deliberate choice of no
    // target.
    EXPECT_EQ (write ("empty").getErrorMessage(), "No link file target");
    link.getParentDirectory().deleteRecursively();
}

TEST (MultipageAppDataFileWriter, ADialogWithoutCompanyOrProductNameFailsInsteadOfWritingNothing)
{
    // Without both names there is no product folder to hold the link: the installer must not
    // report the link as written.
    for (const auto* properties : { R"({"ProjectName": "TestProject"})", R"({"Company": "TestCompany"})", R"({})" })
    {
        // The value to write is there in each round, so the failure can only come from the missing
        // names.
        const auto description = juce::JSON::parse (juce::String (R"({"Properties": )") + properties
                                                     + R"(, "GlobalState": {"samples": "/data/Samples"}, "Children": [{"Type": "List"}]})");
        State::Ptr state (new State (description));

        {
            // The dialog and the writer end with this scope, before the state is shut down.
            Dialog dialog (description, *state);
            factory::AppDataFileWriter writer (dialog, 300, juce::JSON::parse (R"({"ID": "samples", "Target": "LinkFile"})"));
            const auto r = writer.onAction();
            EXPECT_TRUE (r.failed()) << properties;
            // The message mentions both names even when just one of them is missing.
            EXPECT_TRUE (r.getErrorMessage().contains ("Company") && r.getErrorMessage().contains ("ProjectName")) << r.getErrorMessage();
        }

        state->shutDown();
    }
}

TEST (MultipageAppDataFileWriter, AWriterInsideAChildStateWritesTheValueOfThatState)
{
    // The folder chooser and the writer sit in a column that keeps its values in a sub-object;
    // the global object holds another "samples" that must not be written.
    const auto description = juce::JSON::parse (R"({"Properties": {"Company": "TestCompany", "ProjectName": "TestProject"},
        "GlobalState": {"samples": "/data/Elsewhere", "paths": {"samples": "/data/Chosen"}},
        "Children": [{"Type": "List", "Children": [
            {"Type": "Column", "ID": "paths", "UseChildState": true, "Children": [
                {"Type": "AppDataFileWriter", "ID": "samples", "Target": "LinkFile", "EventTrigger": "OnPageLoad"}]}]}]})");

    const auto link = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("TestCompany/TestProject/LinkOSX");
    // The link may be left from another test, so its folder is deleted before the page can write
    // it.
    link.getParentDirectory().deleteRecursively();

    State::Ptr state (new State (description));

    {
        Dialog dialog (description, *state);
        // Loading the page is what runs the writer. Going through the page matters here: the
        // column has to give the writer its sub-object.
        ASSERT_TRUE (dialog.refreshCurrentPage());
        // Dispatched while the dialog is alive, so that work posted by the page load is done
        // before the link is read.
        kobu::test::dispatchPendingMessages();
    }

    EXPECT_EQ (link.loadFileAsString(), "/data/Chosen") << "the link file holds the column's value";

    state->shutDown();
    link.getParentDirectory().deleteRecursively();
}

TEST (MultipageRelativeFileLoader, APathBelowALocationUnlessTheElementHasOne)
{
    ActionFixture f (R"({"product": "MyProduct"})");
    // The folder is asked for at run time, so the expected paths fit whatever user runs the test.
    const auto docs = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    struct Case { const char* keys; bool ok; juce::String valueOrError; };

    // A name in the relative path is resolved first, and an empty path gives the location itself.
    // "missing" fails only because of "Required", "../outside" because it leaves the location, and
    // "nowhere" because it is no known location.
    for (const auto& c : { Case { R"("SpecialLocation": "userDocumentsDirectory", "RelativePath": "$product")", true, docs.getChildFile ("MyProduct").getFullPathName() },
                           Case { R"("SpecialLocation": "userDocumentsDirectory", "RelativePath": "")", true, docs.getFullPathName() },
                           Case { R"("SpecialLocation": "userDocumentsDirectory", "RelativePath": "missing", "Required": true)", false, "Can't find " + docs.getChildFile ("missing").getFullPathName() },
                           Case { R"("SpecialLocation": "userDocumentsDirectory", "RelativePath": "../outside")", false, "is not below" },
                           Case { R"("SpecialLocation": "userDocumentsDirectory", "RelativePath": "$nothing/x")", false, "names an unknown value: $nothing" },
                           Case { R"("SpecialLocation": "nowhere")", false, "Can't parse location type" } })
    {
        // A value that is already there is kept by the loader, so the property has to be emptied
        // before each case.
        f.state->setGlobalProperty ("where", juce::var());
        factory::RelativeFileLoader loader (*f.dialog, 300, juce::JSON::parse (R"({"ID": "where", )" + juce::String (c.keys) + "}"));
        // The loader is built by hand and not by a page, so the test gives it the object it reads
        // from and writes to.
        loader.setStateObject (f.state->globalState);
        const auto r = loader.onAction();

        EXPECT_EQ (r.wasOk(), c.ok) << c.keys << ": " << r.getErrorMessage();

        if (c.ok)
        {
            EXPECT_EQ (f.state->getGlobalProperty ("where").toString(), c.valueOrError) << c.keys;
        }
        else
        {
            EXPECT_TRUE (r.getErrorMessage().contains (c.valueOrError)) << r.getErrorMessage();
        }
    }

    // The product's folder needs both names of the dialog: without them the loader fails
    // instead of giving the element an empty path.
    for (const auto* properties : { R"({"Company": "TestCompany"})", R"({"ProjectName": "TestProject"})" })
    {
        const auto description = juce::JSON::parse (juce::String (R"({"Properties": )") + properties + R"(, "Children": [{"Type": "List"}]})");
        State::Ptr state (new State (description));

        {
            Dialog dialog (description, *state);

            for (const auto* relativePath : { "", "Samples" })
            {
                // The empty path is the interesting one: it asks for the product's folder itself,
                // which cannot be named without both the company and the project.
                factory::RelativeFileLoader loader (dialog, 300, makeObject ({ { "ID", "where" }, { "SpecialLocation", "projectAppDataDirectory" },
                                                                               { "RelativePath", relativePath } }));
                loader.setStateObject (state->globalState);
                const auto r = loader.onAction();

                EXPECT_TRUE (r.getErrorMessage().contains ("Company") && r.getErrorMessage().contains ("ProjectName"))
                    << properties << " " << relativePath << ": " << r.getErrorMessage();
                // Not even an empty value may appear, since a later step could take it for a path.
                EXPECT_FALSE (state->globalState.hasProperty ("where")) << properties << " " << relativePath;
            }
        }

        state->shutDown();
    }

    const auto product = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("TestCompany/TestProject");
    f.state->setGlobalProperty ("where", juce::var());
    // The same settings succeed with the fixture's dialog, whose description has both names.
    factory::RelativeFileLoader inProduct (*f.dialog, 300, makeObject ({ { "ID", "where" }, { "SpecialLocation", "projectAppDataDirectory" },
                                                                         { "RelativePath", "Samples" } }));
    inProduct.setStateObject (f.state->globalState);
    ASSERT_TRUE (inProduct.onAction().wasOk());
    EXPECT_EQ (f.state->getGlobalProperty ("where").toString(), product.getChildFile ("Samples").getFullPathName());

    // A value that the user chose stays.
    f.state->setGlobalProperty ("where", "/chosen/by/user");
    // The home folder differs from the stored path, so an overwritten value would be noticed.
    // Keeping the value counts as a success.
    factory::RelativeFileLoader again (*f.dialog, 300, juce::JSON::parse (R"({"ID": "where", "SpecialLocation": "userHomeDirectory"})"));
    again.setStateObject (f.state->globalState);
    EXPECT_TRUE (again.onAction().wasOk());
    EXPECT_EQ (f.state->getGlobalProperty ("where").toString(), "/chosen/by/user");
}

} // namespace kobu::multipage::test
