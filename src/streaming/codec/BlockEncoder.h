#pragma once

#include "streaming/codec/BitCompressorSet.h"
#include "streaming/codec/EncoderSettings.h"
#include "streaming/codec/Int16ChannelBuffer.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace mavo
{

/** Codes audio into mavo blocks: floats through the codec's conversion, or 16-bit values as
    they are (every one of them, -32768 included, decodes to itself).

    Each call of encode() cuts its samples into blocks of 4096 per channel. For every block
    position it records the byte position (counted from the start of the data section) in the
    block table, then writes one block (mono) or a pair, left first (stereo). A block is its
    normalisation word, a check value and sub-blocks: plain ones, diff ones for pieces that
    interpolate well, or the raw form when packing would not save anything. A call that ends
    with fewer than 4096 samples closes with a final block padded by a zero sub-block, so every
    block decodes to 4096 samples.

    The encoder never writes past the table: a block position beyond its capacity, or a failed
    write into the stream, makes encode() return false and is remembered (hasFailed()).
*/
class BlockEncoder
{
public:
    BlockEncoder();

    /** Codes every sample of a one or two-channel buffer. Returns false when a write failed,
        the table is full or the buffer has more than two channels; nothing more is coded then.
    */
    bool encode (const juce::AudioBuffer<float>& buffer, juce::OutputStream& stream,
                 std::uint32_t* blockTable, std::uint32_t tableCapacity);

    /** Codes numSamples 16-bit values of each of one or two channels, as they are (with the
        settings' normalisation). Returns false as the float form does.
    */
    bool encode (const std::int16_t* const* channels, int numChannels, int numSamples, juce::OutputStream& stream,
                 std::uint32_t* blockTable, std::uint32_t tableCapacity);

    /** Writes one block of exactly 4096 samples of channel 0 of the buffer. */
    void encodeBlock (const juce::AudioBuffer<float>& block, juce::OutputStream& stream);

    /** Writes one block for 1 to 4095 samples of channel 0, padded to 4096 with zeros. */
    void encodeFinalBlock (const juce::AudioBuffer<float>& block, juce::OutputStream& stream);

    bool writeNormalisationWord (const Int16ChannelBuffer& buffer, juce::OutputStream& stream);
    bool writePlainSubBlock (const Int16ChannelBuffer& buffer, juce::OutputStream& stream);

    void setSettings (const EncoderSettings& newSettings) noexcept   { settings = newSettings; }

    /** Seeds the generator of the blocks' check values, for output that is the same on every
        run (built content, reference files). Randomly seeded otherwise.
    */
    void setCheckValueSeed (juce::int64 seed) noexcept              { random.setSeed (seed); }
    const EncoderSettings& getSettings() const noexcept             { return settings; }

    std::uint32_t getBlockCount() const noexcept                    { return blockCount; }
    std::uint32_t getBytesWritten() const noexcept                  { return bytesWritten; }

    /** True once a write into the stream failed or the table overflowed. */
    bool hasFailed() const noexcept                                 { return failed; }

private:
    template <typename ConvertBlock>
    bool encodeBlocks (int numChannels, int numSamples, juce::OutputStream& stream,
                       std::uint32_t* blockTable, std::uint32_t tableCapacity, ConvertBlock&& convertBlock);

    void writeBlock (const Int16ChannelBuffer& converted, juce::OutputStream& stream);
    void writeFinalBlock (const Int16ChannelBuffer& converted, juce::OutputStream& stream);

    bool writeDiffSubBlock (const std::int16_t* x, int n, juce::OutputStream& stream);
    bool diffIsWorthEstimating (const std::int16_t* x, int n, int pieceDepth);
    bool writeBytes (juce::OutputStream& stream, const void* data, size_t numBytes);
    bool writeCheckValue (juce::OutputStream& stream);
    bool writeSubBlockHeader (juce::OutputStream& stream, std::uint8_t header, std::uint16_t parameter);

    BitCompressorSet compressors;
    Int16ChannelBuffer chunkView;
    std::int32_t positionInBlock = 0;
    std::uint32_t bytesWritten = 0;
    std::int32_t positionInWrite = 0;
    std::uint32_t blockCount = 0;
    EncoderSettings settings;

    juce::MemoryOutputStream subBlocks;
    juce::HeapBlock<std::uint8_t> packBuffer;
    juce::HeapBlock<std::int16_t> anchors, errors;
    juce::Random random;
    bool failed = false;
};

} // namespace mavo
