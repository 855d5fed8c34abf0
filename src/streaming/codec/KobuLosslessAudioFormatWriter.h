#pragma once

#include "streaming/codec/BlockEncoder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace mavo
{

/** Writes audio of one or two channels as a mavo stream: floats, or 16-bit values as they are.

    The coded blocks collect in a buffer (memory, or a temporary file for very long material)
    because the header, with its table of block positions, is known only at the end: flush()
    writes the header and then the data, strictly sequentially. The block table is provided by
    the creator (the format object) and must hold tableCapacity entries.

    Every write is checked: write() returns false when coding into the buffer failed, the table
    is full, the writer has been flushed already or more than two channels are given; flush()
    returns false when any part of the header or the data did not reach the output. A writer
    made for a rate that the stream does not store (StreamFormat::isStoredRate()) writes
    nothing: write() and flush() return false, and the output stays empty. A failed
    flush keeps the buffer, so a later flush (or the destructor) may try again.

    Every write() but the last must pass a multiple of 4096 samples: a shorter write closes the
    stream's sample sequence with zeros up to the block end.
*/
class KobuLosslessAudioFormatWriter : public juce::AudioFormatWriter
{
public:
    KobuLosslessAudioFormatWriter (juce::OutputStream* output, double sampleRate, unsigned int numChannels,
                                   std::uint32_t* blockTable, std::uint32_t tableCapacity);
    ~KobuLosslessAudioFormatWriter() override;

    bool write (const int** samplesToWrite, int numSamples) override;
    bool flush() override;

    /** Writes 16-bit values of one or two channels as they are, instead of floats through the
        codec's conversion: each value, -32768 included, decodes to itself (value / 32767 as a
        float). Give as many channels as the writer was made for; the same rules as write()
        otherwise.
    */
    bool writeInt16 (const std::int16_t* const* channels, int numChannelsToWrite, int numSamples);

    /** Replaces the encoder's settings; takes effect with the next block. */
    void setEncoderSettings (const EncoderSettings& settings) noexcept     { encoder.setSettings (settings); }

    /** Seeds the check values of the header and of every block, so that the same audio gives
        the same bytes on every run. Call before the first write().
    */
    void setCheckValueSeed (juce::int64 seed) noexcept
    {
        random.setSeed (seed);
        encoder.setCheckValueSeed (seed + 1);
    }

    /** Sizes the buffer for the expected amount, or switches to a temporary file for very long
        material. Call before the first write().
    */
    void preallocateMemory (juce::int64 numSamples, int numChannelsToWrite);

    bool isUsingTemporaryFile() const noexcept                            { return usesTemporaryFile; }
    std::uint32_t getBlockCount() const noexcept                          { return encoder.getBlockCount(); }

    /** The amount of material (samples of all channels together) from which on the writer
        buffers in a temporary file.
    */
    static constexpr juce::int64 temporaryFileThreshold = 1207959553;

private:
    bool canWrite (int numSamples) const noexcept;
    bool writeHeader();
    bool copyData();

    std::unique_ptr<juce::TemporaryFile> temporaryFile;
    std::unique_ptr<juce::OutputStream> temporaryStream;
    bool flushed = true;
    bool everFlushed = false;
    bool usesTemporaryFile = false;
    std::uint32_t* blockOffsets = nullptr;
    std::uint32_t blockTableCapacity = 0;
    BlockEncoder encoder;
    juce::Random random;

    JUCE_DECLARE_NON_COPYABLE (KobuLosslessAudioFormatWriter)
};

} // namespace mavo
