/*
 * Turns audio into a stream of compressed blocks and notes in a table where each block position
 * starts. Both encode() forms hand a conversion to encodeBlocks(), which cuts the samples into
 * blocks and passes each converted channel to writeBlock() or, for a shorter rest,
 * writeFinalBlock(). These split a block into chunks, pack each at the width its values need and
 * gather the sub-blocks in memory before they reach the stream. Byte and block counts carry on
 * from call to call, so successive calls must continue the same data section and table. A failure
 * is never reset here.
 */
#include "streaming/codec/BlockEncoder.h"

#include "streaming/codec/StreamFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mavo
{

using namespace StreamFormat;

BlockEncoder::BlockEncoder()
    : subBlocks ((size_t) maxBlockBytes + 1)
{
    // Large enough for a raw block, which is put together here with its 3-byte header in front of
    // the samples; the sub-block writers use the same memory for packing.
    packBuffer.calloc ((size_t) maxBlockBytes + 16);
    anchors.calloc ((size_t) samplesPerBlock);
    errors.calloc ((size_t) samplesPerBlock);
    random.setSeedRandomly();
}

//==============================================================================
bool BlockEncoder::encode (const juce::AudioBuffer<float>& buffer, juce::OutputStream& stream,
                           std::uint32_t* blockTable, std::uint32_t tableCapacity)
{
    return encodeBlocks (buffer.getNumChannels(), buffer.getNumSamples(), stream, blockTable, tableCapacity,
                         [this, &buffer] (int channel, int position, int length)
    {
        // The cast is only there because AudioBuffer takes non-const channel pointers. The view
        // wraps this stretch of the channel without copying it, so each block is converted on its
        // own and gets its own normalisation amounts.
        auto* samples = const_cast<float*> (buffer.getReadPointer (channel, position));
        const juce::AudioBuffer<float> view (&samples, 1, length);
        return Int16ChannelBuffer (view, settings.normalisationMode, settings.normalisationThreshold);
    });
}

bool BlockEncoder::encode (const std::int16_t* const* channels, int numChannels, int numSamples, juce::OutputStream& stream,
                           std::uint32_t* blockTable, std::uint32_t tableCapacity)
{
    if (channels == nullptr && numChannels > 0)
    {
        // Remembered like a failed write, so later calls are refused too.
        failed = true;
        return false;
    }

    return encodeBlocks (numChannels, numSamples, stream, blockTable, tableCapacity, [this, channels] (int channel, int position, int length)
    {
        // A null channel stays null instead of having the position added to it.
        return Int16ChannelBuffer (channels[channel] != nullptr ? channels[channel] + position : nullptr, length,
                                   settings.normalisationMode, settings.normalisationThreshold);
    });
}

// Cuts the samples into blocks, with convertBlock (channel, position, length) supplying the 16-bit
// values. 10000 samples give two full blocks (8192 samples) and a final one of 1808. As that one
// is padded, the next call starts on a new block: a continuous signal should be split between
// calls at multiples of 4096 only.
template <typename ConvertBlock>
bool BlockEncoder::encodeBlocks (int numChannels, int numSamples, juce::OutputStream& stream,
                                 std::uint32_t* blockTable, std::uint32_t tableCapacity, ConvertBlock&& convertBlock)
{
    if (numChannels > 2 || failed)
    {
        failed = true;
        return false;
    }

    // Restarts with each call because it indexes the caller's samples; blockCount and bytesWritten
    // keep running.
    positionInWrite = 0;

    // Nothing to code is a success: no block and no table entry are made.
    if (numChannels <= 0 || numSamples <= 0)
        return true;

    const auto codeBlockPosition = [&] (int length)
    {
        // Table entries are 32-bit byte positions: a block that could end beyond them is refused.
        constexpr std::uint64_t worstCasePair = 2 * (8 + 3 + (std::uint64_t) maxBlockBytes);

        // Checked before anything of the block position is written, so a full table leaves neither
        // an entry nor half a pair behind.
        if (blockTable == nullptr || blockCount >= tableCapacity
             || (std::uint64_t) bytesWritten + worstCasePair > 0xFFFFFFFFull)
        {
            failed = true;
            return false;
        }

        // Must come before the channels are written, as the entry is where the first of them
        // starts. A stereo pair shares this one entry, and the right block is found by reading
        // past the left.
        blockTable[blockCount++] = bytesWritten;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            const Int16ChannelBuffer block = convertBlock (ch, positionInWrite, length);

            if (length == samplesPerBlock)
                writeBlock (block, stream);
            else
                writeFinalBlock (block, stream);
        }

        positionInWrite += length;
        // The block writers return nothing, so their failures are picked up from the flag.
        return ! failed;
    };

    while (numSamples - positionInWrite >= samplesPerBlock)
        if (! codeBlockPosition (samplesPerBlock))
            return false;

    if (numSamples > positionInWrite)
        return codeBlockPosition (numSamples - positionInWrite);

    return ! failed;
}

