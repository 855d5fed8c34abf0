/*
 * Serves sample requests from a mavo stream by seeking to a block and handing the decoding to the
 * block decoder. readHeader() has to run first, as it gives the decoder the version and block
 * count. Both public read() overloads end in the private one, which finds the seek position, wraps
 * the caller's memory in a MavoSampleBuffer and decodes into it. decoder.streamPosition links one
 * read to the next: a request that starts there goes on without a seek.
 */
#include "streaming/codec/MavoReaderCore.h"

#include "streaming/codec/StreamFormat.h"

namespace mavo
{

using namespace StreamFormat;

bool MavoReaderCore::readHeader (juce::InputStream& stream)
{
    header.read (stream);
    decoder.reset();
    decoder.version = header.version;
    decoder.setNumBlocks (header.valid ? header.blockCount : 0);
    // No valid start sample equals -1, so the first read after a header seeks.
    decoder.streamPosition = -1;
    hasError = false;
    lastError = {};

    if (! header.valid)
        setError (header.error, -1);

    return header.valid;
}

void MavoReaderCore::setError (const juce::String& what, juce::int64 block)
{
    // The text is built only when the read fails; a read that goes well allocates nothing.
    hasError = true;
    // A negative block drops the block part: source "a" with block 3 gives "a: block 3: " and the
    // text, with block -1 just "a: " and the text.
    lastError = (sourceName.isNotEmpty() ? sourceName : juce::String ("mavo stream"))
                + (block >= 0 ? ": block " + juce::String (block) : juce::String())
                + ": " + what;
}

void MavoReaderCore::clearDestination (void* const* destChannels, int numDestChannels, int destOffset, int numSamples) const
{
    if (destChannels == nullptr || numSamples <= 0)
        return;

    for (int ch = 0; ch < numDestChannels; ++ch)
    {
        if (destChannels[ch] == nullptr)
            continue;

        if (floatOutput)
            juce::FloatVectorOperations::clear (static_cast<float*> (destChannels[ch]) + destOffset, numSamples);
        else
            std::fill_n (static_cast<std::int16_t*> (destChannels[ch]) + destOffset, numSamples, (std::int16_t) 0);
    }
}

bool MavoReaderCore::read (void* const* destChannels, int numDestChannels, int destOffset,
                           juce::int64 startSample, int numSamples)
{
    return read (destChannels, numDestChannels, destOffset, startSample, numSamples, nullptr);
}

bool MavoReaderCore::read (MavoSampleBuffer& dest, int destStart, juce::int64 startSample, int numSamples)
{
    if (dest.isFloatingPoint() || floatOutput || destStart < 0)
        return false;

    // Cuts the request to the room behind destStart: 500 samples from 100 in a buffer of 512
    // become 412.
    numSamples = std::min (numSamples, dest.getWritableSize() - destStart);

    if (numSamples <= 0)
        return true;

    void* channels[2] = { dest.getChannel (0).getData(),
                          dest.getNumChannels() > 1 ? dest.getChannel (1).getData() : nullptr };

    return read (channels, channels[1] != nullptr ? 2 : 1, destStart, startSample, numSamples, &dest);
}

bool MavoReaderCore::read (void* const* destChannels, int numDestChannels, int destOffset,
                           juce::int64 startSample, int numSamples, MavoSampleBuffer* rangeTarget)
{
    if (destChannels == nullptr || numDestChannels <= 0 || numSamples <= 0 || destOffset < 0)
        return true;

    numDestChannels = std::min (numDestChannels, 2);

    if (! header.valid || header.legacy || input == nullptr)
    {
        clearDestination (destChannels, numDestChannels, destOffset, numSamples);

        if (! header.valid)
        {
            // The flag stays set for an invalid header, so repeated reads build the message once.
            if (! hasError)
                setError (header.error, -1);

            return false;
        }

        return true;
    }

    if (hasError)
    {
        hasError = false;
        lastError = {};
    }

    decoder.version = header.version;

    // The test for a negative start is needed beside the comparison: a start of -1 would equal the
    // "seek again" mark and pass as a continued read.
    if (startSample < 0 || startSample != decoder.streamPosition)
    {
        const auto k = startSample / samplesPerBlock;
        const auto entry = header.getBlockOffset (k);

        if (startSample < 0 || entry < 0)
        {
            // Beyond the table: silence, and the next read seeks again.
            clearDestination (destChannels, numDestChannels, destOffset, numSamples);
            decoder.streamPosition = -1;
            return true;
        }

        // With a table entry of 5000, a plain stream with a 200-byte header seeks to 5200, while a
        // mapping whose first block has entry 4000 seeks to 1000. A block before the mapping comes
        // out negative and is refused below.
        const auto position = entry + (seekFromHeaderEnd ? (juce::int64) header.headerSize : -mappedBase);

        if (position < 0 || ! input->setPosition (position) || input->getPosition() != position)
        {
            clearDestination (destChannels, numDestChannels, destOffset, numSamples);
            decoder.streamPosition = -1;
            setError ("the block lies outside the readable data", k);
            return false;
        }

        // The input now stands at the start of block k, which may lie before startSample; decode()
        // gets startSample itself and so can tell how far to skip.
        decoder.streamPosition = k * samplesPerBlock;
    }

    const bool stereo = header.getNumChannels() == 2;
    void* first = destChannels[0];
    void* second = (stereo && numDestChannels > 1) ? destChannels[1] : nullptr;

    if (first == nullptr && second == nullptr)
        return true;

    bool ok = false;

    if (floatOutput)
    {
        float* channels[2] = { first != nullptr ? static_cast<float*> (first) + destOffset : nullptr,
                               second != nullptr ? static_cast<float*> (second) + destOffset : nullptr };

        MavoSampleBuffer buffer (channels, second != nullptr ? 2 : 1, numSamples);
        ok = decoder.decode (buffer, stereo, *input, startSample, numSamples);
    }
    else
    {
        auto* left = first != nullptr ? static_cast<std::int16_t*> (first) + destOffset : nullptr;
        auto* right = second != nullptr ? static_cast<std::int16_t*> (second) + destOffset : nullptr;

        MavoSampleBuffer buffer (left, right, numSamples);
        ok = decoder.decode (buffer, stereo, *input, startSample, numSamples);

        // The local buffer counts from 0 because its pointers already include destOffset, so its
        // ranges move up by that much: 0 to 1024 becomes 100 to 1124 for an offset of 100.
        if (rangeTarget != nullptr)
            rangeTarget->takeRangesFrom (buffer, destOffset, 0, numSamples);
    }

    if (! ok)
        setError (MavoBlockDecoder::getErrorText (decoder.getError()), decoder.getErrorBlock());

    return ok;
}

} // namespace mavo
