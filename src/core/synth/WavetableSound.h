#pragma once

#include "core/synth/ModulatorSynthSound.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace kobu
{

/** One note range of a loaded wavetable: a set of single-cycle tables of one power-of-two
    length, one or two channels, that the wavetable generator's voices morph through.

    A sound is built from one child of a wavetable data tree ("wavetableData"; each child
    usually named "wavetable"):

    | property          | meaning                                                          |
    |-------------------|------------------------------------------------------------------|
    | LoKey, HiKey      | the note range (inclusive); without LoKey only the root plays    |
    | Root, "noteNumber"| the note at which a cycle plays at its natural pitch             |
    | "amount"          | the number of tables (64 when missing)                           |
    | "sampleRate"      | the rate of the source of the tables (48000 when missing)        |
    | "reversed"        | the generator reads the tables from the end                      |
    | "dynamic_phase"   | the tables were resynthesised with dynamic phases                 |
    | "useCompression"  | "data" and "data1" hold FLAC streams instead of raw floats       |
    | "data", "data1"   | channel 0 and (stereo) channel 1: all tables back to back        |

    A child is refused (create() gives null and says why) when its tables could not be read
    by a voice: no samples, a table count that leaves a table size that is not a power of two,
    or a second channel shorter than the first. Nothing is read outside the stored blocks.

    A sound does not change once built, except for its playback rate, which the generator
    sets while no voice plays.
*/
class WavetableSound : public ModulatorSynthSound
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<WavetableSound>;

    /** The most samples a channel may decode to (a FLAC header may claim anything). */
    static constexpr juce::int64 maxNumSamples = 1 << 25;

    /** A sound made from one child tree for the playback rate, or null with the reason. */
    static WavetableSound* create (const juce::ValueTree& child, double playbackSampleRate, juce::String& errorMessage);

    /** The float samples of "data" (channel 0) or "data1" (channel 1), raw or decoded from
        FLAC; an empty block when the property is missing, is not binary or does not decode.
    */
    static juce::MemoryBlock decodeTableData (const juce::ValueTree& child, int channel);

    bool appliesToNote (int midiNoteNumber) override;
    bool appliesToChannel (int) override                        { return true; }
    bool appliesToVelocity (int) override                       { return true; }

    /** The samples of one channel: table k starts at k × getTableSize(). */
    const float* getWaveTableData (int channel) const noexcept;

    /** Sets the rate the voices play at and the read increment of the root note. */
    void setPlaybackSampleRate (double newRate) noexcept;

    /** Table samples per output sample at the root note. */
    double getPitchRatio() const noexcept                       { return pitchRatio; }
    double getPlaybackSampleRate() const noexcept               { return playbackSampleRate; }

    int getRootNote() const noexcept                            { return rootNote; }
    double getLowestFrequency() const noexcept                  { return lowestFrequency; }
    double getHighestFrequency() const noexcept                 { return highestFrequency; }
    int getTableSize() const noexcept                           { return tableSize; }
    int getNumTables() const noexcept                           { return numTables; }
    bool isStereo() const noexcept                              { return stereo; }
    float isReversed() const noexcept                           { return reversed; }
    float getMaximumLevel() const noexcept                      { return maximumLevel; }
    const juce::Array<float>& getTablePeaks() const noexcept    { return tablePeaks; }
    float getTableMaximum() const noexcept                      { return tableMaximum; }
    bool isDynamicPhase() const noexcept                        { return dynamicPhase; }
    double getSampleRate() const noexcept                       { return sampleRate; }
    juce::int64 getMemoryUsage() const noexcept                 { return memoryUsage; }
    juce::int64 getStorageSize() const noexcept                 { return storageSize; }
    const float* getSilentTable() const noexcept                { return silentTable.getReadPointer (0); }

    /** True when a frequency belongs to this sound's range: lowest ≤ f < highest. */
    bool containsFrequency (double frequency) const noexcept    { return frequency >= lowestFrequency && frequency < highestFrequency; }

    /** 440 × 2^((note − 69) / 12). */
    static double getFrequencyForNote (double note) noexcept;

private:
    WavetableSound() = default;

    float reversed = 0.0f;
    bool stereo = false;
    juce::int64 memoryUsage = 0;
    juce::int64 storageSize = 0;
    float maximumLevel = 1.0f;
    float tableMaximum = 0.0f;
    juce::Array<float> tablePeaks;
    double lowestFrequency = 0.0;
    double highestFrequency = 0.0;
    juce::BigInteger noteRange;
    int rootNote = 0;
    juce::AudioBuffer<float> wavetables;
    juce::AudioBuffer<float> silentTable;
    double sampleRate = 48000.0;
    double pitchRatio = 1.0;
    double playbackSampleRate = 44100.0;
    int tableSize = 0;
    int numTables = 0;
    bool dynamicPhase = false;

    JUCE_DECLARE_NON_COPYABLE (WavetableSound)
};

} // namespace kobu
