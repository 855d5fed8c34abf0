// The files of a tool's run (kobu::tool::OutputFiles) exist only once the run has succeeded:
// each is written beside its place and moved there by the commit; a run that ends without one,
// by an error or by a fatal signal, leaves none, and a file that was there stays as it was. A
// device or a FIFO is written through once the files are in place, and a tool's FIFO waits for
// its reader.

#include "OutputFiles.h"

#include "support/MessageLoop.h"
#include "support/SpecialFiles.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <future>

#include <sys/resource.h>
#include <sys/stat.h>

namespace quillmere::test
{

namespace
{
    using kobu::tool::OutputFiles;

    juce::Result writeText (OutputFiles& outputs, const juce::File& target, const juce::String& text,
                            OutputFiles::WhenUnchanged whenUnchanged = OutputFiles::WhenUnchanged::replace)
    {
        return outputs.write (target, text.toRawUTF8(), text.getNumBytesAsUTF8(), whenUnchanged);
    }
} // namespace

TEST (OutputFiles, TheFilesOfARunAppearTogetherWhenItCommits)
{
    kobu::test::TemporaryFolder folder;
    const auto first = folder.getChildFile ("out-1.wav"), second = folder.getChildFile ("out-2.wav");
    ASSERT_TRUE (second.replaceWithText ("there before"));

    OutputFiles outputs;
    ASSERT_TRUE (writeText (outputs, first, "one").wasOk());
    ASSERT_TRUE (writeText (outputs, second, "two").wasOk());

    // Until the commit, only temporary files of their own are beside them.
    EXPECT_FALSE (first.exists());
    EXPECT_EQ (second.loadFileAsString(), "there before");
    EXPECT_EQ (folder.listContents().size(), 3) << folder.listContents().joinIntoString (", ");
    EXPECT_EQ (outputs.getTargets(), juce::Array<juce::File> ({ first, second }));

    ASSERT_TRUE (outputs.commit().wasOk());
    EXPECT_EQ (first.loadFileAsString(), "one");
    EXPECT_EQ (second.loadFileAsString(), "two");
    EXPECT_EQ (folder.listContents(), juce::StringArray ({ "out-1.wav", "out-2.wav" }));
}

TEST (OutputFiles, ARunThatEndsWithoutItsCommitLeavesNoFile)
{
    kobu::test::TemporaryFolder folder;
    const auto existing = folder.getChildFile ("state.ttl");
    ASSERT_TRUE (existing.replaceWithText ("there before"));

    {
        OutputFiles outputs;
        juce::File part;
        ASSERT_TRUE (outputs.begin (folder.getChildFile ("out.wav"), part).wasOk());
        EXPECT_TRUE (part.existsAsFile()) << "the temporary file is made at once, empty";
        EXPECT_EQ (part.getParentDirectory(), folder.getFolder());
        EXPECT_TRUE (part.getFileName().startsWith ("out.wav.") && part.getFileName().endsWith (".part")) << part.getFileName();
        ASSERT_TRUE (writeText (outputs, existing, "new").wasOk());
    }

    EXPECT_EQ (folder.listContents(), juce::StringArray ({ "state.ttl" }));
    EXPECT_EQ (existing.loadFileAsString(), "there before");
}

TEST (OutputFiles, AFileThatWouldNotChangeCanKeepItsTime)
{
    kobu::test::TemporaryFolder folder;
    const auto same = folder.getChildFile ("same.dat"), changed = folder.getChildFile ("changed.dat");
    const auto then = juce::Time (2020, 0, 1, 0, 0);

    for (const auto& f : { same, changed })
    {
        ASSERT_TRUE (f.replaceWithText ("bytes"));
        ASSERT_TRUE (f.setLastModificationTime (then));
    }

    OutputFiles outputs;
    ASSERT_TRUE (writeText (outputs, same, "bytes", OutputFiles::WhenUnchanged::leaveAlone).wasOk());
    ASSERT_TRUE (writeText (outputs, changed, "other bytes", OutputFiles::WhenUnchanged::leaveAlone).wasOk());
    ASSERT_TRUE (outputs.commit().wasOk());

    EXPECT_EQ (same.getLastModificationTime(), then) << "an unchanged file is left alone";
    EXPECT_EQ (changed.loadFileAsString(), "other bytes");
    EXPECT_EQ (folder.listContents(), juce::StringArray ({ "changed.dat", "same.dat" }));
}

TEST (OutputFiles, AFileThatCannotBeWrittenThereIsRefusedNamingIt)
{
    kobu::test::TemporaryFolder folder;
    ASSERT_TRUE (folder.getChildFile ("a folder").createDirectory());

    struct Case
    {
        const char* description;
        juce::File target;
        const char* message;
    };

    const Case cases[] = {
        { "in a folder that does not exist", folder.getChildFile ("missing/out.wav"), "does not exist" },
        { "where a folder is", folder.getChildFile ("a folder"), "it is a folder" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        OutputFiles outputs;
        juce::File part;
        const auto r = outputs.begin (c.target, part);
        EXPECT_TRUE (r.failed());
        EXPECT_TRUE (r.getErrorMessage().startsWith ("can't write '" + c.target.getFullPathName() + "'")) << r.getErrorMessage();
        EXPECT_TRUE (r.getErrorMessage().contains (c.message)) << r.getErrorMessage();
    }

    // A run that names one file twice is refused too: the first would be lost.
    OutputFiles outputs;
    ASSERT_TRUE (writeText (outputs, folder.getChildFile ("out.wav"), "one").wasOk());
    EXPECT_TRUE (writeText (outputs, folder.getChildFile ("out.wav"), "two").getErrorMessage().contains ("is written twice"));
    outputs.discard();
    EXPECT_EQ (folder.listContents(), juce::StringArray ({ "a folder" }));
}

TEST (OutputFiles, AWriteThatTheDiskCutsShortFailsAndKeepsTheFile)
{
    kobu::test::TemporaryFolder folder;
    const auto target = folder.getChildFile ("out.xml");
    ASSERT_TRUE (target.replaceWithText ("what was there"));

    // A full disk, as a limit on the size of this process's files: the write stops at 16 bytes.
    rlimit previous {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &previous), 0);
    const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    auto small = previous;
    small.rlim_cur = 16;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &small), 0);

    juce::Result written = juce::Result::ok(), committed = juce::Result::ok();

    {
        OutputFiles outputs;
        written = writeText (outputs, target, juce::String::repeatedString ("more than sixteen bytes ", 100));

        if (written.wasOk())
            committed = outputs.commit();
    }

    setrlimit (RLIMIT_FSIZE, &previous);
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_TRUE (written.failed()) << "a file cut off after 16 bytes was taken for the whole";
    EXPECT_TRUE (written.getErrorMessage().startsWith ("can't write '" + target.getFullPathName() + "'")) << written.getErrorMessage();
    EXPECT_EQ (target.loadFileAsString(), "what was there");
    EXPECT_EQ (folder.listContents(), juce::StringArray ({ "out.xml" }));
}

