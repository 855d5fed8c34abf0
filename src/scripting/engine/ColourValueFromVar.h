#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

/** Reads a text as hexadecimal digits into 64 bits: each character shifts the value left by
    four bits and adds its digit; a character that is no hexadecimal digit sets all 64 bits
    instead, so that digits missing in front of it read as F ("0xFF0000" is FFFF0000 in its
    low 32 bits). Never fails.
*/
juce::uint64 readHexadecimalBits (juce::StringRef text) noexcept;

/** The 32-bit ARGB colour of a script value: the low 32 bits of an integer, of a text in
    hexadecimal with a leading "0x" (read with readHexadecimalBits, prefix included) or of a
    decimal text; 0 for anything else, doubles included.
*/
juce::uint32 getColourValueFromVar (const juce::var& value) noexcept;

} // namespace kobu
