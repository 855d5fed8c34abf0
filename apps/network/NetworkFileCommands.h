#pragma once

#include <juce_core/juce_core.h>

namespace quillmere::network
{

/** The command of quillmere-network that checks a network file. */
struct NetworkFileCommands
{
    /** check --file NETWORK.xml

        Loads the file, prepares its network and processes one block, then prints one line of
        JSON with "network" and "errors" (each with its "node"); the exit code is 1 when the
        list is not empty. A bad command line or a file that cannot be loaded gives a one-line
        error and exit code 1.
    */
    static int check (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err);
};

} // namespace quillmere::network
