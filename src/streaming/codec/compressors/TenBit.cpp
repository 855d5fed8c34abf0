/*
 * Hands ten-bit packing and unpacking to OffsetFieldPacking in groups of 8 values and reports
 * success whatever the input.
 */
#include "streaming/codec/compressors/TenBit.h"
#include "streaming/codec/compressors/OffsetFieldPacking.h"

namespace mavo::BitCompressors
{

bool TenBit::pack (std::uint8_t* dest, const std::int16_t* source, int count) const noexcept
{
    OffsetFieldPacking<10, 8>::pack (dest, source, count);

    return true;
}

bool TenBit::unpack (std::int16_t* dest, const std::uint8_t* source, int count) const noexcept
{
    OffsetFieldPacking<10, 8>::unpack (dest, source, count);

    return true;
}

bool TenBit::unpackWith (VectorLevel level, std::int16_t* dest, const std::uint8_t* source, int count) const noexcept
{
    OffsetFieldPacking<10, 8>::unpack (dest, source, count, level);

    return true;
}

int TenBit::getPackedSize (int count) const noexcept
{
    // A full group of 8 gives 40 / 4 = 10 bytes; 9 values give 45 / 4 = 11, plus 2, so 13.
    return 5 * count / 4 + 2 * (count % 8);
}

} // namespace mavo::BitCompressors
