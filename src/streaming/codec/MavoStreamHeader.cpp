/*
 * Parses the start of a mavo stream into fields that the getters then interpret. A first byte
 * below firstBlockCodedVersion ends the parse at once as a legacy stream; otherwise the fixed
 * fields are checked before the block table is loaded. Failures go through one lambda, which drops
 * the table and keeps the reason, and a repeated read first clears the earlier table and flags.
 */
#include "streaming/codec/MavoStreamHeader.h"

#include "streaming/codec/StreamFormat.h"

namespace mavo
{

using namespace StreamFormat;

bool MavoStreamHeader::read (juce::InputStream& input)
{
    blockOffsets.free();
    blockCount = 0;
    reservedByte = sampleDataByte = 0;
    valid = legacy = false;
    headerSize = 0;
    error = {};

    const auto fail = [this] (const juce::String& message)
    {
        valid = false;
        blockCount = 0;
        blockOffsets.free();
        error = message;
        return false;
    };

    std::uint8_t firstByte = 0;

    if (input.read (&firstByte, 1) != 1)
        return fail ("the stream is empty");

    version = firstByte;

    if (version < firstBlockCodedVersion)
    {
        legacy = true;
        valid = true;
        headerSize = 1;
        return true;
    }

    std::uint8_t fixed[fixedHeaderSize - 1] {};

    if (input.read (fixed, (int) sizeof (fixed)) != (int) sizeof (fixed))
        return fail ("the header is cut off");

    const auto checkValue = juce::ByteOrder::littleEndianInt (fixed);

    if (! isValidCheckValue (checkValue))
        return fail ("the header's check value is wrong");

    reservedByte = fixed[4];
    sampleDataByte = fixed[5];
    const auto count = juce::ByteOrder::littleEndianInt (fixed + 6);

    // Bits 2 to 5 hold the channel count: 0x49 gives 2 channels, rate code 1 (bits 6 and 7) and,
    // with bit 1 clear, 16 bits.
    const int channels = (sampleDataByte >> 2) & 0x0F;

    if (channels < 1 || channels > 2)
        return fail ("the header declares " + juce::String (channels) + " channels");

    // Bounding the count first keeps the allocation small and lets tableBytes fit the int casts
    // below.
    if (count > maxBlockCount)
        return fail ("the block table is too long (" + juce::String (count) + " entries)");

    const auto tableBytes = (juce::int64) count * 4;
    const auto totalLength = input.getTotalLength();
    const auto tableStart = input.getPosition();

    // A negative total means the length is unknown; a short table is then caught by the read
    // itself.
    if (totalLength >= 0 && tableStart + tableBytes > totalLength)
        return fail ("the block table is longer than the stream");

    if (count > 0)
    {
        blockOffsets.malloc ((size_t) count);

        if (input.read (blockOffsets.get(), (int) tableBytes) != (int) tableBytes)
            return fail ("the block table is cut off");

        for (std::uint32_t i = 0; i < count; ++i)
            blockOffsets[i] = juce::ByteOrder::swapIfBigEndian (blockOffsets[i]);
    }

    blockCount = count;
    // Block offsets count from here, the stream position just after the table.
    headerSize = (std::int32_t) (tableStart + tableBytes);

    if (totalLength >= 0)
    {
        const auto dataLength = totalLength - headerSize;

        // With 100 data bytes, offset 99 passes and 100 fails, as no byte would be left for the
        // block.
        for (std::uint32_t i = 0; i < count; ++i)
            if ((juce::int64) blockOffsets[i] >= dataLength)
                return fail ("block " + juce::String (i) + " lies outside the data");
    }

    valid = true;
    return true;
}

int MavoStreamHeader::getNumChannels() const noexcept
{
    if (legacy)
        return version == 0 ? 2 : 1;

    return valid ? (sampleDataByte >> 2) & 0x0F : 0;
}

double MavoStreamHeader::getSampleRate() const noexcept
{
    return legacy ? 44100.0 : getSampleRateForCode (sampleDataByte >> 6);
}

int MavoStreamHeader::getBitsPerSample() const noexcept
{
    return (! legacy && (sampleDataByte & 2) != 0) ? 24 : 16;
}

juce::int64 MavoStreamHeader::getBlockOffset (juce::int64 k) const noexcept
{
    // Legacy and failed headers have a blockCount of 0, so every k gives -1 and the table is not
    // touched.
    return (k >= 0 && k < (juce::int64) blockCount) ? (juce::int64) blockOffsets[k] : -1;
}

} // namespace mavo
