#include "streaming/codec/MavoStreamVerifier.h"

#include "streaming/codec/BitCompressorSet.h"
#include "streaming/codec/MavoBlockDecoder.h"
#include "streaming/codec/MavoSampleBuffer.h"
#include "streaming/codec/MavoStreamHeader.h"
#include "streaming/codec/StreamFormat.h"

#include <algorithm>
#include <cstring>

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

    /** Checks the parts of each block as the decoder reads them. The first damage is kept,
        with the channel it was found in.
    */
    class BlockInspector : public MavoBlockDecoder::Inspector
    {
    public:
        void blockStarted (int newChannel, const std::uint8_t* normalisationWord, const std::uint8_t* checkValue) override
        {
            finishBlock();
            channel = newChannel;
            inBlock = true;
            subBlockBytes = 0;
            numSubBlocks = 0;
            raw = false;
            endsWithSilence = false;

            if (normalisationWord != nullptr)
                for (int q = 0; q < segmentsPerBlock; ++q)
                    if (normalisationWord[q] > 8)
                        note ("the normalisation amount of samples " + juce::String (q * samplesPerSegment) + " to "
                              + juce::String ((q + 1) * samplesPerSegment - 1) + " is " + juce::String (normalisationWord[q])
                              + " (the format's amounts go from 0 to 8)");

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

            if (samples != nullptr && std::find (samples, samples + count, (std::int16_t) -32768) != samples + count)
                note ("a sample is -32768, which the writer never stores");
        }

        /** Ends the checks of the block read last. A block's sub-blocks take at most 8192
            bytes, else the writer writes the raw form; the block that ends a write (padded with
            a sub-block of silence) is written whole whatever it takes.
        */
        void finishBlock()
        {
            if (inBlock && subBlockBytes > maxBlockBytes && ! (raw && numSubBlocks == 1) && ! endsWithSilence)
                note ("its sub-blocks take " + juce::String (subBlockBytes) + " bytes (at most " + juce::String (maxBlockBytes) + ")");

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

        BitCompressorSet compressors;
        juce::MemoryBlock repacked;
        juce::String pendingWidthNote;
        int channel = 0, subBlockBytes = 0, numSubBlocks = 0, pendingBytes = 0;
        bool inBlock = false, raw = false, endsWithSilence = false;
    };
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
           "the block table and each block's length; each block's normalisation amounts and check value; "
           "each sub-block's kind, width, length and packing as the writer writes them; no sample of -32768";
}

juce::String MavoStreamVerifier::describeLimit()
{
    return "the format has no checksum of the samples, so a changed sample value that keeps these rules cannot be seen";
}

} // namespace mavo
