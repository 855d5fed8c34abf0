#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace kobu
{
class MainController;
}

namespace kobu::fuzz
{

/** What one input of the sample-map fuzz target gave. */
struct SampleMapOutcome
{
    /** True when the bytes gave a tree (XML or binary). */
    bool parsed = false;

    /** The tree's "sample" children. */
    int numSampleTrees = 0;

    /** True when its monolith metadata was read against the monolith file. */
    bool hasMonolith = false;

    /** With a controller: the sounds the sampler made of the map (-1 without one), whether
        it found the map's monolith, and the sounds of a sampler restored from its stored
        state.
    */
    int numLoadedSounds = -1;
    bool loadedFromMonolith = false;
    int numRestoredSounds = -1;

    /** Nothing comes of what did not parse; a sampler makes at most one sound per sample
        tree, and its stored state restores the same number of sounds (of a "samplemap"; a
        map of another root type loads but is not restored).
    */
    bool keepsTheRules() const;
};

/** Reads the bytes as a sample map and runs it through sounds and, with a controller, a
    sampler (see SampleMapFuzzer.cpp).
*/
SampleMapOutcome runSampleMapInput (const std::uint8_t* data, std::size_t size, const juce::File& monolithFile, MainController* mc);

/** Writes the monolith file the maps are read against: 8192 samples of one channel. */
bool writeFuzzMonolithFile (const juce::File& file);

/** Where a sample map named "Fuzz" finds its monolith: "Fuzz.ch1" in the controller's sample
    folder.
*/
juce::File getFuzzMonolithFileInSampleFolder (MainController& mc);

} // namespace kobu::fuzz
