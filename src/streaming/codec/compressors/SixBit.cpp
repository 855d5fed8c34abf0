/*
 * Hands six-bit packing and unpacking to OffsetFieldPacking in groups of 8 values; the methods add
 * a fixed success result and the size in bytes.
 */
#include "streaming/codec/compressors/SixBit.h"
#include "streaming/codec/compressors/OffsetFieldPacking.h"

namespace mavo::BitCompressors
{

bool SixBit::pack (std::uint8_t* dest, const std::int16_t* source, int count) const noexcept
{
    OffsetFieldPacking<6, 8>::pack (dest, source, count);

    return true;
}

bool SixBit::unpack (std::int16_t* dest, const std::uint8_t* source, int count) const noexcept
{
    OffsetFieldPacking<6, 8>::unpack (dest, source, count);

    return true;
}

bool SixBit::unpackWith (VectorLevel level, std::int16_t* dest, const std::uint8_t* source, int count) const noexcept
{
    OffsetFieldPacking<6, 8>::unpack (dest, source, count, level);

    return true;
}

int SixBit::getPackedSize (int count) const noexcept
{
    // The product is taken before the division: 10 values give 60 / 8 = 7, plus 2 * 2, so 11.
    return 6 * count / 8 + 2 * (count % 8);
}

} // namespace mavo::BitCompressors
