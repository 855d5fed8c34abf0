// Starting programs without a shell: arguments arrive as they are, a program that cannot be
// started is reported, and a started program is not left for this process to reap.

#include "update/ProcessLauncher.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/wait.h>

namespace kobu::test
{

namespace
{
    /** True when this process has no child left, running or ended. */
    bool hasNoChildren()
    {
        return ::waitpid (-1, nullptr, WNOHANG) < 0 && errno == ECHILD;
    }
}

TEST (ProcessLauncher, ArgumentsReachTheProgramUninterpreted)
{
    TemporaryFolder folder;
    const auto out = folder.getChildFile ("out.txt");
    const juce::String argument ("a; touch pwned $(id) `id` \"q\"");

    // The shell here is the program started, and prints its first argument unchanged.
    ASSERT_TRUE (ProcessLauncher::start ({ "sh", "-c", "printf %s \"$1\" > \"$2.tmp\" && mv \"$2.tmp\" \"$2\"", "sh",
                                           argument, out.getFullPathName() }));

    ASSERT_TRUE (waitUntil ("the program to write its file", [&] { return out.existsAsFile(); }));
    EXPECT_EQ (out.loadFileAsString(), argument);
    EXPECT_FALSE (folder.getChildFile ("pwned").exists());
    EXPECT_TRUE (hasNoChildren());
}

TEST (ProcessLauncher, ProgramsThatCannotStartAreReported)
{
    TemporaryFolder folder;
    const auto notExecutable = folder.getChildFile ("plain.txt");
    ASSERT_TRUE (notExecutable.replaceWithText ("text"));

    const juce::StringArray cases[] = {
        {},
        { "" },
        { "/no/such/program" },
        { "no-such-program-of-this-name" },
        { notExecutable.getFullPathName() },
    };

    for (const auto& c : cases)
        EXPECT_FALSE (ProcessLauncher::start (c)) << c.joinIntoString (" ");

    EXPECT_TRUE (ProcessLauncher::start ({ "true" }));
    EXPECT_TRUE (hasNoChildren());
}

} // namespace kobu::test
