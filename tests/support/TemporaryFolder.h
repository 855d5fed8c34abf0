#pragma once

#include <juce_core/juce_core.h>

namespace kobu::test
{

/** A folder that exists for the lifetime of the object, below the system's temporary folder. */
class TemporaryFolder
{
public:
    TemporaryFolder();
    ~TemporaryFolder();

    const juce::File& getFolder() const noexcept { return folder; }
    juce::File getChildFile (const juce::String& path) const { return folder.getChildFile (path); }

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (TemporaryFolder)
};

/** Runs a command, waits for it and returns its exit code and its output. */
struct CommandResult
{
    int exitCode = -1;
    juce::String output;
};

CommandResult runCommand (const juce::StringArray& command, int timeoutMs = 120000);

} // namespace kobu::test
