#include "streaming/codec/MavoStreamVerifier.h"

#include "streaming/codec/BitCompressorSet.h"
#include "streaming/codec/MavoBlockDecoder.h"
#include "streaming/codec/MavoSampleBuffer.h"
#include "streaming/codec/MavoStreamHeader.h"
#include "streaming/codec/StreamFormat.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace mavo
{

using namespace StreamFormat;

namespace
{
    juce::String hex (int value)
    {
        return "0x" + juce::String::toHexString (value).paddedLeft ('0', 2).toUpperCase();
    }

    /** The widths the writer writes: those of its packers. */
    bool isWrittenWidth (int width) noexcept
    {
        return width == 0 || width == 1 || (width >= 2 && width <= 16 && width % 2 == 0);
    }

    /** The range of the largest stored value (magnitude) of a stretch of 1024 samples to which
        the writer gives a normalisation amount from 4 to 8. It stores a stretch whose converted
        values need d bits (9 to 12) multiplied by 2^(16 - d), and one of 8 bits or fewer
        multiplied by 256, so the stored peak lies near full scale. The bounds follow from the
        conversion: a converted peak of d bits comes from 2^(d - 2) - 0.5 up to below
        2^(d - 1) - 0.5 before rounding, and the shifted value is that times 2^amount,
        truncated (the single-precision product of an exact power of two never crosses the
        integers that bound it).
    */
    struct PeakRange
    {
        int lowest, highest;
    };

    PeakRange getStoredPeakRange (int amount) noexcept
    {
        if (amount == 8)
            return { 128, 32640 };

        return { (1 << 14) - (1 << (amount - 1)), (1 << 15) - (1 << (amount - 1)) };
    }

    /** A stretch whose largest value lies below this needs 12 bits or fewer: with
        normalisation the writer gives it an amount.
    */
    constexpr int leastUnnormalisedPeak = 1 << 11;

    /** A stretch of 1024 samples of a block's channel, and a number that the message about it
        names (its amount, or its largest value).
    */
    struct Stretch
    {
        juce::int64 block = -1;
        int channel = 0, segment = 0, value = 0;

        bool isKnown() const noexcept       { return block >= 0; }

        juce::String describeSamples() const
        {
            return "samples " + juce::String (segment * samplesPerSegment) + " to " + juce::String ((segment + 1) * samplesPerSegment - 1);
        }

        juce::String describe() const
        {
            return describeSamples() + " of block " + juce::String (block) + ", channel " + juce::String (channel);
        }
    };

    /** Checks the parts of each block as the decoder reads them. The first damage is kept,
        with the channel it was found in.
    */
    class BlockInspector : public MavoBlockDecoder::Inspector
    {
    public:
        /** The block whose channels are decoded next. */
        void startBlock (juce::int64 k) noexcept
        {
            block = k;
        }

        void blockStarted (int newChannel, const std::uint8_t* normalisationWord, const std::uint8_t* checkValue) override
        {
            finishBlock();
            channel = newChannel;
            inBlock = true;
            subBlockBytes = 0;
            numSubBlocks = 0;
            raw = false;
            endsWithSilence = false;
            positionInBlock = 0;
            hasAmounts = normalisationWord != nullptr;
            std::fill (std::begin (peaks), std::end (peaks), 0);
            std::fill (std::begin (amounts), std::end (amounts), (std::uint8_t) 0);

            if (normalisationWord != nullptr)
            {
                std::copy (normalisationWord, normalisationWord + segmentsPerBlock, amounts);

                for (int q = 0; q < segmentsPerBlock; ++q)
                    if (normalisationWord[q] > 8)
                        note ("the normalisation amount of samples " + juce::String (q * samplesPerSegment) + " to "
                              + juce::String ((q + 1) * samplesPerSegment - 1) + " is " + juce::String (normalisationWord[q])
                              + " (the format's amounts go from 0 to 8)");
            }

            if (! isValidCheckValue (juce::ByteOrder::littleEndianInt (checkValue)))
                note ("the block check value is wrong");
        }

        void valuesUnpacked (int width, const std::uint8_t* packed, int packedSize, const std::int16_t* values, int count) override
        {
            pendingBytes += packedSize;

            if (! isWrittenWidth (width))
            {
                note ("a sub-block has the width " + juce::String (width) + ", which the writer never writes");
                return;
            }

            if (values == nullptr || count <= 0)
                return;

            // The writer packs values with the smallest width that holds them, into bytes it
            // cleared first: any other width, or a set unused bit, is damage.
            const auto& needed = compressors.getCompressor (getBitDepth (values, count));

            if (needed.getBitWidth() != width && pendingWidthNote.isEmpty())
                pendingWidthNote = "values that need " + juce::String (needed.getBitWidth()) + " bits are stored with "
                                 + juce::String (width);

            repacked.ensureSize ((size_t) packedSize);
            repacked.fillWith (0);
            compressors.getCompressor (width).pack (static_cast<std::uint8_t*> (repacked.getData()), values, count);

            if (packed == nullptr || std::memcmp (repacked.getData(), packed, (size_t) packedSize) != 0)
                note ("packed values carry bits that their width leaves unused");
        }

        void subBlockDecoded (int header, int parameter, const std::int16_t* samples, int count) override
        {
            const bool first = numSubBlocks == 0;
            ++numSubBlocks;
            subBlockBytes += 3 + pendingBytes;
            pendingBytes = 0;

            if (header < firstDiffHeader)
            {
                if ((header & plainSubBlockFlag) == 0)
                    note ("a sub-block has the header " + hex (header) + ", a kind the writer never writes");
                else if (parameter == 0)
                    note ("a plain sub-block holds no samples");

                raw = first && header == rawBlockHeader && parameter == samplesPerBlock;
            }
            else if ((header & 0xE0) != diffSubBlockFlag || (parameter & 0xE0E0) != 0)
            {
                note ("a diff sub-block has the header " + hex (header) + " and the parameter " + hex (parameter)
                      + " (the writer writes 0xC0 + the anchor width, then the length's log2 and the error width)");
            }

            endsWithSilence = header == plainSubBlockFlag;

            // The raw block stores 16-bit values whatever they need.
            if (pendingWidthNote.isNotEmpty() && ! raw)
                note ("a sub-block's " + pendingWidthNote);

            pendingWidthNote = {};

            // The largest stored value of each stretch, for its normalisation amount.
            for (int i = 0; samples != nullptr && i < count && positionInBlock + i < samplesPerBlock; ++i)
            {
                auto& peak = peaks[(positionInBlock + i) / samplesPerSegment];
                peak = std::max (peak, std::abs ((int) samples[i]));
            }

            positionInBlock += count;
        }

        /** Ends the checks of the block read last. A block's sub-blocks take at most 8192
            bytes, else the writer writes the raw form; the block that ends a write (padded with
            a sub-block of silence) is written whole whatever it takes.
        */
        void finishBlock()
        {
            if (inBlock && subBlockBytes > maxBlockBytes && ! (raw && numSubBlocks == 1) && ! endsWithSilence)
                note ("its sub-blocks take " + juce::String (subBlockBytes) + " bytes (at most " + juce::String (maxBlockBytes) + ")");

            if (inBlock && hasAmounts)
                checkAmounts();

            inBlock = false;
        }

        juce::String damage;
        int damagedChannel = 0;

    private:
        void note (const juce::String& what)
        {
            if (damage.isEmpty())
            {
                damage = what;
                damagedChannel = channel;
            }
        }

        /** Each stretch's normalisation amount is one the writer gives a stretch of its stored
            values: none to silence, 4 to 8 by the range of its largest value (1 to 3 lie below
            the writer's threshold). And a stream normalises every stretch of 12 bits or fewer,
            or none.
        */
        void checkAmounts()
        {
            for (int q = 0; q < segmentsPerBlock; ++q)
            {
                const int amount = amounts[q], peak = peaks[q];
                const auto samples = Stretch { block, channel, q, 0 }.describeSamples();

                if (amount > 8)
                    continue;

                if (amount >= 1 && amount <= 3)
                {
                    note ("the normalisation amount of " + samples + " is " + juce::String (amount) + " (the writer writes 0, or 4 to 8)");
                }
                else if (amount != 0 && peak == 0)
                {
                    note (samples + " are silent but carry the normalisation amount " + juce::String (amount)
                          + " (the writer gives silence none)");
                }
                else if (amount != 0)
                {
                    const auto range = getStoredPeakRange (amount);

                    if (peak < range.lowest || peak > range.highest)
                        note (samples + " carry the normalisation amount " + juce::String (amount) + ", but their largest stored value is "
                              + juce::String (peak) + " (the writer stores a stretch at that amount with a largest value from "
                              + juce::String (range.lowest) + " to " + juce::String (range.highest) + ")");

                    if (! normalisedStretch.isKnown())
                        normalisedStretch = { block, channel, q, amount };
                }
                else if (peak > 0 && peak < leastUnnormalisedPeak && ! quietStretchWithoutAmount.isKnown())
                {
                    quietStretchWithoutAmount = { block, channel, q, peak };
                }
            }

            // One of the two is damaged; the block read last holds the later of them.
            if (normalisedStretch.isKnown() && quietStretchWithoutAmount.isKnown())
                note (quietStretchWithoutAmount.describe() + " have a largest value of " + juce::String (quietStretchWithoutAmount.value)
                      + " and no normalisation amount, while " + normalisedStretch.describe() + " carry the amount "
                      + juce::String (normalisedStretch.value) + " (with normalisation the writer gives every stretch whose "
                      "largest value is below " + juce::String (leastUnnormalisedPeak) + " an amount)");
        }

        BitCompressorSet compressors;
        juce::MemoryBlock repacked;
        juce::String pendingWidthNote;
        int channel = 0, subBlockBytes = 0, numSubBlocks = 0, pendingBytes = 0, positionInBlock = 0;
        bool inBlock = false, raw = false, endsWithSilence = false, hasAmounts = false;
        juce::int64 block = 0;
        std::uint8_t amounts[segmentsPerBlock] {};
        int peaks[segmentsPerBlock] {};

        /** The first stretch with an amount, and the first of 12 bits or fewer without one. */
        Stretch normalisedStretch, quietStretchWithoutAmount;
    };
} // namespace

namespace
{
    /** True when the bytes after the version byte form the fixed part of a block-coded header
        that keeps the format's rules: a valid check value, the reserved byte 0, the sample-data
        byte's fixed bits, one or two channels, and a block table that fits the stream and
        starts at 0.
    */
    bool hasBlockCodedHeaderAfterVersion (juce::InputStream& stream, juce::int64 total)
    {
        std::uint8_t bytes[fixedHeaderSize + 4] {};

        if (total < fixedHeaderSize || ! stream.setPosition (0))
            return false;

        const auto numRead = stream.read (bytes, (int) juce::jmin ((juce::int64) sizeof (bytes), total));
        const auto dataByte = bytes[6];
        const auto numChannels = (dataByte >> 2) & 0x0F;
        const auto numBlocks = (juce::int64) juce::ByteOrder::littleEndianInt (bytes + 7);

        return numRead >= fixedHeaderSize
            && isValidCheckValue (juce::ByteOrder::littleEndianInt (bytes + 1))
            && bytes[5] == 0 && (dataByte & 1) != 0 && (dataByte & 2) == 0 && (numChannels == 1 || numChannels == 2)
            && fixedHeaderSize + 4 * numBlocks <= total
            && (numBlocks == 0 || (numRead == (int) sizeof (bytes) && juce::ByteOrder::littleEndianInt (bytes + fixedHeaderSize) == 0));
    }
} // namespace

MavoStreamVerifier::Report MavoStreamVerifier::verify (juce::InputStream& stream)
{
    Report report;

    const auto fail = [&report] (const juce::String& what, juce::int64 block = -1)
    {
        report.damage = (block >= 0 ? "block " + juce::String (block) + ": " : juce::String()) + what;
        report.damagedBlock = block;
        return report;
    };

    const auto total = stream.getTotalLength();

    if (total < 0 || ! stream.setPosition (0))
        return fail ("the stream's length is not known");

    MavoStreamHeader header;

    if (! header.read (stream))
        return fail (header.error);

    report.version = header.version;
    report.numChannels = header.getNumChannels();

    if (header.legacy)
    {
        // The legacy layout is the version byte and 16-bit frames: only its length can be wrong.
        const auto frameBytes = (juce::int64) report.numChannels * 2;

        if ((total - 1) % frameBytes != 0)
            return fail ("the legacy data of " + juce::String (total - 1) + " bytes is not a whole number of "
                         + juce::String (frameBytes) + "-byte frames");

        // A block-coded stream whose version byte lost a bit reads as a legacy file of any
        // length; its next bytes still hold a header that keeps every rule, which 16-bit
        // frames of sound do not.
        if (hasBlockCodedHeaderAfterVersion (stream, total))
            return fail ("the version byte is " + juce::String (header.version) + " (a legacy file), but the bytes after it are "
                         "the header of a block-coded stream (version 2 or 3)");

        return report;
    }

    if (header.version > writtenVersion)
        return fail ("the header's version " + juce::String (header.version) + " is not one the format knows (2 or 3)");

    if (header.reservedByte != 0)
        return fail ("the header's reserved byte is " + hex (header.reservedByte) + " (the format writes 0)");

    if ((header.sampleDataByte & 1) == 0)
        return fail ("bit 0 of the header's sample-data byte is clear (the format always sets it)");

    if ((header.sampleDataByte & 2) != 0)
        return fail ("the header declares 24-bit samples (a mavo stream holds 16)");

    report.numBlocks = header.blockCount;

    for (juce::int64 k = 0; k < report.numBlocks; ++k)
    {
        const auto offset = header.getBlockOffset (k);

        if (k == 0 && offset != 0)
            return fail ("the block table's first entry is " + juce::String (offset) + " (the first block starts at 0)", 0);

        if (k > 0 && offset <= header.getBlockOffset (k - 1))
            return fail ("the block table puts it at byte " + juce::String (offset) + ", not after block " + juce::String (k - 1)
                         + " at byte " + juce::String (header.getBlockOffset (k - 1)), k);
    }

    // A stream of no blocks ends with its table: the loop below, which finds where each block
    // ends, has nothing to look at then.
    if (report.numBlocks == 0 && total != header.headerSize)
        return fail ("the block table lists no block, but " + juce::String (total - header.headerSize)
                     + " bytes of data follow it (the stream ends at byte " + juce::String (total) + ")");

    const bool stereo = report.numChannels == 2;
    MavoBlockDecoder decoder;
    decoder.version = header.version;
    decoder.setNumBlocks (report.numBlocks);

    BlockInspector inspector;
    decoder.setInspector (&inspector);
    MavoSampleBuffer buffer (false, report.numChannels, samplesPerBlock);

    for (juce::int64 k = 0; k < report.numBlocks; ++k)
    {
        const auto start = (juce::int64) header.headerSize + header.getBlockOffset (k);

        if (! stream.setPosition (start))
            return fail ("the stream can't be read at byte " + juce::String (start), k);

        decoder.streamPosition = k * samplesPerBlock;
        inspector.startBlock (k);
        const bool decoded = decoder.decode (buffer, stereo, stream, k * samplesPerBlock, samplesPerBlock);
        inspector.finishBlock();

        // What the inspector saw lies before the point at which a decode stops.
        if (inspector.damage.isNotEmpty())
            return fail ((stereo ? "channel " + juce::String (inspector.damagedChannel) + ": " : juce::String()) + inspector.damage, k);

        if (! decoded)
            return fail (MavoBlockDecoder::getErrorText (decoder.getError()), k);

        // Each block ends where the table says the next one begins; the last one ends the stream.
        const auto end = k + 1 < report.numBlocks ? (juce::int64) header.headerSize + header.getBlockOffset (k + 1) : total;

        if (stream.getPosition() != end)
            return fail ("its data ends at byte " + juce::String (stream.getPosition()) + ", but "
                         + (k + 1 < report.numBlocks ? "the next block starts at byte " : "the stream ends at byte ")
                         + juce::String (end), k);
    }

    return report;
}

juce::String MavoStreamVerifier::describeChecks()
{
    return "every block decoded; the header (version, check value, reserved byte, sample-data bits, channels); "
           "the block table and each block's length; each block's check value and normalisation amounts, against the "
           "largest stored value of their stretches; each sub-block's kind, width, length and packing as the writer writes "
           "them";
}

juce::String MavoStreamVerifier::describeLimit()
{
    return "the format has no checksum of the samples, so a changed sample value that keeps these rules cannot be seen, "
           "nor a changed rate code or a normalisation amount changed to another that the writer gives a stretch of the "
           "same stored values";
}

} // namespace mavo
