#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace kobu
{

/** A preset collection: the presets of a category, or of a whole preset root, as one value
    tree that travels as a ".kpa" file or as clipboard text.

    The tree "PresetCollection" has one child per preset, the preset's XML turned into a value
    tree with the extra property "FilePath", the preset's path relative to the root ("/" as
    separator). Both forms hold the tree in JUCE's value-tree stream format, compressed with
    zlib; the clipboard text puts the base-64 form of JUCE's memory block between
    "[START_PRESETS]" and "[END_PRESETS]".

    A collection comes from outside: reading one checks every count against the bytes that
    are left before anything is made, and an import writes only ".preset" files inside the
    folder it imports into. Message thread.
*/
struct PresetCollection
{
    /** The visible ".preset" files below the folder, in the order of the file search. */
    static juce::Array<juce::File> findPresets (const juce::File& folder);

    /** The collection of the presets below the search folder, paths relative to the root.
        Invalid when a preset does not parse; the error then names it.
    */
    static juce::ValueTree create (const juce::File& root, const juce::File& searchFolder, juce::String& error);

    /** What an import did. */
    struct ImportResult
    {
        int imported = 0;
        int kept = 0;
        int failed = 0;

        /** "FilePath"s that would have left the folder or named no ".preset" file. */
        juce::StringArray refused;

        /** The text of the report ("N presets were imported from the collection" ...). */
        juce::String getReport() const;
    };

    /** Writes the presets of the collection below the root (flat into the category when that
        is an existing folder). With replace, existing files are overwritten, else kept.
    */
    static ImportResult import (const juce::File& root, const juce::File& category, const juce::ValueTree& collection,
                                bool replace);

    /** The compressed form of a collection (the content of a ".kpa" file). */
    static juce::MemoryBlock compress (const juce::ValueTree& collection);

    /** The tree of the compressed form; invalid when the data is not a collection. */
    static juce::ValueTree decompress (const void* data, size_t numBytes);

    /** "[START_PRESETS]" + the base-64 form of the compressed form + "[END_PRESETS]". */
    static juce::String toClipboardText (const juce::ValueTree& collection);

    /** The collection of a clipboard text. Without both markers the result fails with "No
        preset data found in clipboard"; with undecodable data between them with "Preset Data
        is corrupt".
    */
    static juce::ValueTree fromClipboardText (const juce::String& text, juce::Result& result);

    /** The largest decompressed collection that is read (bytes). */
    static constexpr size_t maximumSize = 256u * 1024u * 1024u;
};

} // namespace kobu
