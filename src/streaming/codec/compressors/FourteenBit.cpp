/*
 * Hands packing and unpacking to the shared offset-field code; only the size rule is its own.
 */
#include "streaming/codec/compressors/FourteenBit.h"
#include "streaming/codec/compressors/OffsetFieldPacking.h"

namespace mavo::BitCompressors
{

bool FourteenBit::pack (std::uint8_t* dest, const std::int16_t* source, int count) const noexcept
{
    OffsetFieldPacking<14, 8>::pack (dest, source, count);

    return true;
}

bool FourteenBit::unpack (std::int16_t* dest, const std::uint8_t* source, int count) const noexcept
{
    OffsetFieldPacking<14, 8>::unpack (dest, source, count);

    return true;
}

bool FourteenBit::unpackWith (VectorLevel level, std::int16_t* dest, const std::uint8_t* source, int count) const noexcept
{
    OffsetFieldPacking<14, 8>::unpack (dest, source, count, level);

    return true;
}

int FourteenBit::getPackedSize (int count) const noexcept
{
    // The division covers the whole count, not just full groups: 10 values reserve 17 + 4 = 21
    // bytes, of which pack() fills 14 + 4 = 18.
    return 14 * count / 8 + 2 * (count % 8);
}

} // namespace mavo::BitCompressors
