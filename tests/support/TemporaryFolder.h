#pragma once

#include <juce_core/juce_core.h>

namespace kobu::test
{

/** A folder that exists for the lifetime of the object, inside the test process's own home.

    The folder is made with mkdtemp, which picks its name and creates it in one step: test
    processes that run in parallel can never be handed the same folder.
*/
class TemporaryFolder
{
public:
    TemporaryFolder();
    ~TemporaryFolder();

    const juce::File& getFolder() const noexcept { return folder; }
    juce::File getChildFile (const juce::String& path) const { return folder.getChildFile (path); }

    /** Every file and folder below the folder, hidden ones too, by its path inside it, sorted:
        to see what a program wrote there, or left.
    */
    juce::StringArray listContents() const;

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (TemporaryFolder)
};

/** Creates a new folder with a unique name inside the given one, atomically (mkdtemp); the
    name starts with the prefix. Returns an invalid file, and adds a test failure, when that is
    not possible.
*/
juce::File createUniqueFolder (const juce::File& parent, const juce::String& prefix);

/** Runs a command, waits for it and returns its exit code and its output. A command that does
    not finish within the time-out is killed; its exit code is then -1, and its output ends with
    a line that says so.
*/
struct CommandResult
{
    int exitCode = -1;
    juce::String output;
};

CommandResult runCommand (const juce::StringArray& command, int timeoutMs = 120000);

} // namespace kobu::test
