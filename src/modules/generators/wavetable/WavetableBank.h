#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace kobu
{

class MainController;

/** The stored forms of wavetables: the bank file "wavetables.kwm", which holds many wavetable
    data trees behind an index, and single-tree files with the extension kwt.

    A bank starts with a header (all integers little-endian):

    | field        | size         | meaning                                                 |
    |--------------|--------------|---------------------------------------------------------|
    | index end    | 8, signed    | the file position at which the entry list ends          |
    | flag         | 1            | 0                                                       |
    | name length  | 1            | 0 ... 127                                               |
    | bank name    | name length  | the product name the bank was made for                  |
    | entries      | to index end | name length (1), name, offset (8), a second value (8)   |
    | reserved     | 8            | skipped                                                 |
    | data area    | the rest     | the trees, each at its offset from the data area's start |

    Every read is checked against the bytes that are there: a header that ends early, a name
    length of 128 or more, an index end outside the file or an entry list that overruns it
    refuses the whole bank, and a tree is read only when it lies whole within the file (JUCE's
    binary value-tree form, checked before JUCE reads it).

    Wavetable indexes are 1-based: index i names entry i − 1 (or, without a bank, the
    (i − 1)-th kwt file in the order of their full paths).
*/
struct WavetableBank
{
    /** One entry of the index. */
    struct Entry
    {
        juce::String name;
        juce::int64 offset = 0;
        juce::int64 secondValue = 0;
    };

    /** The bank's file name. */
    static const char* const bankFileName;

    /** Reads the header from the start of the stream: the entries, none when the bank was made
        for another product. A damaged header fails with a message (and no entries). The
        stream is left at the end of the entry list.
    */
    static juce::Result readHeader (juce::InputStream& input, const juce::String& productName, juce::Array<Entry>& entries);

    /** The tree of entry index − 1 of the bank in the stream, or an invalid tree with the
        reason (an index that names no entry or an entry without a name load nothing, which is
        not an error).
    */
    static juce::ValueTree readEntry (juce::InputStream& input, const juce::String& productName, int index, juce::Result& result);

    /** Every "*.kwt" file below the folder, sorted by full path. */
    static juce::Array<juce::File> findWavetableFiles (const juce::File& audioFilesFolder);

    /** The tree of a kwt file, or an invalid tree with the reason. */
    static juce::ValueTree readWavetableFile (const juce::File& file, juce::Result& result);

    /** The tree in the bytes, when they hold one whole, safely readable tree. */
    static juce::ValueTree readTree (const void* data, size_t numBytes);

    /** The bank of the current expansion when it has one, else of the project's samples
        folder; an empty path when neither exists.
    */
    static juce::File getBankFile (MainController* mc);

    /** The project's audio-files folder, where kwt files are found. */
    static juce::File getAudioFilesFolder (MainController* mc);
};

} // namespace kobu
