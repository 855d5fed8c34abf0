/*
 * Turns a position in the program text into line, column and byte offset by walking the text from
 * its start, and formats these for messages. A breakpoint record copies numbers that the
 * breakpoint already holds.
 */
#include "scripting/engine/Error.h"

#include "scripting/engine/ScriptLocation.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

RootObject::Error RootObject::Error::fromLocation (const ScriptLocation& location, const juce::String& message)
{
    Error e;
    e.message = message;
    e.file = location.externalFile;
    e.programText = location.program;
    e.line = 1;
    e.column = 1;

    auto p = location.program.getCharPointer();
    const auto* end = location.position.getAddress();

    if (end == nullptr)
        end = p.getAddress();

    while (p.getAddress() < end && ! p.isEmpty())
    {
        const auto c = p.getAndAdvance();
        ++e.column;

        if (c == '\n')
        {
            e.column = 1;
            ++e.line;
        }
    }

    e.offset = (int) (end - location.program.getCharPointer().getAddress());
    return e;
}

RootObject::Error RootObject::Error::makeBreakpointHitError (const Breakpoint& b)
{
    Error e;
    e.offset = b.offset;
    e.line = b.line;
    e.column = b.column;
    e.file = b.file;
    e.message = "Breakpoint " + juce::String (b.index + 1) + " was hit";
    return e;
}

juce::String RootObject::Error::getLocationText() const
{
    if (file.isEmpty() || file.contains ("()"))
        return "Line " + juce::String (line) + ", column " + juce::String (column);

    return file + " (" + juce::String (line) + ")";
}

juce::String RootObject::Error::toString() const
{
    juce::String s;

    if (file.isNotEmpty())
        s << file << ": ";

    if (line > 0)
        s << "Line " << line << ", column " << column << ": ";

    return s + message;
}

} // namespace kobu
