#include "update/ProcessLauncher.h"

#include "update/SystemOpener.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace kobu
{

namespace processLauncherHelpers
{
    /** The program's path: a name with a slash as it is, else the first executable file of
        that name in PATH. Looked up before forking, where only async-signal-safe calls remain.
    */
    std::string findProgram (const juce::String& name)
    {
        if (name.containsChar ('/'))
            return name.toStdString();

        const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/local/bin:/usr/bin:/bin");

        for (const auto& folder : juce::StringArray::fromTokens (path, ":", ""))
        {
            if (folder.isEmpty())
                continue;   // an empty entry would mean the current folder: never searched

            const auto candidate = (folder.trimCharactersAtEnd ("/") + "/" + name).toStdString();

            if (::access (candidate.c_str(), X_OK) == 0)
                return candidate;
        }

        return {};
    }

    /** Writes the whole value, retrying when a signal interrupts. */
    void writeAll (int fd, const void* data, size_t size) noexcept
    {
        auto* p = static_cast<const char*> (data);

        while (size > 0)
        {
            const auto n = ::write (fd, p, size);

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
                return;

            p += n;
            size -= (size_t) n;
        }
    }
}

bool ProcessLauncher::start (const juce::StringArray& programAndArguments)
{
    using namespace processLauncherHelpers;

    if (programAndArguments.isEmpty() || programAndArguments[0].isEmpty())
        return false;

    const auto program = findProgram (programAndArguments[0]);

    if (program.empty())
        return false;

    std::vector<std::string> storage;

    for (const auto& a : programAndArguments)
        storage.push_back (a.toStdString());

    std::vector<char*> argv;

    for (auto& s : storage)
        argv.push_back (s.data());

    argv.push_back (nullptr);

    // The program is started by a short-lived middle process and so becomes nobody's child
    // here: the host never has to reap it, and no zombie is left behind once it ends. A pipe
    // that closes on exec tells whether the program could be started.
    int report[2];

    if (::pipe2 (report, O_CLOEXEC) != 0)
        return false;

    const auto middle = ::fork();

    if (middle < 0)
    {
        ::close (report[0]);
        ::close (report[1]);
        return false;
    }

    if (middle == 0)
    {
        ::close (report[0]);
        ::setsid();

        const auto child = ::fork();

        if (child == 0)
        {
            ::execve (program.c_str(), argv.data(), environ);
            const int error = errno;
            writeAll (report[1], &error, sizeof (error));
            ::_exit (127);
        }

        if (child < 0)
        {
            const int error = errno;
            writeAll (report[1], &error, sizeof (error));
        }

        ::_exit (0);
    }

    ::close (report[1]);

    int status = 0;

    while (::waitpid (middle, &status, 0) < 0 && errno == EINTR)
        {}

    int error = 0;
    ssize_t n;

    while ((n = ::read (report[0], &error, sizeof (error))) < 0 && errno == EINTR)
        {}

    ::close (report[0]);

    // Nothing read: the pipe closed when the program replaced the process.
    return n == 0;
}

bool ProcessLauncher::openFile (const juce::File& file, const juce::String& parameters)
{
    if (! file.exists())
        return false;

    const auto path = file.getFullPathName();
    struct stat info {};

    const auto isExecutable = ! file.isDirectory() && ::stat (path.toRawUTF8(), &info) == 0
                              && (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;

    if (isExecutable)
    {
        juce::StringArray argv (path);
        auto parts = juce::StringArray::fromTokens (parameters, true);

        for (auto& p : parts)
            argv.add (p.unquoted());

        argv.removeEmptyStrings();
        return start (argv);
    }

    return SystemOpener::openFile (file).wasOk();
}

} // namespace kobu
