#include "support/TemporaryFolder.h"

namespace kobu::test
{

TemporaryFolder::TemporaryFolder()
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getNonexistentChildFile ("kobu-test-", "", false))
{
    folder.createDirectory();
}

TemporaryFolder::~TemporaryFolder()
{
    folder.deleteRecursively();
}

CommandResult runCommand (const juce::StringArray& command, int timeoutMs)
{
    CommandResult result;
    juce::ChildProcess process;

    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return result;

    result.output = process.readAllProcessOutput();

    // readAllProcessOutput returns when the output closes; the exit code is only meaningful
    // once the process has finished, which waitForProcessToFinish confirms.
    if (! process.waitForProcessToFinish (timeoutMs))
    {
        process.kill();
        return result;
    }

    result.exitCode = (int) process.getExitCode();
    return result;
}

} // namespace kobu::test
