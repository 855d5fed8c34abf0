#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

/** Reads and writes the data file of a script's multi-page dialog (loadFromDataFile()).

    The file holds a 32-bit magic number (9124), the payload's length as a 64-bit number (both
    little-endian) and the payload: one zstd frame without a dictionary of the dialog
    description's UTF-8 JSON text. The file comes from outside, so every field is checked
    before it is used: the magic number, a length that must match the bytes that follow, the
    file's size and the frame's content size against caps, and a JSON object as the content
    with "Properties", "LayoutData" and "StyleData" objects (missing ones are added empty).
    A file that fails a check gives a failed result with a message for the user.
*/
struct MultipageDialogDataFile
{
    static constexpr int magicNumber = 9124;

    /** Files larger than this are not read. */
    static constexpr juce::int64 maxFileSize = 64 * 1024 * 1024;

    /** Frames that expand to more than this are refused. */
    static constexpr juce::uint64 maxExpandedSize = 64 * 1024 * 1024;

    /** The description in the file, or a failure with its message. */
    static juce::Result read (const juce::File& file, juce::var& description);

    /** The description in the bytes of such a file, or a failure with its message. */
    static juce::Result readFromMemory (const void* data, size_t numBytes, juce::var& description);

    /** The bytes of a data file holding the description. */
    static juce::MemoryBlock createFileData (const juce::var& description);
};

} // namespace kobu