//==============================================================================
bool BlockEncoder::writeBytes (juce::OutputStream& stream, const void* data, size_t numBytes)
{
    // Writing no bytes counts as success and does not touch the stream. Writes into the in-memory
    // sub-blocks come through here as well, so a failure there also stops the encoder.
    if (numBytes == 0 || stream.write (data, numBytes))
        return true;

    failed = true;
    return false;
}

bool BlockEncoder::writeCheckValue (juce::OutputStream& stream)
{
    // Swapped on big-endian machines so that the stream holds the value low byte first everywhere.
    const auto value = juce::ByteOrder::swapIfBigEndian (makeRandomCheckValue (random));
    return writeBytes (stream, &value, 4);
}

// Writes the 3 bytes that open a sub-block, the parameter low byte first: 1024 becomes 0x00, 0x04.
// What the parameter means depends on the kind: a sample count for plain and raw, the error width
// and length exponent for diff.
bool BlockEncoder::writeSubBlockHeader (juce::OutputStream& stream, std::uint8_t header, std::uint16_t parameter)
{
    const std::uint8_t bytes[3] = { header, (std::uint8_t) (parameter & 0xFF), (std::uint8_t) (parameter >> 8) };
    return writeBytes (stream, bytes, 3);
}

bool BlockEncoder::writeNormalisationWord (const Int16ChannelBuffer& buffer, juce::OutputStream& stream)
{
    // Segments for which the buffer has no amount stay 0, so the word has the same size for every
    // block.
    std::uint8_t word[segmentsPerBlock] {};
    const auto* amounts = buffer.getAmounts();

    for (int i = 0; i < segmentsPerBlock && i < buffer.getNumAmounts(); ++i)
        word[i] = amounts[i];

    return writeBytes (stream, word, sizeof (word));
}

bool BlockEncoder::writePlainSubBlock (const Int16ChannelBuffer& buffer, juce::OutputStream& stream)
{
    const int n = buffer.getSize();

    if (n == 0)
        return true;

    const auto& compressor = compressors.getCompressor (getBitDepth (buffer.getData(), n));

    // The header carries the packer's width, not the measured depth: values of depth 5 are packed
    // and announced as 6 bits, which leads a reader back to the same packer.
    if (! writeSubBlockHeader (stream, (std::uint8_t) (plainSubBlockFlag | compressor.getBitWidth()), (std::uint16_t) n))
        return false;

    const int packedSize = compressor.getPackedSize (n);

    // A width that needs no data ends with its header; the count there is enough to restore the
    // samples.
    if (packedSize <= 0)
        return true;

    // The buffer still holds the previous sub-block, so it is cleared to keep stale bits out of
    // whatever the packer leaves untouched.
    std::memset (packBuffer.get(), 0, (size_t) packedSize);
    compressor.pack (packBuffer.get(), buffer.getData(), n);
    return writeBytes (stream, packBuffer.get(), (size_t) packedSize);
}

