/*
 * Stores values in two bytes each, calling the remainder routines of OffsetFieldPacking rather
 * than its group pack and unpack.
 */
#include "streaming/codec/compressors/SixteenBit.h"
#include "streaming/codec/compressors/OffsetFieldPacking.h"

namespace mavo::BitCompressors
{

bool SixteenBit::pack (std::uint8_t* dest, const std::int16_t* source, int count) const noexcept
{
    OffsetFieldPacking<16, 1>::writeRemainder (dest, source, count);

    return true;
}

bool SixteenBit::unpack (std::int16_t* dest, const std::uint8_t* source, int count) const noexcept
{
    OffsetFieldPacking<16, 1>::readRemainder (dest, source, count);

    return true;
}

int SixteenBit::getPackedSize (int count) const noexcept
{
    // With no groups the size is linear: 3 values take 6 bytes.
    return 2 * count;
}

} // namespace mavo::BitCompressors
