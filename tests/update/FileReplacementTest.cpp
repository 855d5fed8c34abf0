// New contents in place of a file (kobu::FileReplacement): whole or not at all, through
// symbolic links that stay links, written through to character devices and FIFOs that stay what
// they are, and never over a folder, a socket or a block device. The product's writers use it
// without ever waiting for a FIFO's reader.

#include "update/FileReplacement.h"

#include "support/SpecialFiles.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace kobu::test
{

namespace
{
    // Uses the product's options unless a test passes others, so these tests write in the same way
    // as the product's writers.
    juce::Result writeText (const juce::File& target, const juce::String& text,
                            FileReplacement::Options options = FileReplacement::productOptions())
    {
        return FileReplacement::writeText (target, text, options);
    }
} // namespace

// Runs the same write against each kind of special file. The socket has to be refused with its
// reason; the others have to take the text and remain what they are.
TEST (FileReplacement, APlaceThatHoldsNoRegularFileKeepsWhatItHolds)
{
    for (const auto kind : allSpecialFiles)
    {
        SCOPED_TRACE (describe (kind));
        TemporaryFolder folder;
        const auto place = folder.getChildFile ("out.txt");
        juce::String reason;

        if (! makeSpecialFile (kind, place, reason))
        {
            // Only a device may be impossible to make, which depends on the rights of the process.
            // For another kind it is a failure of the test.
            ASSERT_EQ (kind, SpecialFile::device) << reason;
            std::cout << "note: " << describe (kind) << " not tried (" << reason << ")\n";
            continue;
        }

        std::unique_ptr<FifoReader> reader;

        // The reader has to exist before the write, because a FIFO without one makes the write
        // fail at once.
        if (kind == SpecialFile::fifo)
            reader = std::make_unique<FifoReader> (place);

        const auto r = writeText (place, "new contents");
        // The reader is finished before the checks, so its data is complete when it is compared.
        const auto read = reader != nullptr ? reader->finish() : juce::MemoryBlock();
        EXPECT_TRUE (stillHolds (kind, place));

        if (kind == SpecialFile::socket)
        {
            EXPECT_EQ (r.getErrorMessage(), "can't write '" + place.getFullPathName() + "': it is a socket, which takes no file");
        }
        else
        {
            EXPECT_TRUE (r.wasOk()) << r.getErrorMessage();
        }

        if (kind == SpecialFile::fifo)
        {
            EXPECT_EQ (read.toString(), "new contents");
        }

        if (kind == SpecialFile::link)
        {
            // The text has to arrive in the file the link leads to, while stillHolds() above has
            // checked the link itself.
            EXPECT_EQ (getLinkedFile (place).loadFileAsString(), "new contents");
        }

        // Holds for the refused socket too: no temporary file may remain, whatever the result.
        EXPECT_FALSE (folder.listContents().joinIntoString (", ").contains (".part")) << folder.listContents().joinIntoString (", ");
    }
}

TEST (FileReplacement, LinksAreFollowedToTheFileTheyLeadTo)
{
    TemporaryFolder folder;
    const auto other = createUniqueFolder (folder.getFolder(), "other");
    ASSERT_TRUE (other.getChildFile ("real.txt").replaceWithText ("before"));

    struct Case
    {
        const char* description;
        juce::String leadsTo;           ///< the link's text
        // Null stands for real.txt in the other folder, which three of the four cases lead to.
        const char* file;               ///< the file that gets the text, relative to the folder
    };

    const Case cases[] = {
        { "a link into another folder", other.getFileName() + "/real.txt", nullptr },
        { "an absolute link", other.getChildFile ("real.txt").getFullPathName(), nullptr },
        { "a link to a link", "second.txt", nullptr },
        { "a link to a file that does not exist yet", "made.txt", "made.txt" },
    };

    // The middle of the chain link.txt, second.txt, other/real.txt. It is made once, before the
    // loop, because only link.txt is replaced for each case.
    ASSERT_EQ (::symlink ((other.getFileName() + "/real.txt").toRawUTF8(), folder.getChildFile ("second.txt").getFullPathName().toRawUTF8()), 0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        const auto link = folder.getChildFile ("link.txt");
        // symlink() fails when the name is taken, so the link of the previous case has to go
        // first.
        link.deleteFile();
        ASSERT_EQ (::symlink (c.leadsTo.toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

        // The description serves as the text, so each case writes something different and can't
        // pass on what an earlier one left.
        const auto r = writeText (link, c.description);
        ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
        EXPECT_TRUE (link.isSymbolicLink());
        // Comparing the link's own text shows that it still leads where it did, and wasn't made
        // anew with another path.
        EXPECT_EQ (link.getNativeLinkedTarget(), c.leadsTo);

        const auto written = c.file != nullptr ? folder.getChildFile (c.file) : other.getChildFile ("real.txt");
        EXPECT_EQ (written.loadFileAsString(), c.description);
        EXPECT_FALSE (written.isSymbolicLink());
    }

    // Links that go round, and a link to a folder, are refused; nothing changes.
    ASSERT_EQ (::symlink ("round-b", folder.getChildFile ("round-a").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("round-a", folder.getChildFile ("round-b").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (other.getFileName().toRawUTF8(), folder.getChildFile ("to-folder").getFullPathName().toRawUTF8()), 0);
    // Taken after the refused links were made, so the comparison below shows only what the two
    // failed writes did, including any temporary file left behind.
    const auto before = folder.listContents();

    EXPECT_TRUE (writeText (folder.getChildFile ("round-a"), "x").getErrorMessage().contains ("its symbolic links go round or lead through more than 40 links"));
    EXPECT_TRUE (writeText (folder.getChildFile ("to-folder"), "x").getErrorMessage().endsWith ("': it is a folder"));
    EXPECT_EQ (folder.listContents(), before);
    // The third case was the last to write to real.txt, as the fourth went to made.txt, so its
    // description is what must still be there.
    EXPECT_EQ (other.getChildFile ("real.txt").loadFileAsString(), "a link to a link");
}

TEST (FileReplacement, AFifoIsWrittenOnlyWhileAProgramReadsIt)
{
    TemporaryFolder folder;
    const auto fifo = folder.getChildFile ("pipe");
    juce::String reason;
    ASSERT_TRUE (makeSpecialFile (SpecialFile::fifo, fifo, reason)) << reason;

    // The product's writers never wait for a reader: without one the write fails at once.
    const auto unread = writeText (fifo, "nobody reads this");
    EXPECT_EQ (unread.getErrorMessage(), "can't write '" + fifo.getFullPathName() + "': no program reads the FIFO");
    EXPECT_TRUE (stillHolds (SpecialFile::fifo, fifo));

    // A reader that stops early makes the write fail; the process is not ended by SIGPIPE.
    const auto data = juce::String::repeatedString ("0123456789", 400000);

    {
        // This reader stops after about 1000 bytes. The data is 10 * 400000 = 4000000 bytes, far
        // more than a pipe holds (65536 by default on Linux), so the writer can't be done before
        // the reader leaves. Short data could fit into the buffer and the write would succeed.
        FifoReader reader (fifo, 1000);
        const auto stopped = writeText (fifo, data);
        const auto read = reader.finish();
        EXPECT_TRUE (stopped.failed());
        EXPECT_EQ (stopped.getErrorMessage(), "can't write '" + fifo.getFullPathName() + "': the program that read the FIFO stopped reading");
        // At least, not exactly: the last read may bring more than was still needed.
        EXPECT_GE (read.getSize(), (size_t) 1000);
    }

    // A reader that takes everything gets it all, through the pipe's buffer many times over.
    FifoReader reader (fifo);
    EXPECT_TRUE (writeText (fifo, data).wasOk());
    EXPECT_EQ (reader.finish().toString(), data);
    EXPECT_TRUE (stillHolds (SpecialFile::fifo, fifo));
    // The FIFO is written directly, so none of the three writes may leave a temporary file beside
    // it.
    EXPECT_EQ (folder.listContents(), juce::StringArray ({ "pipe" }));
}

TEST (FileReplacement, ABlockDeviceIsNeverWrittenOver)
{
    TemporaryFolder folder;
    const auto disk = folder.getChildFile ("disk");

    // Numbers that no disk of this machine has; the node is refused before anything opens it.
    if (::mknod (disk.getFullPathName().toRawUTF8(), S_IFBLK | 0600, makedev (259, 999999)) != 0)
        GTEST_SKIP() << "mknod: " << std::strerror (errno) << " (making a device node needs root)";

    EXPECT_EQ (writeText (disk, "x").getErrorMessage(),
               "can't write '" + disk.getFullPathName() + "': it is a block device (a disk or a partition), which is never written over");

    struct stat info {};
    // lstat() looks at the node itself and follows no link, so a link put in its place would be
    // noticed.
    ASSERT_EQ (::lstat (disk.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISBLK (info.st_mode));
    EXPECT_EQ (folder.listContents(), juce::StringArray ({ "disk" }));
}

// Covers a replacement that is given up: the temporary file lives only as long as the object, and
// the target keeps its contents until a commit.
TEST (FileReplacement, TheTemporaryFileIsBesideTheFileAndGoesWithAReplacementNotCommitted)
{
    TemporaryFolder folder;
    const auto target = folder.getChildFile ("data.txt");
    ASSERT_TRUE (target.replaceWithText ("before"));

    for (const auto hidden : { false, true })
    {
        SCOPED_TRACE (hidden ? "hidden" : "visible");

        {
            // The inner block ends the replacement without a commit, so its destructor has to
            // remove the temporary file before the folder is listed.
            FileReplacement replacement (target, { hidden, false });
            ASSERT_TRUE (replacement.begin().wasOk());
            const auto name = replacement.getTemporary().getFileName();
            // The same folder matters because rename() can't move a file from one file system to
            // another.
            EXPECT_EQ (replacement.getTemporary().getParentDirectory(), folder.getFolder());
            // The name is built around the target's, for example ".data.txt." at the start when
            // hidden, and ".part" at the end in both cases.
            EXPECT_TRUE (name.startsWith (hidden ? ".data.txt." : "data.txt.") && name.endsWith (".part")) << name;
            // 5 is the number of bytes in "after".
            ASSERT_TRUE (replacement.writeTemporary ("after", 5).wasOk());
            EXPECT_EQ (target.loadFileAsString(), "before") << "nothing changes before the commit";
        }

        EXPECT_EQ (folder.listContents(), juce::StringArray ({ "data.txt" }));
        EXPECT_EQ (target.loadFileAsString(), "before");
    }
}

// The new contents arrive in a new file, which would have the default mode and the owner of the
// process unless both are carried over from the old one.
TEST (FileReplacement, AReplacedFileKeepsItsPermissionsAndOwner)
{
    TemporaryFolder folder;
    const auto target = folder.getChildFile ("private.txt");
    ASSERT_TRUE (target.replaceWithText ("before"));
    // 0640 differs from the 0644 that a new file gets under the common umask of 022, so a mode
    // that wasn't carried over shows.
    ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0640), 0);

    // Another owner can be given only by root: the check of the owner needs it.
    const auto asRoot = ::geteuid() == 0;

    if (asRoot)
    {
        // Neither id is root's, so a file simply made by this process would have the wrong owner
        // and group.
        ASSERT_EQ (::chown (target.getFullPathName().toRawUTF8(), 12345, 23456), 0);
    }

    ASSERT_TRUE (writeText (target, "after").wasOk());

    struct stat info {};
    ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &info), 0);
    // st_mode also holds the file's type; the mask leaves the permission bits and the set-id and
    // sticky bits.
    EXPECT_EQ (info.st_mode & 07777, (mode_t) 0640);
    EXPECT_EQ (target.loadFileAsString(), "after");

    // Without root the file belongs to the user of the test before and after, which would prove
    // nothing.
    if (asRoot)
    {
        EXPECT_EQ (info.st_uid, (uid_t) 12345);
        EXPECT_EQ (info.st_gid, (gid_t) 23456);
    }
}

} // namespace kobu::test