//==============================================================================
bool BlockEncoder::diffIsWorthEstimating (const std::int16_t* x, int n, int pieceDepth)
{
    // The estimate interpolates each value on its own (and so differs slightly from the real
    // rebuild); only the bit depth of its errors matters, so only their extremes are kept. The
    // anchors' own errors are 0.
    int lowest = 0;
    int highest = 0;

    const auto note = [&] (int estimate, int value) noexcept
    {
        // Wrapped to 16 bits like the errors that writeDiffSubBlock() stores, so the depth is
        // judged on the same kind of value.
        const auto e = (int) (std::int16_t) (estimate - value);
        lowest = std::min (lowest, e);
        highest = std::max (highest, e);
    };

    // Stops before the last group of four, whose right-hand anchor is the piece's last value and
    // not one four samples on.
    for (int i = 0; i < n - 4; i += 4)
    {
        const int l = x[i];
        const int m = x[i + 4];
        // Each term is rounded by itself: neighbours 3 and 3 give 2 + 0 = 2 here, while the coded
        // form gives (9 + 3) / 4 = 3.
        note ((3 * l) / 4 + m / 4, x[i + 1]);
        note (l / 2 + m / 2, x[i + 2]);
        note (l / 4 + (3 * m) / 4, x[i + 3]);
    }

    {
        // The last two anchors are three samples apart, hence weights in thirds. With n = 4 this
        // is the only group.
        const int l = x[n - 4];
        const int r = x[n - 1];
        note ((2 * l) / 3 + r / 3, x[n - 3]);
        note (l / 3 + (2 * r) / 3, x[n - 2]);
    }

    const int errorDepth = getBitDepthOfRange (lowest, highest);
    const auto& pieceCompressor = compressors.getCompressor (pieceDepth);
    const auto& errorCompressor = compressors.getCompressor (errorDepth);

    // The counts match the coded form: n = 1024 gives 257 anchors and 767 errors. The anchors are
    // costed at the depth of the whole piece, though they may turn out to need less.
    const int diffBytes = pieceCompressor.getPackedSize ((n - 4) / 4 + 2) + errorCompressor.getPackedSize ((3 * n - 12) / 4 + 2);
    const int plainBytes = pieceCompressor.getPackedSize (n);

    // Only equal counts keep the piece plain: a larger estimate is coded as a diff sub-block too.
    return diffBytes != plainBytes;
}

