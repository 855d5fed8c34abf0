#pragma once

// Programs that a test starts beside itself, and an X server of the test's own for the windows
// of such programs (a screenshot of a window that another test's window covers shows the other).

#include <juce_core/juce_core.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kobu::test
{

/** A program started with this process's environment and a few settings changed, ended
    (by its process id) when the object goes.
*/
class ChildProgram
{
public:
    ChildProgram (const std::vector<std::string>& command, const std::vector<std::string>& settings)
    {
        std::vector<std::string> env;

        for (char** e = environ; *e != nullptr; ++e)
        {
            const juce::String entry (*e);
            bool replaced = false;

            for (const auto& s : settings)
                replaced = replaced || entry.startsWith (juce::String (s).upToFirstOccurrenceOf ("=", true, false));

            if (! replaced)
                env.push_back (*e);
        }

        env.insert (env.end(), settings.begin(), settings.end());

        std::vector<char*> envp, argv;

        for (auto& e : env)
            envp.push_back (e.data());

        arguments = command;

        for (auto& a : arguments)
            argv.push_back (a.data());

        envp.push_back (nullptr);
        argv.push_back (nullptr);
        started = posix_spawn (&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) == 0;
    }

    ~ChildProgram()
    {
        if (! started)
            return;

        kill (pid, SIGTERM);
        int status = 0;

        while (waitpid (pid, &status, 0) < 0 && errno == EINTR)
        {
        }
    }

    /** Whether the process still runs (it did not end at start-up). */
    bool isRunning() const
    {
        int status = 0;
        return started && waitpid (pid, &status, WNOHANG) == 0;
    }

    bool started = false;
    pid_t pid = 0;

private:
    std::vector<std::string> arguments;
};

/** An X server of the test's own (Xvfb), so that no other test's window covers the
    windows of the programs it starts, or takes their clicks; empty name when it could not be
    started. The server ends with the object.
*/
struct PrivateXServer
{
    PrivateXServer()
    {
        int fds[2];

        if (! juce::File ("/usr/bin/Xvfb").existsAsFile() || pipe (fds) != 0)
            return;

        // The server writes its display number into the pipe once it listens.
        fcntl (fds[0], F_SETFD, FD_CLOEXEC);
        server = std::make_unique<ChildProgram> (
            std::vector<std::string> { "/usr/bin/Xvfb", "-displayfd", std::to_string (fds[1]), "-screen", "0", "1280x1024x24",
                                       "-nolisten", "tcp", "-noreset" },
            std::vector<std::string> {});
        close (fds[1]);

        std::string number;
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + 30000.0;

        while (server->started && number.find ('\n') == std::string::npos && juce::Time::getMillisecondCounterHiRes() < deadline)
        {
            pollfd p { fds[0], POLLIN, 0 };

            if (poll (&p, 1, 1000) > 0)
            {
                char c = 0;

                if (read (fds[0], &c, 1) != 1)
                    break;

                number += c;
            }
        }

        close (fds[0]);

        const auto digits = juce::String (number).trim();

        if (number.find ('\n') != std::string::npos && digits.containsOnly ("0123456789") && digits.isNotEmpty())
            name = (":" + digits).toStdString();
    }

    std::unique_ptr<ChildProgram> server;
    std::string name;
};

} // namespace kobu::test
