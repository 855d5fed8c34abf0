/*
 * Gives a test a folder of its own that goes away with the object, and runs commands to collect
 * their output and exit code. The folder lies in the home directory, which HOME sets.
 */
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kobu::test
{

juce::File createUniqueFolder (const juce::File& parent, const juce::String& prefix)
{
    auto pattern = parent.getChildFile (prefix + "XXXXXX").getFullPathName().toStdString();

    // mkdtemp writes the chosen name over the six X's, so pattern afterwards holds the real path.
    if (mkdtemp (pattern.data()) == nullptr)
    {
        ADD_FAILURE() << "mkdtemp failed for " << pattern << ": " << std::strerror (errno);
        return {};
    }

    return juce::File (juce::String (pattern));
}

TemporaryFolder::TemporaryFolder()
    : folder (createUniqueFolder (juce::File::getSpecialLocation (juce::File::userHomeDirectory), "temp-"))
{
}

TemporaryFolder::~TemporaryFolder()
{
    // A folder that could not be made is an empty File, and there is nothing to delete.
    if (folder != juce::File())
        folder.deleteRecursively();
}

juce::StringArray TemporaryFolder::listContents() const
{
    juce::StringArray names;

    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
        names.add (f.getRelativePathFrom (folder));

    // The search gives no fixed order; sorted with case, "B" comes before "a".
    names.sort (false);
    return names;
}

CommandResult runCommand (const juce::StringArray& command, int timeoutMs)
{
    CommandResult result;
    juce::ChildProcess process;

    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return result;

    // Read before waiting: a child that fills the pipe would otherwise block on its write and
    // never finish.
    result.output = process.readAllProcessOutput();

    // readAllProcessOutput returns when the output closes; the exit code is only meaningful
    // once the process has finished, which waitForProcessToFinish confirms.
    if (! process.waitForProcessToFinish (timeoutMs))
    {
        process.kill();
        result.output << "\n[" << command.joinIntoString (" ") << " did not finish within " << timeoutMs << " ms]";
        return result;
    }

    result.exitCode = (int) process.getExitCode();
    return result;
}

} // namespace kobu::test
