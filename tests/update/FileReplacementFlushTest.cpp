// A replacement flushes the new contents to the disk before it renames them into place, and the
// folder after: a power loss right after a save leaves the old file or the new one, never a
// name that leads to an empty file. The test executable takes over fsync() and rename() (and
// passes every call on), so that the order in which a replacement asks for them is seen.

#include "update/FileReplacement.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

namespace kobu::test::fileReplacementFlush
{
    /** The calls seen while a recording runs: "fsync <path>" and "rename <from> <to>". */
    std::mutex lock;
    // Null while nothing is recorded. It points to a local variable of recordCalls(), so it may be
    // read or changed only under the lock and has to be null again before that function returns.
    std::vector<std::string>* calls = nullptr;

    // Runs for each fsync() and rename() that reaches the two functions below, from whichever
    // thread, and does nothing outside a recording.
    void record (const std::string& call)
    {
        const std::lock_guard<std::mutex> sl (lock);

        if (calls != nullptr)
            calls->push_back (call);
    }

    // Finds the name behind a descriptor through Linux's /proc. It is the name at the time of the
    // call, so a temporary file that is flushed before its rename appears under its temporary
    // name. A failed lookup gives "?".
    std::string pathOf (int fd)
    {
        char path[PATH_MAX + 1] = {};
        const auto link = "/proc/self/fd/" + std::to_string (fd);
        // readlink() writes no terminating zero, so the text is built from the returned length.
        const auto length = ::readlink (link.c_str(), path, PATH_MAX);
        return length > 0 ? std::string (path, (size_t) length) : std::string ("?");
    }

    // The names from /proc have their symbolic links resolved, so the folder's path needs the same
    // before the two can be compared as text. A path that can't be resolved gives an empty string.
    std::string realPathOf (const juce::File& f)
    {
        char* resolved = ::realpath (f.getFullPathName().toRawUTF8(), nullptr);
        const std::string path (resolved != nullptr ? resolved : "");
        std::free (resolved);
        return path;
    }

    /** Records the calls that the action makes. */
    std::vector<std::string> recordCalls (const std::function<void()>& action)
    {
        std::vector<std::string> seen;

        {
            // The lock is held only for the switch. Held during the action, it would deadlock with
            // record(), which takes the same mutex.
            const std::lock_guard<std::mutex> sl (lock);
            calls = &seen;
        }

        action();

        // Recording ends under the lock, so no other thread can still be adding to the list while
        // it is returned.
        const std::lock_guard<std::mutex> sl (lock);
        calls = nullptr;
        return seen;
    }
} // namespace kobu::test::fileReplacementFlush

// The C linkage gives this function the library's own symbol name, so calls by that name arrive
// here first.
extern "C" int fsync (int fd)
{
    using Next = int (*) (int);
    // RTLD_NEXT finds the definition that comes after this one. Calling fsync() by name would lead
    // back here without end. The lookup is done once.
    static const auto next = reinterpret_cast<Next> (::dlsym (RTLD_NEXT, "fsync"));
    // Recorded before the call is passed on, so the list shows the order in which the calls were
    // made, also when one fails.
    kobu::test::fileReplacementFlush::record ("fsync " + kobu::test::fileReplacementFlush::pathOf (fd));
    return next (fd);
}

// noexcept matches glibc's declaration of rename(); its fsync() has no such mark.
extern "C" int rename (const char* from, const char* to) noexcept
{
    using Next = int (*) (const char*, const char*);
    static const auto next = reinterpret_cast<Next> (::dlsym (RTLD_NEXT, "rename"));
    // The paths are noted as they were passed, unlike those of fsync(), which come resolved from
    // /proc.
    kobu::test::fileReplacementFlush::record (std::string ("rename ") + from + " " + to);
    return next (from, to);
}

namespace kobu::test
{

TEST (FileReplacementFlush, TheNewContentsReachTheDiskBeforeTheRenameAndTheFolderAfterIt)
{
    using namespace fileReplacementFlush;

    struct Case
    {
        const char* name;
        bool fileExists;
        std::function<juce::Result (const juce::File&)> write;
    };

    const Case cases[] = {
        { "a new file, written as a whole", false, [] (const juce::File& f)
          { return FileReplacement::writeText (f, "new", FileReplacement::productOptions()); } },
        { "a file replaced as a whole", true, [] (const juce::File& f)
          { return FileReplacement::writeText (f, "new", FileReplacement::productOptions()); } },
        { "a file whose temporary file its writer fills", true, [] (const juce::File& f)
          {
              // Here the caller writes the temporary file itself, so the flush can't depend on
              // writeText() having produced the contents.
              FileReplacement replacement (f, FileReplacement::productOptions());

              if (auto r = replacement.begin(); r.failed())
                  return r;

              if (! replacement.getTemporary().replaceWithText ("new"))
                  return juce::Result::fail ("the temporary file was not written");

              return replacement.commit();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryFolder folder;
        const auto target = folder.getChildFile ("User.preset");

        if (c.fileExists)
        {
            // Written before the recording starts, so that the calls made for the old contents
            // aren't counted.
            ASSERT_TRUE (target.replaceWithText ("old"));
        }

        auto result = juce::Result::ok();
        const auto seen = recordCalls ([&] { result = c.write (target); });
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        EXPECT_EQ (target.loadFileAsString(), "new");

        const auto folderPath = realPathOf (folder.getFolder());
        const auto destination = folderPath + "/User.preset";
        std::string temporary;
        // The size of the list stands for "not found".
        size_t renameAt = seen.size();

        for (size_t i = 0; i < seen.size(); ++i)
        {
            const std::string prefix ("rename ");
            const std::string suffix (" " + destination);

            // The recording can hold other renames, such as that of JUCE's replaceWithText(),
            // which goes through a temporary file of its own. Only one that ends with the
            // destination counts. The size check keeps the subtraction from wrapping around.
            if (seen[i].rfind (prefix, 0) == 0 && seen[i].size() > suffix.size()
                && seen[i].compare (seen[i].size() - suffix.size(), suffix.size(), suffix) == 0)
            {
                renameAt = i;
                // What lies between prefix and suffix is the source. In "rename /tmp/a/x.part
                // /tmp/a/User.preset" that is 39 - 7 - 19 = 13 characters, "/tmp/a/x.part".
                temporary = seen[i].substr (prefix.size(), seen[i].size() - prefix.size() - suffix.size());
            }
        }

        std::string all;

        for (const auto& call : seen)
            all += call + "\n";

        // Has to stop the test here: without a rename the temporary name is empty and the two
        // searches below have no point to divide the list at.
        ASSERT_LT (renameAt, seen.size()) << "no rename into place among:\n" << all;

        bool flushedBefore = false, folderFlushedAfter = false;

        for (size_t i = 0; i < renameAt; ++i)
            flushedBefore = flushedBefore || seen[i] == "fsync " + temporary;

        // Only a flush after the rename counts, since one before it can't cover the new name in
        // the folder.
        for (size_t i = renameAt + 1; i < seen.size(); ++i)
            folderFlushedAfter = folderFlushedAfter || seen[i] == "fsync " + folderPath;

        EXPECT_TRUE (flushedBefore) << "the temporary file is not flushed before the rename:\n" << all;
        EXPECT_TRUE (folderFlushedAfter) << "the folder is not flushed after the rename:\n" << all;
    }
}

} // namespace kobu::test
