#pragma once

#include "scripting/engine/RootObject.h"

namespace kobu
{

/** A position in a program text: the text, the name of the included file it came from (empty
    for the main script) and a pointer to the first byte of a token. The parser moves its own
    location over the text; every node copies the location where it was made.
*/
struct KobuJavascriptEngine::RootObject::ScriptLocation
{
    ScriptLocation() = default;
    ScriptLocation (const juce::String& programText, const juce::String& file);

    /** Throws the Error made from this location and the message. */
    [[noreturn]] void raiseError (const juce::String& message) const;

    /** Byte distance from the start of the program text to the position. */
    int getByteOffset() const noexcept;

    /** 1-based line of the position. */
    int getLine() const noexcept;

    juce::String program;
    juce::String externalFile;
    juce::String::CharPointerType position { nullptr };
};

} // namespace kobu
