#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

/** The text form of the complex-data objects: JUCE's MemoryBlock Base64 (the byte count in
    decimal, a ".", then one character for every six bits), read without trusting it.

    JUCE's own decoder sizes its block from the count before the "." as it stands, so a
    negative or huge count from a preset or a host makes it throw. decode() first checks that
    the count is a plain number that the characters after the "." can hold, and refuses the
    text otherwise.
*/
struct ComplexDataBase64
{
    /** The largest block that a stored text may claim (16 MB). */
    static constexpr juce::uint64 maxDecodedSize = 16u * 1024u * 1024u;

    /** Decodes a text into the block. Returns false, leaving the block empty, when the text
        is not in the form or claims more bytes than it carries.
    */
    static bool decode (const juce::String& text, juce::MemoryBlock& result);

    /** The text form of a block ("0." for an empty one). */
    static juce::String encode (const juce::MemoryBlock& block);
};

} // namespace kobu
