#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace kobu
{

/** Reads the compressed documentation files "content.dat" and "images.dat".

    Each file is one zstd frame, compressed without a dictionary and stating its content size,
    whose content is a value tree in JUCE's binary form. The bytes are checked before JUCE's
    reader sees them: a frame that claims more than maxExpandedSize, or content that is no safe
    value tree, reads as an invalid tree.
*/
struct MarkdownDataFile
{
    /** Files larger than this are not read. */
    static constexpr juce::int64 maxFileSize = 256 * 1024 * 1024;

    /** Frames that expand to more than this are refused. */
    static constexpr juce::uint64 maxExpandedSize = 512 * 1024 * 1024;

    /** The tree in the file; invalid when the file is missing, too large or damaged. */
    static juce::ValueTree read (const juce::File& file);

    /** The tree in the bytes of such a file; invalid when they hold none. */
    static juce::ValueTree readFromMemory (const void* data, size_t numBytes);
};

} // namespace kobu