// Codes a piece as anchors and interpolation errors, in the order header, packed anchors, packed
// errors. n must be a multiple of 4 and at least 4, which writeBlock() sees to; the index
// arithmetic relies on it.
bool BlockEncoder::writeDiffSubBlock (const std::int16_t* x, int n, juce::OutputStream& stream)
{
    const int numAnchors = n / 4 + 1;
    const int numErrors = n - numAnchors;
    auto* a = anchors.get();
    auto* e = errors.get();

    // Every fourth value is an anchor, and the last one; the decoder rebuilds the values
    // between two anchors from them, and the errors are what it must take away again.
    for (int g = 0; g < n / 4; ++g)
        a[g] = x[4 * g];

    a[n / 4] = x[n - 1];

    for (int g = 0; g < n / 4 - 1; ++g)
    {
        const int p = a[g];
        const int q = a[g + 1];
        // The error is prediction minus sample: anchors 0 and 40 predict 10, so a sample of 12
        // stores -2, and 10 - (-2) gives 12 back. A difference beyond 16 bits wraps, and wraps
        // back when it is taken away in 16 bits.
        e[3 * g] = (std::int16_t) ((3 * p + q) / 4 - x[4 * g + 1]);
        e[3 * g + 1] = (std::int16_t) ((p + q) / 2 - x[4 * g + 2]);
        e[3 * g + 2] = (std::int16_t) ((p + 3 * q) / 4 - x[4 * g + 3]);
    }

    {
        const int p = a[n / 4 - 1];
        const int q = a[n / 4];
        e[numErrors - 2] = (std::int16_t) ((q + 2 * p) / 3 - x[n - 3]);
        e[numErrors - 1] = (std::int16_t) ((p + 2 * q) / 3 - x[n - 2]);
    }

    // Anchors and errors get separate widths; the gain comes from errors that need fewer bits than
    // the samples.
    const auto& anchorCompressor = compressors.getCompressor (getBitDepth (a, numAnchors));
    const auto& errorCompressor = compressors.getCompressor (getBitDepth (e, numErrors));
    const int anchorBytes = anchorCompressor.getPackedSize (numAnchors);
    const int errorBytes = errorCompressor.getPackedSize (numErrors);
    const int log2n = (int) std::log2 ((double) n);

    // The flag byte holds the anchor width. The parameter holds the error width in its high byte
    // and the exponent of the length in its low one: 1024 samples give 10.
    if (! writeSubBlockHeader (stream, (std::uint8_t) (diffSubBlockFlag | anchorCompressor.getBitWidth()),
                               (std::uint16_t) ((errorCompressor.getBitWidth() << 8) | (log2n & 0x0F))))
        return false;

    if (anchorBytes > 0)
    {
        // One buffer serves both parts because the anchors are written out before the errors are
        // packed.
        std::memset (packBuffer.get(), 0, (size_t) anchorBytes);
        anchorCompressor.pack (packBuffer.get(), a, numAnchors);

        if (! writeBytes (stream, packBuffer.get(), (size_t) anchorBytes))
            return false;
    }

    if (errorBytes > 0)
    {
        std::memset (packBuffer.get(), 0, (size_t) errorBytes);
        errorCompressor.pack (packBuffer.get(), e, numErrors);
        return writeBytes (stream, packBuffer.get(), (size_t) errorBytes);
    }

    return true;
}

//==============================================================================
void BlockEncoder::encodeBlock (const juce::AudioBuffer<float>& block, juce::OutputStream& stream)
{
    // Goes straight to the block writer: the byte count advances, but no table entry is made and
    // the block count stays.
    writeBlock (Int16ChannelBuffer (block, settings.normalisationMode, settings.normalisationThreshold), stream);
}

void BlockEncoder::encodeFinalBlock (const juce::AudioBuffer<float>& block, juce::OutputStream& stream)
{
    writeFinalBlock (Int16ChannelBuffer (block, settings.normalisationMode, settings.normalisationThreshold), stream);
}

