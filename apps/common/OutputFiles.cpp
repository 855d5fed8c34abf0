#include "OutputFiles.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kobu::tool
{

namespace
{
    /** The temporary files of the process, as C strings that a signal handler can hand to
        unlink(): a slot holds one while its file is not moved into place or removed.
    */
    constexpr int numSignalSlots = 256;
    std::atomic<char*> signalSlots[numSignalSlots] {};

    int registerForSignals (const juce::File& temporary)
    {
        auto* path = ::strdup (temporary.getFullPathName().toRawUTF8());

        if (path == nullptr)
            return -1;

        for (int i = 0; i < numSignalSlots; ++i)
        {
            char* expected = nullptr;

            if (signalSlots[i].compare_exchange_strong (expected, path))
                return i;
        }

        std::free (path);
        return -1;
    }

    void unregisterForSignals (int slot)
    {
        if (slot >= 0)
            std::free (signalSlots[slot].exchange (nullptr));
    }

    juce::String describeError (int error)
    {
        return juce::String (std::strerror (error)).toLowerCase();
    }
} // namespace

OutputFiles::~OutputFiles()
{
    discard();
}

juce::Result OutputFiles::createTemporary (const juce::File& target, juce::File& temporary)
{
    const auto folder = target.getParentDirectory();

    if (! folder.isDirectory())
        return juce::Result::fail ("can't write '" + target.getFullPathName() + "': the folder '" + folder.getFullPathName() + "' does not exist");

    // A name that no other file has, taken by creating the file: never one that exists.
    juce::Random random;
    random.setSeedRandomly();

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        juce::String tag;

        for (int i = 0; i < 6; ++i)
            tag << "abcdefghijklmnopqrstuvwxyz0123456789"[random.nextInt (36)];

        const auto candidate = folder.getChildFile (target.getFileName() + "." + tag + ".part");
        const auto fd = ::open (candidate.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

        if (fd >= 0)
        {
            ::close (fd);
            temporary = candidate;
            return juce::Result::ok();
        }

        if (errno != EEXIST)
            return juce::Result::fail ("can't write '" + target.getFullPathName() + "': " + describeError (errno));
    }

    return juce::Result::fail ("can't write '" + target.getFullPathName() + "': no free name for its temporary file beside it");
}

juce::Result OutputFiles::begin (const juce::File& target, juce::File& temporary, WhenUnchanged whenUnchanged)
{
    for (const auto& e : entries)
        if (e.target == target)
            return juce::Result::fail ("'" + target.getFullPathName() + "' is written twice in one run");

    if (target.isDirectory())
        return juce::Result::fail ("can't write '" + target.getFullPathName() + "': it is a folder");

    Entry entry { target, {}, whenUnchanged };

    if (auto r = createTemporary (target, entry.temporary); r.failed())
        return r;

    entry.signalSlot = registerForSignals (entry.temporary);
    entries.push_back (entry);
    temporary = entry.temporary;
    return juce::Result::ok();
}

juce::Result OutputFiles::write (const juce::File& target, const void* data, size_t numBytes, WhenUnchanged whenUnchanged)
{
    juce::File temporary;

    if (auto r = begin (target, temporary, whenUnchanged); r.failed())
        return r;

    // Written with write() itself: JUCE's FileOutputStream takes a short write (a full disk,
    // a file size limit) for a whole one when it flushes, and the cut-off file would go in place.
    const auto fail = [&target] (int error)
    {
        return juce::Result::fail ("can't write '" + target.getFullPathName() + "': " + describeError (error));
    };

    const auto fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_TRUNC | O_CLOEXEC);

    if (fd < 0)
        return fail (errno);

    const auto* bytes = static_cast<const char*> (data);
    size_t numWritten = 0;

    while (numWritten < numBytes)
    {
        const auto n = ::write (fd, bytes + numWritten, numBytes - numWritten);

        if (n < 0 && errno == EINTR)
            continue;

        if (n <= 0)
        {
            const auto error = n < 0 ? errno : ENOSPC;
            ::close (fd);
            return fail (error);
        }

        numWritten += (size_t) n;
    }

    if (::close (fd) != 0)
        return fail (errno);

    return juce::Result::ok();
}

juce::Result OutputFiles::commit()
{
    juce::Array<juce::File> moved;

    for (auto& e : entries)
    {
        if (e.whenUnchanged == WhenUnchanged::leaveAlone && e.target.existsAsFile() && e.target.hasIdenticalContentTo (e.temporary))
        {
            e.temporary.deleteFile();
            forget (e);
            continue;
        }

        // A file that is replaced keeps who may read and write it (a private one stays private).
        struct stat existing {};

        if (::stat (e.target.getFullPathName().toRawUTF8(), &existing) == 0 && S_ISREG (existing.st_mode))
            ::chmod (e.temporary.getFullPathName().toRawUTF8(), existing.st_mode & 07777);

        if (::rename (e.temporary.getFullPathName().toRawUTF8(), e.target.getFullPathName().toRawUTF8()) != 0)
        {
            const auto error = describeError (errno);

            for (auto& f : moved)
                f.deleteFile();

            discard();
            return juce::Result::fail ("can't write '" + e.target.getFullPathName() + "': " + error);
        }

        moved.add (e.target);
        forget (e);
    }

    entries.clear();
    return juce::Result::ok();
}

void OutputFiles::discard()
{
    for (auto& e : entries)
    {
        if (e.temporary != juce::File())
            e.temporary.deleteFile();

        forget (e);
    }

    entries.clear();
}

juce::Array<juce::File> OutputFiles::getTargets() const
{
    juce::Array<juce::File> targets;

    for (const auto& e : entries)
        targets.add (e.target);

    return targets;
}

void OutputFiles::forget (Entry& entry)
{
    unregisterForSignals (entry.signalSlot);
    entry.signalSlot = -1;
    entry.temporary = juce::File();
}

void OutputFiles::removeUnfinishedFilesAfterFatalSignal() noexcept
{
    // unlink() is one of the calls that a signal handler may make; the slots are lock-free.
    for (auto& slot : signalSlots)
        if (auto* path = slot.load())
            ::unlink (path);
}

} // namespace kobu::tool
