#pragma once

#include "core/synth/WavetablePostFXProcessor.h"
#include "modules/generators/wavetable/WavetableResynthesisOptions.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <vector>

namespace kobu
{

/** The single cycles of a wavetable before they become mip-map levels: all of one length, with
    the source's rate and channel count, and the wavetable data tree made of them.

    The cycles are kept in a compressed form (the cycle store) that the generator holds and a
    disk cache repeats, so that post-processing or a second load never need the source again:

    | field  | size     | meaning                                                                 |
    |--------|----------|-------------------------------------------------------------------------|
    | magic  | 4        | 0xBEAFBEAF, little-endian                                               |
    | count  | 4        | n cycles, little-endian                                                 |
    | audio  | the rest | (n > 0) one FLAC stream, 24 bits, all cycles one after the other        |

    renderMipMaps() resamples every cycle into one table per band of notes (band-limited below
    half the sample rate at the band's root note) and writes the bands as the children of
    wavetableData.
*/
struct WavetableCycleSet
{
    static constexpr juce::uint32 magicNumber = 0xBEAFBEAF;

    /** The most samples a cycle store's stream may decode to. */
    static constexpr juce::int64 maxNumSamples = 1 << 25;

    WavetableCycleSet();

    /** Decodes a cycle store into this set; false, with the set unchanged, when the bytes are
        not a cycle store (wrong magic number, a stream that does not decode, a count that
        leaves cycles without samples, more than two channels).
    */
    bool readCycleStore (const void* data, size_t numBytes);

    /** The cycle store of this set (8 bytes for an empty set). */
    juce::MemoryBlock createCycleStore() const;

    /** Runs the steps over every cycle and channel, then normalises all cycles together so the
        loudest sample is 1 (silent sets stay as they are).
    */
    void applyPostFX (const std::vector<WavetablePostFXProcessor>& processors);

    /** Appends one "wavetable" child per mip-map level to wavetableData. A band of fewer than
        one note is refused; an empty set or a band wider than 255 notes make no levels.
    */
    juce::Result renderMipMaps (int mipMapSize, bool reversed, bool dynamicPhase);

    /** The table size of the level with this root note: a power of two, 128 ... 2048. */
    static int getTableSizeForRoot (int rootNote, double sampleRate);

    /** Removes the harmonics of one cycle (count a power of two) from number
        ⌊⌊limit / f(root)⌋ / 2⌋ upward; other counts are copied unchanged.
    */
    static void bandLimitCycle (const float* source, float* destination, int count, int rootNote, double limitFrequency);

    double sampleRate = 0.0;
    int numChannels = 1;
    std::vector<juce::AudioBuffer<float>> cycles;
    juce::ValueTree wavetableData;
};

} // namespace kobu
