#pragma once

#include "ToolMessages.h"

#include <juce_core/juce_core.h>

#include <exception>
#include <iostream>

namespace kobu::tool
{

/** Writes what it is given to a standard stream. */
struct StandardStream : juce::OutputStream
{
    explicit StandardStream (std::ostream& s) : target (s) {}

    void flush() override                           { target.flush(); }
    bool setPosition (juce::int64) override         { return false; }
    juce::int64 getPosition() override              { return position; }

    bool write (const void* data, size_t n) override
    {
        target.write (static_cast<const char*> (data), (std::streamsize) n);
        position += (juce::int64) n;
        return (bool) target;
    }

    std::ostream& target;
    juce::int64 position = 0;
};

/** Runs a command-line tool's entry point with the program's arguments (without its name) and
    the standard output and error streams, flushed before the exit code is returned.
*/
template <typename Run>
int runWithStandardStreams (int argc, char* argv[], Run&& run)
{
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));

    StandardStream out (std::cout), err (std::cerr);
    const auto result = run (args, out, err);
    out.flush();
    err.flush();
    return result;
}

/** Runs a command-line tool's entry point as runWithStandardStreams() does, and turns an
    exception that reaches it (an allocation that fails, say) into the tool's one-line error
    with exit code 1, never an abort. Files that the run had begun (OutputFiles) are removed as
    the exception leaves the entry point.
*/
template <typename Run>
int runTool (const juce::String& toolName, int argc, char* argv[], Run&& run)
{
    return runWithStandardStreams (argc, argv, [&] (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err)
    {
        const ToolMessages messages (toolName, err);

        try
        {
            return run (args, out, err);
        }
        catch (const std::exception& e)
        {
            return messages.fail ("stopped by an error: " + juce::String (e.what()));
        }
        catch (...)
        {
            return messages.fail ("stopped by an unknown error");
        }
    });
}

} // namespace kobu::tool
