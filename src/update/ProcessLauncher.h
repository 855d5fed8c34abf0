#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

/** Starts programs without a shell in between.

    JUCE's File::startAsProcess() and File::revealToUser() hand a command line to "/bin/sh -c"
    with the parameters unescaped, so that a parameter text (or a file name) could run any
    command. Here every argument reaches the program as one argument of its own: nothing is
    ever interpreted by a shell.

    The started program runs on its own, in a session of its own, and is not a child of this
    process: nothing waits for it, and nothing is left to reap when it ends. A program name
    without a slash is looked up in PATH (never in the current folder).
*/
struct ProcessLauncher
{
    /** Starts the program (first element: a path, or a name looked up in PATH) with the other
        elements as its arguments. False when it could not be started.
    */
    static bool start (const juce::StringArray& programAndArguments);

    /** Runs an executable file with the parameter text split into arguments (quoted parts
        stay together), or opens any other file or folder through the SystemOpener, without
        the parameters. False when the file does not exist or nothing could be started.
    */
    static bool openFile (const juce::File& file, const juce::String& parameters);
};

} // namespace kobu
