/*
 * Makes a device node, FIFO, symbolic link or socket at a path, checks afterwards whether the path
 * still holds it, and collects what is written into a FIFO. The link's relative target is built
 * from the same name when it is made and when it is checked, so the two must change together. For
 * a FIFO, a thread gathers the bytes while the writer runs, and finish() joins it before handing
 * them over.
 */
#include "support/SpecialFiles.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace kobu::test
{

const char* describe (SpecialFile kind)
{
    switch (kind)
    {
        case SpecialFile::device:   return "a character device (a null device of the test's own)";
        case SpecialFile::fifo:     return "a FIFO";
        case SpecialFile::link:     return "a symbolic link to a file";
        case SpecialFile::socket:   return "a socket";
    }

    return "";
}

juce::File getLinkedFile (const juce::File& link)
{
    return link.getSiblingFile ("linked").getChildFile ("real-" + link.getFileName());
}

bool makeSpecialFile (SpecialFile kind, const juce::File& place, juce::String& reason)
{
    const auto path = place.getFullPathName().toStdString();
    // Gives false, so that "call == 0 || failed (...)" is the result and the reason in one. It
    // reads errno, so no other call may come between.
    const auto failed = [&reason] (const char* what)
    {
        reason = juce::String (what) + ": " + juce::String (std::strerror (errno));
        return false;
    };

    switch (kind)
    {
        case SpecialFile::device:
            // The null device's numbers: what is written vanishes, as on the machine's own.
            return ::mknod (path.c_str(), S_IFCHR | 0666, makedev (1, 3)) == 0 || failed ("mknod");

        case SpecialFile::fifo:
            return ::mkfifo (path.c_str(), 0666) == 0 || failed ("mkfifo");

        case SpecialFile::link:
        {
            const auto linked = getLinkedFile (place);

            if (! linked.getParentDirectory().createDirectory() || ! linked.replaceWithText ("there before"))
                return failed ("the linked file");

            return ::symlink (("linked/" + linked.getFileName()).toRawUTF8(), path.c_str()) == 0 || failed ("symlink");
        }

        case SpecialFile::socket:
        {
            sockaddr_un address {};
            address.sun_family = AF_UNIX;

            // The path must leave room for its closing zero: with a sun_path of 108 bytes, 107
            // characters fit.
            if (path.size() >= sizeof (address.sun_path))
            {
                reason = "the socket's path is too long";
                return false;
            }

            std::memcpy (address.sun_path, path.c_str(), path.size());
            const auto fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

            if (fd < 0)
                return failed ("socket");

            // The bind error is taken before close can change errno. Closing the descriptor leaves
            // the socket's entry in the folder.
            const auto bound = ::bind (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0 || failed ("bind");
            ::close (fd);
            return bound;
        }
    }

    return false;
}

::testing::AssertionResult stillHolds (SpecialFile kind, const juce::File& place)
{
    struct stat info {};

    // lstat looks at the link itself; stat would follow it and report the regular file behind it.
    if (::lstat (place.getFullPathName().toRawUTF8(), &info) != 0)
        return ::testing::AssertionFailure() << place.getFullPathName() << " is gone";

    const auto mode = info.st_mode;
    bool same = false;

    switch (kind)
    {
        case SpecialFile::device:   same = S_ISCHR (mode) && info.st_rdev == makedev (1, 3); break;
        case SpecialFile::fifo:     same = S_ISFIFO (mode); break;
        case SpecialFile::link:     same = S_ISLNK (mode) && place.getNativeLinkedTarget() == "linked/" + getLinkedFile (place).getFileName(); break;
        case SpecialFile::socket:   same = S_ISSOCK (mode); break;
    }

    if (same)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << place.getFullPathName() << " is no longer " << describe (kind)
                                         << (S_ISREG (mode) ? ": it became a regular file" : "");
}

//==============================================================================
FifoReader::FifoReader (const juce::File& fifo, size_t stopAfterBytes)
    : fd (::open (fifo.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)),
      opened (fd >= 0),
      stopAfter (stopAfterBytes)
{
    if (opened)
        thread = std::thread ([this] { read(); });
}

FifoReader::~FifoReader()
{
    finish();
}

// The join comes before fd and bytes are touched, since the thread uses both without a lock. A
// second call, such as the destructor's, finds nothing to join or close.
juce::MemoryBlock FifoReader::finish()
{
    writerEnded = true;

    if (thread.joinable())
        thread.join();

    if (fd >= 0)
        ::close (fd);

    fd = -1;
    return { bytes.data(), bytes.size() };
}

void FifoReader::read()
{
    char buffer[65536];

    for (;;)
    {
        // Before a writer comes, poll sees nothing; once it has gone, the rest of the data and
        // then the end (POLLHUP).
        pollfd p { fd, POLLIN, 0 };
        // Loaded before the read: an empty read then proves that nothing is left. Loaded after it,
        // bytes written in between could be lost.
        const auto ended = writerEnded.load();

        if (::poll (&p, 1, 20) < 0 && errno != EINTR)
            return;

        const auto n = ::read (fd, buffer, sizeof (buffer));
        const auto error = n < 0 ? errno : 0;

        if (n > 0)
            bytes.append (buffer, (size_t) n);

        // Zero means no limit. The last read is kept whole: with a limit of 10, a first read of
        // 4096 bytes keeps all 4096.
        if (stopAfter > 0 && bytes.size() >= stopAfter)
        {
            ::close (fd);
            fd = -1;
            return;
        }

        // A read of 0 alone also happens before a writer has come, so the hang-up is needed to
        // tell the end.
        if (n == 0 && (p.revents & POLLHUP) != 0)
            return;

        // Ends the wait when no writer ever came (0) or another process still holds the write end
        // open (EAGAIN).
        if (ended && n <= 0 && (n == 0 || error == EAGAIN))
            return;
    }
}

} // namespace kobu::test