TEST (OutputFiles, AFileThatIsReplacedKeepsItsPermissions)
{
    kobu::test::TemporaryFolder folder;

    for (const auto mode : { 0600, 0640, 0755 })
    {
        SCOPED_TRACE (mode);
        const auto target = folder.getChildFile ("out.xml");
        ASSERT_TRUE (target.replaceWithText ("before"));
        ASSERT_EQ (chmod (target.getFullPathName().toRawUTF8(), (mode_t) mode), 0);

        OutputFiles outputs;
        ASSERT_TRUE (writeText (outputs, target, "after").wasOk());
        ASSERT_TRUE (outputs.commit().wasOk());

        struct stat written {};
        ASSERT_EQ (stat (target.getFullPathName().toRawUTF8(), &written), 0);
        EXPECT_EQ (written.st_mode & 07777, (mode_t) mode);
        EXPECT_EQ (target.loadFileAsString(), "after");
    }
}

TEST (OutputFiles, AFatalSignalRemovesTheFilesARunHadBegun)
{
    // As the command-line host's handler of fatal signals does, in a child process that ends
    // by the signal: forked ("fast"), so that it begins its file in this test's folder, and
    // ends with exit code 0 instead when it could not.
    kobu::test::TemporaryFolder folder;
    const auto target = folder.getChildFile ("out.wav");

    GTEST_FLAG_SET (death_test_style, "fast");
    EXPECT_EXIT (
        {
            std::signal (SIGSEGV, [] (int)
            {
                OutputFiles::removeUnfinishedFilesAfterFatalSignal();
                std::signal (SIGSEGV, SIG_DFL);
                std::raise (SIGSEGV);
            });

            OutputFiles outputs;
            juce::File part;

            if (outputs.begin (target, part).wasOk() && part.existsAsFile())
                std::raise (SIGSEGV);

            std::exit (0);
        },
        ::testing::KilledBySignal (SIGSEGV), "");

    EXPECT_EQ (folder.listContents(), juce::StringArray()) << "the temporary file stayed";
}

TEST (OutputFiles, AFifoIsWrittenThroughOnceTheFilesAreInPlaceAndWaitsForItsReader)
{
    kobu::test::TemporaryFolder folder;
    const auto file = folder.getChildFile ("out.wav"), fifo = folder.getChildFile ("player");
    juce::String reason;
    ASSERT_TRUE (kobu::test::makeSpecialFile (kobu::test::SpecialFile::fifo, fifo, reason)) << reason;

    // A reader that stops early fails the run: its file is taken back, and the FIFO stays.
    {
        OutputFiles outputs;
        ASSERT_TRUE (writeText (outputs, fifo, juce::String::repeatedString ("sound ", 1000000)).wasOk());
        ASSERT_TRUE (writeText (outputs, file, "file").wasOk());

        kobu::test::FifoReader reader (fifo, 100);
        const auto r = outputs.commit();
        reader.finish();
        EXPECT_EQ (r.getErrorMessage(), "can't write '" + fifo.getFullPathName() + "': the program that read the FIFO stopped reading");
        EXPECT_FALSE (file.exists()) << "the run's file is taken back";
        EXPECT_TRUE (kobu::test::stillHolds (kobu::test::SpecialFile::fifo, fifo));
    }

    // A commit before any reader has come waits for one, as `cat > fifo` would.
    OutputFiles outputs;
    ASSERT_TRUE (writeText (outputs, fifo, "sound").wasOk());
    ASSERT_TRUE (writeText (outputs, file, "file").wasOk());
    auto committed = std::async (std::launch::async, [&outputs] { return outputs.commit(); });

    kobu::test::FifoReader reader (fifo);
    ASSERT_EQ (committed.wait_for (std::chrono::milliseconds (kobu::test::defaultTimeoutMilliseconds)), std::future_status::ready)
        << "the commit did not finish once the FIFO had a reader";
    EXPECT_TRUE (committed.get().wasOk());
    EXPECT_EQ (reader.finish().toString(), "sound");
    EXPECT_EQ (file.loadFileAsString(), "file");
    EXPECT_TRUE (kobu::test::stillHolds (kobu::test::SpecialFile::fifo, fifo));
    EXPECT_EQ (folder.listContents(), juce::StringArray ({ "out.wav", "player" }));
}

} // namespace quillmere::test
