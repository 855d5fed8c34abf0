/*
 * Hands twelve-bit packing and unpacking to OffsetFieldPacking in groups of 4 values; unpackWith
 * also passes on the caller's vector level.
 */
#include "streaming/codec/compressors/TwelveBit.h"
#include "streaming/codec/compressors/OffsetFieldPacking.h"

namespace mavo::BitCompressors
{

bool TwelveBit::pack (std::uint8_t* dest, const std::int16_t* source, int count) const noexcept
{
    OffsetFieldPacking<12, 4>::pack (dest, source, count);

    return true;
}

bool TwelveBit::unpack (std::int16_t* dest, const std::uint8_t* source, int count) const noexcept
{
    OffsetFieldPacking<12, 4>::unpack (dest, source, count);

    return true;
}

bool TwelveBit::unpackWith (VectorLevel level, std::int16_t* dest, const std::uint8_t* source, int count) const noexcept
{
    OffsetFieldPacking<12, 4>::unpack (dest, source, count, level);

    return true;
}

int TwelveBit::getPackedSize (int count) const noexcept
{
    // A full group of 4 gives 24 / 4 = 6 bytes; 5 values give 30 / 4 = 7, plus 1, so 8.
    return 6 * count / 4 + (count % 4);
}

} // namespace mavo::BitCompressors
