#include "update/FileReplacement.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kobu
{

namespace
{
    juce::String describeError (int error)
    {
        return juce::String (std::strerror (error)).toLowerCase();
    }

    std::string folderOf (const std::string& path)
    {
        const auto slash = path.find_last_of ('/');
        return slash == std::string::npos ? std::string (".") : slash == 0 ? std::string ("/") : path.substr (0, slash);
    }

    std::string nameOf (const std::string& path)
    {
        const auto slash = path.find_last_of ('/');
        return slash == std::string::npos ? path : path.substr (slash + 1);
    }

    /** Writes the whole buffer to the descriptor, through interruptions and short writes. */
    int writeAll (int fd, const char* data, size_t numBytes)
    {
        size_t done = 0;

        while (done < numBytes)
        {
            const auto n = ::write (fd, data + done, numBytes - done);

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
                return n < 0 ? errno : ENOSPC;

            done += (size_t) n;
        }

        return 0;
    }

    /** Makes the file's contents reach the disk (0, or the error). A folder is flushed the same
        way, which keeps the names it holds.
    */
    int flushToDisk (const std::string& path, bool isFolder)
    {
        const auto fd = ::open (path.c_str(), O_RDONLY | O_CLOEXEC | (isFolder ? O_DIRECTORY : 0));

        if (fd < 0)
            return errno;

        int error = 0;

        while (::fsync (fd) != 0)
        {
            if (errno != EINTR)
            {
                error = errno;
                break;
            }
        }

        ::close (fd);
        return error;
    }

    /** Holds SIGPIPE back on this thread while it lives: a write to a FIFO or pipe whose reader
        has gone fails with EPIPE instead of ending the process. A SIGPIPE that the writes raised
        is taken before the mask is restored, so it is never delivered afterwards.
    */
    struct ScopedSigpipeHold
    {
        ScopedSigpipeHold()
        {
            sigemptyset (&pipeOnly);
            sigaddset (&pipeOnly, SIGPIPE);

            sigset_t pending;
            sigemptyset (&pending);
            wasPending = sigpending (&pending) == 0 && sigismember (&pending, SIGPIPE) == 1;
            held = pthread_sigmask (SIG_BLOCK, &pipeOnly, &previous) == 0;
        }

        ~ScopedSigpipeHold()
        {
            if (! held)
                return;

            if (! wasPending)
            {
                const timespec now { 0, 0 };

                while (sigtimedwait (&pipeOnly, nullptr, &now) == SIGPIPE)
                {
                }
            }

            pthread_sigmask (SIG_SETMASK, &previous, nullptr);
        }

        sigset_t pipeOnly {}, previous {};
        bool held = false, wasPending = false;
    };
} // namespace

FileReplacement::FileReplacement (const juce::File& t) : FileReplacement (t, Options()) {}

FileReplacement::FileReplacement (const juce::File& t, Options o) : target (t), options (o), destination (t) {}

FileReplacement::~FileReplacement()
{
    discard();
}

juce::Result FileReplacement::fail (const juce::String& reason) const
{
    return juce::Result::fail ("can't write '" + target.getFullPathName() + "': " + reason);
}

juce::Result FileReplacement::failWithError (int error) const
{
    return fail (describeError (error));
}

juce::Result FileReplacement::findDestination()
{
    std::string path = target.getFullPathName().toStdString();
    struct stat info {};
    bool exists = false;

    for (int numLinks = 0;; ++numLinks)
    {
        if (::lstat (path.c_str(), &info) != 0)
        {
            if (errno == ENOENT)
                break;

            if (errno == ELOOP)
                return fail ("its symbolic links go round or lead through more than " + juce::String (maxLinks) + " links");

            return failWithError (errno);
        }

        if (! S_ISLNK (info.st_mode))
        {
            exists = true;
            break;
        }

        if (numLinks == maxLinks)
            return fail ("its symbolic links go round or lead through more than " + juce::String (maxLinks) + " links");

        char linked[PATH_MAX + 1] = {};
        const auto length = ::readlink (path.c_str(), linked, PATH_MAX);

        if (length <= 0)
            return failWithError (length < 0 ? errno : ENOENT);

        const std::string leadsTo (linked, (size_t) length);
        path = leadsTo[0] == '/' ? leadsTo : folderOf (path) + "/" + leadsTo;
    }

    // The folder as the system finds it (through its own links): the temporary file goes
    // beside the file, in the same file system, so that the rename replaces it at once.
    const auto folderPath = folderOf (path);
    char* folder = ::realpath (folderPath.c_str(), nullptr);

    if (folder == nullptr)
        return errno == ENOENT || errno == ENOTDIR ? fail ("the folder '" + juce::String (folderPath) + "' does not exist")
                                                   : failWithError (errno);

    const std::string resolvedFolder (folder);
    std::free (folder);

    struct stat folderInfo {};

    if (::stat (resolvedFolder.c_str(), &folderInfo) != 0 || ! S_ISDIR (folderInfo.st_mode))
        return fail ("the folder '" + juce::String (folderPath) + "' does not exist");

    destination = juce::File (juce::String (resolvedFolder == "/" ? "" : resolvedFolder) + "/" + juce::String (nameOf (path)));

    if (! exists)
    {
        kind = Kind::newFile;
        return juce::Result::ok();
    }

    if (S_ISREG (info.st_mode))
    {
        kind = Kind::regularFile;
        return juce::Result::ok();
    }

    if (S_ISDIR (info.st_mode))
        return fail ("it is a folder");

    if (S_ISCHR (info.st_mode) || S_ISFIFO (info.st_mode))
    {
        kind = Kind::writeThrough;
        isFifo = S_ISFIFO (info.st_mode);

        if (::access (destination.getFullPathName().toRawUTF8(), W_OK) != 0)
            return failWithError (errno);

        return juce::Result::ok();
    }

    if (S_ISBLK (info.st_mode))
        return fail ("it is a block device (a disk or a partition), which is never written over");

    if (S_ISSOCK (info.st_mode))
        return fail ("it is a socket, which takes no file");

    return fail ("it is neither a file, a character device nor a FIFO");
}

juce::Result FileReplacement::createTemporary (const juce::File& folder)
{
    // A name that no other file has, taken by creating the file: never one that exists.
    juce::Random random;
    random.setSeedRandomly();

    const auto prefix = (options.hiddenTemporary ? "." : "") + target.getFileName() + ".";

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        juce::String tag;

        for (int i = 0; i < 6; ++i)
            tag << "abcdefghijklmnopqrstuvwxyz0123456789"[random.nextInt (36)];

        const auto candidate = folder.getChildFile (prefix + tag + ".part");
        const auto fd = ::open (candidate.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

        if (fd >= 0)
        {
            ::close (fd);
            temporary = candidate;
            return juce::Result::ok();
        }

        if (errno != EEXIST)
            return failWithError (errno);
    }

    return fail ("no free name for its temporary file in '" + folder.getFullPathName() + "'");
}

juce::Result FileReplacement::begin()
{
    discard();

    if (target == juce::File())
        return juce::Result::fail ("can't write a file without a name");

    if (auto r = findDestination(); r.failed())
        return r;

    // What is written through is gathered in the system's temporary folder: /dev, say, is no
    // place for it.
    const auto folder = kind == Kind::writeThrough ? juce::File::getSpecialLocation (juce::File::tempDirectory)
                                                   : destination.getParentDirectory();
    return createTemporary (folder);
}

juce::Result FileReplacement::writeThroughToDestination()
{
    const ScopedSigpipeHold holdSigpipe;

    // A FIFO that nobody reads refuses a non-blocking open (ENXIO): a writer that must not wait
    // learns it at once; the descriptor then blocks as usual while the reader takes the data.
    const auto waitForReader = ! isFifo || options.waitForFifoReader;
    int fd = -1;

    do
    {
        fd = ::open (destination.getFullPathName().toRawUTF8(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (waitForReader ? 0 : O_NONBLOCK));
    }
    while (fd < 0 && errno == EINTR);

    if (fd < 0)
        return errno == ENXIO && isFifo ? fail ("no program reads the FIFO") : failWithError (errno);

    if (! waitForReader)
        ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) & ~O_NONBLOCK);

    const auto in = ::open (temporary.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    int error = in < 0 ? errno : 0;
    char buffer[65536];

    while (error == 0)
    {
        const auto n = ::read (in, buffer, sizeof (buffer));

        if (n < 0 && errno == EINTR)
            continue;

        if (n < 0)
            error = errno;

        if (n <= 0)
            break;

        error = writeAll (fd, buffer, (size_t) n);
    }

    if (in >= 0)
        ::close (in);

    if (::close (fd) != 0 && error == 0 && errno != EINTR)
        error = errno;

    if (error == EPIPE)
        return fail ("the program that read the FIFO stopped reading");

    return error == 0 ? juce::Result::ok() : failWithError (error);
}

juce::Result FileReplacement::commit()
{
    if (temporary == juce::File())
        return fail ("nothing was written");

    auto result = juce::Result::ok();

    if (kind == Kind::writeThrough)
    {
        result = writeThroughToDestination();
    }
    else
    {
        const auto temporaryPath = temporary.getFullPathName().toStdString();
        const auto destinationPath = destination.getFullPathName().toStdString();

        // A file that is replaced keeps who may read and write it (a private one stays private)
        // and, where this process may keep it, its owner.
        struct stat existing {};

        if (kind == Kind::regularFile && ::stat (destinationPath.c_str(), &existing) == 0 && S_ISREG (existing.st_mode))
        {
            ::chmod (temporaryPath.c_str(), existing.st_mode & 07777);

            if (::chown (temporaryPath.c_str(), existing.st_uid, existing.st_gid) != 0)
            {
                // Not this process's to give away: the file is this user's now.
            }
        }

        // The new contents are on the disk before the rename makes them the file's, so that
        // after a power loss the name leads to the old contents or to the new ones, never to
        // an empty or partly written file. A flush that fails leaves the old file in place.
        if (const auto error = flushToDisk (temporaryPath, false); error != 0)
        {
            result = failWithError (error);
        }
        else if (::rename (temporaryPath.c_str(), destinationPath.c_str()) != 0)
        {
            result = failWithError (errno);
        }
        else
        {
            temporary = juce::File();

            // Then the folder, which holds the new name. The file is in place already: a
            // folder that can't be flushed (some file systems refuse it) changes nothing.
            flushToDisk (folderOf (destinationPath), true);
        }
    }

    discard();
    return result;
}

void FileReplacement::discard()
{
    if (temporary != juce::File())
        ::unlink (temporary.getFullPathName().toRawUTF8());

    temporary = juce::File();
}

juce::Result FileReplacement::writeTemporary (const void* data, size_t numBytes)
{
    if (temporary == juce::File())
        return fail ("it was not begun");

    // Written with write() itself: JUCE's FileOutputStream takes a short write (a full disk,
    // a file size limit) for a whole one when it flushes, and the cut-off file would go in place.
    const auto fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_TRUNC | O_CLOEXEC);

    if (fd < 0)
        return failWithError (errno);

    auto error = writeAll (fd, static_cast<const char*> (data), numBytes);

    if (::close (fd) != 0 && error == 0)
        error = errno;

    return error == 0 ? juce::Result::ok() : failWithError (error);
}

juce::Result FileReplacement::writeData (const juce::File& target, const void* data, size_t numBytes, Options options)
{
    FileReplacement replacement (target, options);

    if (auto r = replacement.begin(); r.failed())
        return r;

    if (auto r = replacement.writeTemporary (data, numBytes); r.failed())
        return r;

    return replacement.commit();
}

bool FileReplacement::isRegularFile (const juce::File& file)
{
    struct stat info {};
    return file != juce::File() && ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

juce::Result FileReplacement::writeText (const juce::File& target, const juce::String& text, Options options)
{
    return writeData (target, text.toRawUTF8(), text.getNumBytesAsUTF8(), options);
}

} // namespace kobu
