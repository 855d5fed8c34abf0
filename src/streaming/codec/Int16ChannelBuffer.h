#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace mavo
{

/** One channel of signed 16-bit samples with optional per-1024-sample normalisation amounts.

    The buffer either owns its samples or views someone else's (externalSamples, never freed).
    Normalisation amounts say by how many bits the stored values of each 1024-sample chunk were
    shifted up; amount of sample i = entry (normalisationOffset + i) / 1024. Up to 16 amounts
    live inside the object; longer buffers use a heap table.

    Built from a float channel, the buffer converts with the codec's rule: x * 32767 rounded to
    the nearest integer (ties to even), clamped to +-32767; in normalisation mode 2, chunks of
    low bit depth are converted again, shifted up by the amount recorded for them.

    Built from 16-bit values, the buffer takes them as they are, the whole range with -32768
    (the stream's coding is exact for every 16-bit value); in normalisation mode 2 a chunk of
    low bit depth is shifted up by its amount, which gives the same stored values as the float
    conversion of value / 32767.
*/
class Int16ChannelBuffer
{
public:
    /** The amounts a buffer without a table reports (enough for 16384 samples). */
    static constexpr int numInnerAmounts = 16;

    /** The amounts the object holds without heap memory: enough for 16384 samples that start
        anywhere inside a block.
    */
    static constexpr int numInlineAmounts = 24;

    /** An empty buffer. */
    Int16ChannelBuffer() = default;

    /** Converts channel 0 of a float buffer into new zero-initialised samples. */
    Int16ChannelBuffer (const juce::AudioBuffer<float>& source, std::uint8_t normalisationMode, std::uint8_t normalisationThreshold);

    /** Copies count 16-bit values into new samples, normalised as the mode says. */
    Int16ChannelBuffer (const std::int16_t* values, int count, std::uint8_t normalisationMode, std::uint8_t normalisationThreshold);

    /** A view of count samples of caller memory; no allocation, no normalisation. */
    Int16ChannelBuffer (int count, std::int16_t* externalData) noexcept;

    /** Replaces the samples by count zeroed samples of its own and clears the amounts. size is 0
        when the allocation fails.
    */
    void allocate (int count);

    /** Frees everything and becomes an empty buffer. */
    void reset() noexcept;

    /** Turns the buffer into a view of caller memory (keeps the amounts). */
    void setExternalData (std::int16_t* data, int count) noexcept;

    std::int16_t* getData() noexcept                    { return externalSamples != nullptr ? externalSamples : samples.get(); }
    const std::int16_t* getData() const noexcept        { return externalSamples != nullptr ? externalSamples : samples.get(); }
    int getSize() const noexcept                        { return size; }

    /** Normalisation amounts: the heap table when there is one, else the inner array. */
    std::uint8_t* getAmounts() noexcept                 { return normalisationTable != nullptr ? normalisationTable.get() : normalisationAmounts.data(); }
    const std::uint8_t* getAmounts() const noexcept     { return normalisationTable != nullptr ? normalisationTable.get() : normalisationAmounts.data(); }
    int getNumAmounts() const noexcept                  { return normalisationTableSize > 0 ? (int) normalisationTableSize : numInnerAmounts; }

    /** The amount in force for buffer sample i (0 when beyond the table). */
    std::uint8_t getAmountForSample (int i) const noexcept;

    /** Gives the buffer numAmounts zeroed amounts (16 when fewer are asked for). Up to 24 live
        inside the object; more take a heap table, allocated only when its size changes.
    */
    void setNumAmounts (int numAmounts);

    /** Zeroes all amounts and clears the normalised flag. */
    void clearAmounts() noexcept;

    std::uint8_t normalisationThreshold = 0;
    std::uint8_t normalisationMode = 0;
    std::int32_t normalisationOffset = 0;
    bool normalised = false;

    Int16ChannelBuffer (const Int16ChannelBuffer&) = delete;
    Int16ChannelBuffer& operator= (const Int16ChannelBuffer&) = delete;

private:
    /** Allocates count samples and, for a mode other than 0, sets up the amounts. False when
        there is nothing to fill.
    */
    bool prepare (int count, std::uint8_t mode, std::uint8_t threshold);

    /** The amount a chunk of these stored values gets, recorded for chunk index chunk. */
    int chooseAmount (const std::int16_t* chunk, int length, int chunkIndex) noexcept;

    static void convert (const float* source, std::int16_t* dest, int count) noexcept;
    void convertNormalised (const float* source, int count) noexcept;
    void copyNormalised (const std::int16_t* values, int count) noexcept;

    std::int32_t size = 0;
    juce::HeapBlock<std::int16_t> samples;
    std::int16_t* externalSamples = nullptr;
    std::array<std::uint8_t, numInlineAmounts> normalisationAmounts {};
    std::uint16_t normalisationTableSize = 0;
    juce::HeapBlock<std::uint8_t> normalisationTable;
};

} // namespace mavo
