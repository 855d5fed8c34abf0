#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace quillmere::demo
{

/** The small sample set that the product plays out of the box, synthesized at build time so
    that no outside recording is needed.

    Four roots spread over the keyboard, each with two velocity layers and two round-robin
    groups: sixteen stereo samples of half a second, all in one monolith channel file
    ("DemoSet.ch1", the codec's lossless format) described by a monolith sample map with the
    id "DemoSet". Every sample is a decaying harmonic tone on its root whose timbre tells its
    layer and group apart (the soft layer is plain and at half the level of the bright loud
    layer; the first group has even overtones, the second odd ones), so a render shows which
    sample played.

    Everything here is deterministic: the same build writes the same bytes.
*/
struct DemoSet
{
    static constexpr int numRoots = 4;
    static constexpr int numLayers = 2;
    static constexpr int numGroups = 2;
    static constexpr int numSamples = numRoots * numLayers * numGroups;
    static constexpr int numChannels = 2;

    static constexpr double sampleRate = 48000.0;
    static constexpr int sampleLength = 24000;

    /** The map's id, and the base name of its monolith file. */
    static constexpr const char* mapId = "DemoSet";

    /** The reference text under which the product's sample-map pool holds the map. */
    static constexpr const char* poolReference = "{PROJECT_FOLDER}DemoSet";

    /** The name of the monolith file in the sample folder. */
    static constexpr const char* monolithFileName = "DemoSet.ch1";

    /** One sample of the set: where it sounds and what it is. */
    struct Sample
    {
        int index;          ///< position in the map and in the monolith
        int root;
        int loKey, hiKey;
        int loVel, hiVel;
        int layer;          ///< 0 soft, 1 loud
        int group;          ///< round-robin group, 1 or 2
        juce::String fileName;

        juce::int64 getMonolithOffset() const noexcept      { return (juce::int64) index * sampleLength; }
    };

    /** The sixteen samples in map order: root by root, soft before loud, group 1 before 2. */
    static const std::vector<Sample>& getSamples();

    /** The sample that sounds for a key and a velocity (1 to 127) in a round-robin group. */
    static const Sample& findSample (int key, int velocity, int group);

    /** The tone of a sample, before the codec stores it in 16 bits. */
    static juce::AudioBuffer<float> renderSample (const Sample& sample);

    /** The harmonic amplitudes of a sample's tone (index 0 is the fundamental). */
    static std::vector<float> getHarmonics (int layer, int group);

    /** The fundamental of a root, in Hz. */
    static double getFrequency (int root) noexcept;

    /** The monolith sample map ("samplemap" tree) of the set. */
    static juce::ValueTree createSampleMap();

    /** Writes every sample, one after the other, into a monolith channel file. */
    static juce::Result writeMonolith (const juce::File& file);

    /** The sample-map pool data that the product embeds: the set's map under poolReference. */
    static juce::Result createSampleMapPool (juce::MemoryBlock& poolData);

    /** Ok when the file is a monolith of this set: a readable mavo stream that keeps every rule
        of the format, of two channels at 48 kHz, whose blocks hold the sixteen samples and no
        more (as writeMonolith() writes it). Otherwise the reason, naming the file.
    */
    static juce::Result checkMonolith (const juce::File& monolith);

    /** Copies the monolith file into a sample folder (made when missing) once checkMonolith()
        passed; the copy is replaced only when its content differs.
    */
    static juce::Result installMonolith (const juce::File& monolith, const juce::File& sampleFolder);
};

} // namespace quillmere::demo
