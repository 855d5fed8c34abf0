#pragma once

#include "streaming/codec/compressors/BitCompressorBase.h"

#include <array>
#include <cstdint>
#include <memory>

namespace mavo
{

/** Returns the bit depth of count signed 16-bit values, from 0 to 16:
    0 when count is 0 or below or every value is 0; 1 when every value is 0 or 1; otherwise the
    smallest d from 2 to 15 with |x| < 2^(d - 1) for every value, or 16.
*/
std::uint8_t getBitDepth (const std::int16_t* values, int count) noexcept;

/** The bit depth of values whose smallest is lowest and largest is highest (as getBitDepth). */
std::uint8_t getBitDepthOfRange (int lowest, int highest) noexcept;

/** The bit compressors indexed by bit depth (0 to 16).

    Depth d maps to the packer of the smallest width that holds it (3 and 4 to the 4-bit packer,
    5 and 6 to the 6-bit one, and so on). Every width a packer reports sits at the index of the
    same number, so a width read from a stream is also an index here; isValidWidth() tells
    whether a stream's width names a packer at all.
*/
class BitCompressorSet
{
public:
    static constexpr int maxBitDepth = 16;

    BitCompressorSet();
    ~BitCompressorSet();

    /** The packer for bit depth d, 0 to 16. */
    const BitCompressors::Base& getCompressor (int bitDepth) const noexcept;

    static bool isValidWidth (int width) noexcept      { return width >= 0 && width <= maxBitDepth; }

    BitCompressorSet (const BitCompressorSet&) = delete;
    BitCompressorSet& operator= (const BitCompressorSet&) = delete;

private:
    std::array<std::unique_ptr<BitCompressors::Base>, maxBitDepth + 1> compressors;
};

} // namespace mavo