void BlockEncoder::writeBlock (const Int16ChannelBuffer& converted, juce::OutputStream& stream)
{
    bytesWritten += 4;

    if (! writeNormalisationWord (converted, stream))
        return;

    // The sub-blocks are collected in memory first, since only their total size tells whether the
    // packed or the raw form goes out.
    subBlocks.reset();
    const auto* samples = converted.getData();
    const int blockDepth = getBitDepth (samples, converted.getSize());
    // The limits keep the loops moving forward and a chunk within the block, whatever the settings
    // say.
    const int chunkLength = juce::jlimit (4, samplesPerBlock, (int) settings.chunkLength);
    positionInBlock = 0;

    // For a block this quiet, diff coding is not even tried.
    if (blockDepth <= settings.diffBitDepthThreshold)
    {
        while (positionInBlock < samplesPerBlock)
        {
            const int n = std::min (chunkLength, samplesPerBlock - positionInBlock);
            chunkView.setExternalData (const_cast<std::int16_t*> (samples + positionInBlock), n);
            positionInBlock += n;

            if (! writePlainSubBlock (chunkView, subBlocks))
                break;
        }
    }
    else
    {
        while (positionInBlock < samplesPerBlock)
        {
            // The last four or fewer samples go out as one plain sub-block, so a diff piece always
            // starts with more than four samples left.
            if (positionInBlock >= samplesPerBlock - 4)
            {
                chunkView.setExternalData (const_cast<std::int16_t*> (samples + positionInBlock), samplesPerBlock - positionInBlock);
                positionInBlock = samplesPerBlock;
                writePlainSubBlock (chunkView, subBlocks);
                break;
            }

            const int n = std::min (chunkLength, samplesPerBlock - positionInBlock);
            const auto* piece = samples + positionInBlock;
            chunkView.setExternalData (const_cast<std::int16_t*> (piece), n);
            const int pieceDepth = getBitDepth (piece, n);
            positionInBlock += n;

            // A length that is not a multiple of 4 cannot be split into anchor groups and stays
            // plain; the estimate comes last, as it has to read the whole piece.
            if (! settings.diffCodingEnabled || (n % 4) != 0 || ! diffIsWorthEstimating (piece, n, pieceDepth))
            {
                if (! writePlainSubBlock (chunkView, subBlocks))
                    break;
            }
            else
            {
                writeDiffSubBlock (piece, n, subBlocks);
            }
        }
    }

    // The check value stands between the normalisation word and the sub-blocks in either form of
    // the block.
    if (writeCheckValue (stream))
        bytesWritten += 4;

    // Packed data may be exactly maxBlockBytes long; one byte more and the block is coded again as
    // raw.
    if (subBlocks.getDataSize() <= (size_t) maxBlockBytes)
    {
        if (writeBytes (stream, subBlocks.getData(), subBlocks.getDataSize()))
            bytesWritten += (std::uint32_t) subBlocks.getDataSize();
    }
    else
    {
        // This stream writes straight into packBuffer, so the header lands in its first 3 bytes
        // and the samples are packed right behind it. The buffer is free to reuse, as the packed
        // sub-blocks were already copied into subBlocks. The samples are the same converted ones,
        // so the normalisation word already written still holds.
        juce::MemoryOutputStream raw (packBuffer.get(), (size_t) maxBlockBytes + 16);
        writeSubBlockHeader (raw, rawBlockHeader, (std::uint16_t) samplesPerBlock);
        compressors.getCompressor (16).pack (packBuffer.get() + 3, samples, samplesPerBlock);

        if (writeBytes (stream, packBuffer.get(), (size_t) maxBlockBytes + 3))
            bytesWritten += (std::uint32_t) maxBlockBytes + 3;
    }
}

void BlockEncoder::writeFinalBlock (const Int16ChannelBuffer& converted, juce::OutputStream& stream)
{
    const int r = converted.getSize();

    bytesWritten += 4;

    if (! writeNormalisationWord (converted, stream))
        return;

    if (writeCheckValue (stream))
        bytesWritten += 4;

    subBlocks.reset();
    // The same chunk limits as in writeBlock(), but a final block uses plain sub-blocks only,
    // whatever the diff settings are.
    const int chunkLength = juce::jlimit (4, samplesPerBlock, (int) settings.chunkLength);
    positionInBlock = 0;

    while (positionInBlock < r)
    {
        const int n = std::min (chunkLength, r - positionInBlock);
        chunkView.setExternalData (const_cast<std::int16_t*> (converted.getData() + positionInBlock), n);
        positionInBlock += n;

        if (! writePlainSubBlock (chunkView, subBlocks))
            break;
    }

    // A plain header of width 0 without data stands for the missing zeros: 1000 samples are
    // followed by a count of 3096, which brings the block to 4096.
    writeSubBlockHeader (subBlocks, plainSubBlockFlag, (std::uint16_t) (samplesPerBlock - r));

    if (writeBytes (stream, subBlocks.getData(), subBlocks.getDataSize()))
        bytesWritten += (std::uint32_t) subBlocks.getDataSize();
}

} // namespace mavo
