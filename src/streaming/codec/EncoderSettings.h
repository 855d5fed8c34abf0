#pragma once

#include <cstdint>

namespace mavo
{

/** The numbers that steer block coding. The system codes with writerPreset() only, with the
    normalisation mode chosen by the caller.
*/
struct EncoderSettings
{
    /** Length of the pieces a block is cut into: a multiple of 4 from 4 to 4096. */
    std::int16_t chunkLength = 1024;

    /** 0: no normalisation; 2: normalisation per 1024-sample chunk. */
    std::uint8_t normalisationMode = 0;

    /** The smallest shift amount that is applied; smaller amounts become 0. */
    std::uint8_t normalisationThreshold = 4;

    /** A block whose bit depth is at most this value is coded with plain sub-blocks only. */
    std::int32_t diffBitDepthThreshold = 4;

    /** Pieces of deeper blocks may become diff sub-blocks. */
    bool diffCodingEnabled = true;

    static EncoderSettings writerPreset (std::uint8_t normalisationMode = 0) noexcept
    {
        EncoderSettings s;
        s.normalisationMode = normalisationMode;
        return s;
    }
};

} // namespace mavo
