#pragma once

#include <juce_core/juce_core.h>

namespace kobu::tool
{

/** What a command-line tool writes on its standard error.

    Each error is one line that starts with the tool's name, "quillmere-host: can't read
    'song.mid'", and each warning one line "quillmere-host: warning: ...": a message of several
    lines (one that a library gave, say) is written as one, its line breaks turned into spaces,
    so that a script that reads the tool's errors gets one line for each.

    @code
    ToolMessages messages ("quillmere-network", err);

    if (! input.existsAsFile())
        return messages.fail ("can't read '" + input.getFullPathName() + "'");   // exit code 1
    @endcode
*/
class ToolMessages
{
public:
    ToolMessages (juce::String toolName, juce::OutputStream& errorStream)
        : name (std::move (toolName)), err (errorStream)
    {
    }

    /** Writes the error's line and returns the exit code of a run that failed, 1. */
    int fail (const juce::String& message) const
    {
        err << getLine (message);
        return 1;
    }

    /** Writes a warning's line; the run goes on. */
    void warn (const juce::String& message) const
    {
        err << getLine ("warning: " + message);
    }

    /** The line of a message as the tool writes it, with its line break. */
    juce::String getLine (const juce::String& message) const
    {
        return name + ": " + toOneLine (message) + "\n";
    }

    const juce::String& getToolName() const noexcept    { return name; }

    /** The message on one line: each run of line breaks (and the spaces around it) becomes
        one space.
    */
    static juce::String toOneLine (const juce::String& message)
    {
        juce::StringArray lines;
        lines.addLines (message);
        lines.trim();
        lines.removeEmptyStrings();
        return lines.joinIntoString (" ");
    }

private:
    juce::String name;
    juce::OutputStream& err;
};

} // namespace kobu::tool
