#pragma once

#include "multipage/factory/ui/BackgroundTask.h"

namespace kobu::multipage::factory
{

/** Runs the command line of "Code" (split at white space, double quotes keep text together
    and are taken away; no "$" expansion) as a child process and fails with its output when it
    exits with an error.

    The run waits for the program's end, reading its output meanwhile so that a talkative
    program never blocks on a full pipe. Stopping the task kills the program and fails with
    "Aborted".
*/
class CommandLineTask : public BackgroundTask
{
public:
    static juce::Identifier getStaticId()               { return "CommandLineTask"; }

    CommandLineTask (Dialog& rootDialog, int width, const juce::var& infoObject);

    juce::String getDescription() const override        { return "CommandLineTask"; }

    static juce::Result performTaskStatic (WaitJob& job);

    /** Whether the program (a path, or a name looked up in PATH) is an executable file. */
    static bool programExists (const juce::String& program);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CommandLineTask)
};

} // namespace kobu::multipage::factory
