#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace kobu::test
{

/** A fuzz input as a text, as a file reader makes it: valid UTF-8 as it is, anything else byte
    by byte as Latin-1 characters (juce::String would walk past the end of a damaged sequence).
    Zero bytes add nothing.
*/
inline juce::String fuzzInputAsText (const std::uint8_t* data, std::size_t size)
{
    const auto* chars = reinterpret_cast<const char*> (data);

    if (juce::CharPointer_UTF8::isValidString (chars, (int) size))
        return juce::String::fromUTF8 (chars, (int) size);

    juce::String text;
    text.preallocateBytes (size * 2);

    for (std::size_t i = 0; i < size; ++i)
        if (data[i] != 0)
            text += juce::String::charToString ((juce::juce_wchar) data[i]);

    return text;
}

} // namespace kobu::test
