#pragma once

#include "streaming/codec/Int16ChannelBuffer.h"
#include "streaming/codec/NormalisationRangeList.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace mavo
{

/** An audio buffer of one or two channels, held as 32-bit floats or as 16-bit integers.

    The mavo decoder writes into it and the streaming sampler keeps its preloaded and streamed
    samples in it. A 16-bit buffer decoded from a normalised stream also records, per stretch of
    samples, by how many bits each channel was shifted up when stored (normalisation ranges);
    converting to float divides by 2 to that power, so quiet passages keep their resolution.

    The 16-bit channels (left, right) also carry the per-1024-sample normalisation amounts that
    the decoder fills while it works, for float buffers too; prepareNormalisationTables() sizes
    them for a decode and buildNormalisationRanges() turns them into ranges afterwards.

    A buffer keeps its kind (float or 16-bit) for its whole life. Buffers over caller memory never
    free that memory. Nothing here is thread-safe: one thread at a time. Reads of up to 16384
    samples (plus block offset) and up to 16 ranges need no heap memory.
*/
class MavoSampleBuffer
{
public:
    /** A buffer of its own memory, zeroed. */
    MavoSampleBuffer (bool isFloat, int numChannels, int numSamples);

    /** A float buffer holding a copy of the given buffer. */
    explicit MavoSampleBuffer (const juce::AudioBuffer<float>& source);

    /** A float buffer over caller memory: numChannels pointers of numSamples floats each. */
    MavoSampleBuffer (float* const* channels, int numChannels, int numSamples);

    /** A 16-bit buffer over caller memory; a null right channel makes it mono. */
    MavoSampleBuffer (std::int16_t* leftData, std::int16_t* rightData, int numSamples);

    ~MavoSampleBuffer();

    //==============================================================================
    bool isFloatingPoint() const noexcept                       { return isFloat; }
    bool isMono() const noexcept                                { return mono; }
    int getNumChannels() const noexcept                         { return numChannels; }
    int getNumSamples() const noexcept                          { return size; }

    /** The room a decoder may write into: the float size, or channel 0's 16-bit size. */
    int getWritableSize() const noexcept;

    juce::AudioBuffer<float>& getFloatBuffer() noexcept         { return floatBuffer; }
    const juce::AudioBuffer<float>& getFloatBuffer() const noexcept { return floatBuffer; }

    /** The 16-bit channel 0 or 1 (also the holder of normalisation amounts of float buffers). */
    Int16ChannelBuffer& getChannel (int channel) noexcept       { return channel == 0 ? left : right; }
    const Int16ChannelBuffer& getChannel (int channel) const noexcept { return channel == 0 ? left : right; }

    const NormalisationRangeList& getRanges() const noexcept    { return ranges; }

    /** Adds a range as it is (for callers that build 16-bit buffers themselves). */
    void addRange (const NormalisationRange& range)             { ranges.add (range); }

    //==============================================================================
    void setSize (int newNumChannels, int newNumSamples);

    /** Like setSize(), but float samples keep whatever the new memory held: the caller clears
        them before anything reads them (a buffer that may never be used need not be made
        silent). 16-bit channels are made silent as setSize() makes them.
    */
    void setSizeWithoutClearing (int newNumChannels, int newNumSamples);

    void clear();
    void clear (int start, int count);

    void copyFrom (const MavoSampleBuffer& source, int destStart, int sourceStart, int count);

    /** The ranges part of a 16-bit copyFrom(): the ranges over [destStart, destStart + count)
        are replaced by the source's over [sourceStart, sourceStart + count), moved to this
        buffer's positions. For a source whose samples were already written here (a decode
        into this buffer's memory).
    */
    void takeRangesFrom (const MavoSampleBuffer& source, int destStart, int sourceStart, int count);
    void addFrom (const MavoSampleBuffer& source, int sourceStart, int count);

    /** Writes float versions of [start, start + count) of a 16-bit buffer to the channels. */
    void convertToFloat (float* const* channels, int numChannelsToWrite, int start, int count) const;

    /** Applies the ranges to the 16-bit samples themselves and empties the ranges. */
    void bakeNormalisation (bool keepFloatCopy);

    /** Sizes the normalisation tables and the range array for a decode from stream sample
        startSample.
    */
    void prepareNormalisationTables (juce::int64 startSample);

    /** Cuts [start, end) out of every range; an empty interval empties the whole array. */
    void removeNormalisationRanges (int start, int end);

    /** Turns the channels' normalisation amounts into ranges over the first numSamples samples
        (at most the buffer's length), then drops ranges without amounts.
    */
    void buildNormalisationRanges (int numSamples);

    MavoSampleBuffer (const MavoSampleBuffer&) = delete;
    MavoSampleBuffer& operator= (const MavoSampleBuffer&) = delete;

private:
    void cutInterval (int start, int end, bool zeroInside);

    bool mono = true;
    NormalisationRangeList ranges;
    int numChannels = 1;
    int size = 0;
    bool isFloat = true;
    juce::AudioBuffer<float> floatBuffer;
    Int16ChannelBuffer left, right;
};

} // namespace mavo
