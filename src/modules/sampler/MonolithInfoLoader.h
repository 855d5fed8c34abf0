#pragma once

#include "streaming/loader/MavoMonolithInfo.h"

#include <juce_data_structures/juce_data_structures.h>

namespace kobu
{

class ModulatorSamplerSoundPool;

/**
    Fills the metadata of a monolith from its sample map: its channel count (the microphone
    positions of the first sample), one record per "sample" child (where its data lies in
    which part of the channel files, its sample rate and the name of each of its positions,
    which its sounds go by) and one memory-mapped reader per channel file.

    The new metadata joins the pool's loaded monoliths, so that the next map of the same
    monolith reuses it without reading a file again. Children that are not samples (a "Layers"
    child) are skipped, so the records are counted by the "sample" children alone.

    A damaged map or file makes the whole monolith unusable: the failure is written to the debug
    log and shown on the overlay as "Error at loading sample " + name + ": " + description, the
    half-built metadata leaves the pool again and null is returned. Nothing is thrown.
*/
struct MonolithInfoLoader
{
    static MavoMonolithInfo::Ptr createFromSampleMap (ModulatorSamplerSoundPool& pool,
                                                      const juce::ValueTree& sampleMap,
                                                      const juce::Array<juce::File>& monolithFiles);

    /** The monolith id of a channel file: its name without extension, every "_" read as "/". */
    static juce::String getIdForFile (const juce::File& channelFile);
};

} // namespace kobu
