#pragma once

#include "streaming/codec/MavoBlockDecoder.h"
#include "streaming/codec/MavoStreamHeader.h"

#include <juce_core/juce_core.h>

namespace mavo
{

/** The decoding state a mavo reader owns: the input, the parsed header, the block decoder and
    the output flags. The plain reader and the memory-mapped reader each own one.

    read() seeks only when a request does not start where the previous one ended. Whether the
    stream is decoded as stereo follows the header; a missing second destination channel is
    skipped. Reads beyond the block table, from an invalid header or of a damaged stream
    deliver silence; the last two also leave an error that names the source and the block
    (getLastError()).
*/
class MavoReaderCore
{
public:
    MavoReaderCore() = default;

    /** Reads the header from the input's current position and prepares the decoder. */
    bool readHeader (juce::InputStream& stream);

    /** Decodes numSamples samples from startSample into the destination channels (floats when
        floatOutput is set, else 16-bit), each written from destOffset. Returns false on a
        damaged stream or an invalid header (the samples are silence then).
    */
    bool read (void* const* destChannels, int numDestChannels, int destOffset, juce::int64 startSample, int numSamples);

    /** Decodes 16-bit samples (floatOutput off) into the buffer's channels from destStart, and
        gives the buffer the normalisation ranges of what it decoded, so that a conversion to
        float scales the normalised stretches back. A mono stream fills channel 0 only.
    */
    bool read (MavoSampleBuffer& dest, int destStart, juce::int64 startSample, int numSamples);

    /** The first error of the last read, naming the source and the block; empty when it went well. */
    const juce::String& getLastError() const noexcept   { return lastError; }

    int getNumChannels() const noexcept                 { return header.getNumChannels(); }

    juce::InputStream* input = nullptr;
    MavoBlockDecoder decoder;
    MavoStreamHeader header;
    bool floatOutput = true;

    /** True: block k lies at its table entry plus the header size. False: at its entry minus
        mappedBase (the entry of the first block a memory-mapped stream holds).
    */
    bool seekFromHeaderEnd = true;
    juce::int64 mappedBase = 0;

    /** The name errors are reported under (a file path, usually). */
    juce::String sourceName;

private:
    // rangeTarget (when given) is the buffer whose channels destChannels are: it takes the
    // decoded ranges at destOffset.
    bool read (void* const* destChannels, int numDestChannels, int destOffset, juce::int64 startSample, int numSamples,
               MavoSampleBuffer* rangeTarget);
    void clearDestination (void* const* destChannels, int numDestChannels, int destOffset, int numSamples) const;
    void setError (const juce::String& what, juce::int64 block);

    juce::String lastError;
    bool hasError = false;
};

} // namespace mavo
