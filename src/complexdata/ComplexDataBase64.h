#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

namespace kobu
{

/** The text form of the complex-data objects: JUCE's MemoryBlock Base64 (the byte count in
    decimal, a ".", then one character for every six bits), read without trusting it.

    JUCE's own decoder sizes its block from the count before the "." as it stands, so a
    negative or huge count from a preset or a host makes it throw. decode() first checks that
    the count is a plain number that the characters after the "." can hold, and refuses the
    text otherwise. Every Base64 text from outside (presets, hosts, scripts, stored states)
    is read through it.
*/
struct ComplexDataBase64
{
    /** The largest block that a stored text may claim (16 MB). */
    static constexpr juce::uint64 maxDecodedSize = 16u * 1024u * 1024u;

    /** Decodes a text into the block. Returns false, leaving the block empty, when the text
        is not in the form or claims more bytes than it carries.
    */
    static bool decode (const juce::String& text, juce::MemoryBlock& result);

    /** The same with another limit for the claimed size, for stored data that may be larger. */
    static bool decode (const juce::String& text, juce::MemoryBlock& result, juce::uint64 maxSize);

    /** The text form of a block ("0." for an empty one). */
    static juce::String encode (const juce::MemoryBlock& block);
};

/** Reads a value tree from the text form of a block that holds a tree in JUCE's binary
    value-tree format (what ValueTree::writeToStream() writes). Text that is not in the form,
    and bytes that hold no tree or one that JUCE's reader could not read safely, give an
    invalid tree.
*/
juce::ValueTree valueTreeFromBase64String (const juce::String& text);

} // namespace kobu
