#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace mavo
{

/** The parsed header of a mavo stream.

    read() takes the stream from its current position. Block-coded headers are checked before
    anything is allocated: the check value must pass, the channel count must be 1 or 2, the
    block count must fit the format's limit (1,048,576) and the rest of the stream, and, when
    the stream's length is known, every table entry must point inside the data section. A
    header that fails is not valid and says why (getError()).
*/
struct MavoStreamHeader
{
    /** Reads and checks a header; returns valid. */
    bool read (juce::InputStream& input);

    /** The number of channels the header declares (legacy files: 2 for version 0, else 1). */
    int getNumChannels() const noexcept;

    double getSampleRate() const noexcept;
    int getBitsPerSample() const noexcept;

    /** The byte position of block k counted from the end of the table; -1 beyond the table. */
    juce::int64 getBlockOffset (juce::int64 k) const noexcept;

    std::uint8_t version = 0;
    bool valid = false;
    bool legacy = false;
    std::uint8_t reservedByte = 0;
    std::uint8_t sampleDataByte = 0;
    std::uint32_t blockCount = 0;
    juce::HeapBlock<std::uint32_t> blockOffsets;
    std::int32_t headerSize = 0;

    /** Why the header is not valid (empty when it is). */
    juce::String error;
};

} // namespace mavo
