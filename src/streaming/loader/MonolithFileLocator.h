#pragma once

#include "streaming/loader/MavoMonolithInfo.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_data_structures/juce_data_structures.h>

namespace kobu
{

/** Finds the channel files of a monolith sample map and opens readers for its samples.

    Channel files are named after the map's monolith reference ("MonolithReference", else "ID")
    with every "/" replaced by "_", and an extension "ch" + microphone number (+ part letter
    when the map is split over several files per microphone), for example Piano_Soft.ch1 or
    Piano.ch2b. They are looked for in the sample roots in order.

    getFile() throws a juce::Result failure when there are no roots ("No sample directory
    specified") or no root holds the file (its path + " can't be found"), unless missing files
    are allowed; the sample-map loader catches it and shows the text.
*/
class MonolithFileLocator
{
public:
    /** The key and velocity range and root note of a sample. */
    struct KeyRange
    {
        std::uint8_t loKey = 0;
        std::uint8_t hiKey = 0;
        std::uint8_t loVel = 0;
        std::uint8_t hiVel = 0;
        std::int32_t root = 0;
    };

    explicit MonolithFileLocator (const juce::ValueTree& sampleMap);

    /** The channel file for the current microphone and part index. */
    juce::File getFile();

    /** Every channel file of the monolith, each once, microphone by microphone. */
    juce::Array<juce::File> getAllFiles();

    /** True when both ids are equal once every "/" is replaced by "_". */
    static bool matchesReference (const MavoMonolithInfo& info, const juce::String& id);

    /** A reader of one sample inside a channel file, or null for an index outside the table or
        a missing file. The reader owns a plain mavo reader of the file.
    */
    static std::unique_ptr<juce::AudioSubsectionReader> createMonolithSubsectionReader (
        const juce::String& mapName, const MavoMonolithInfo& info, int sampleIndex, int micIndex, juce::int64 maxLength);

    static KeyRange getKeyRange (const juce::ValueTree& sample);

    juce::String referenceId;
    int micIndex = 0;
    int partIndex = 0;
    bool allowMissingFiles = false;
    juce::Array<juce::File> sampleRoots;
    int numParts = 0;
    int numMicPositions = 1;
    bool monolithSaveMode = false;

private:
    juce::String getExtension() const;
};

} // namespace kobu
