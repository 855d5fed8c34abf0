/*
 * Keeps each value's low byte and restores the sign on reading: -3 is stored as 0xFD and returns
 * as -3, whereas 200 would come back as -56.
 */
#include "streaming/codec/compressors/EightBit.h"

namespace mavo::BitCompressors
{

bool EightBit::pack (std::uint8_t* dest, const std::int16_t* source, int count) const noexcept
{
    for (int i = 0; i < count; ++i)
        dest[i] = (std::uint8_t) (source[i] & 0xFF);

    return true;
}

bool EightBit::unpack (std::int16_t* dest, const std::uint8_t* source, int count) const noexcept
{
    for (int i = 0; i < count; ++i)
        dest[i] = (std::int16_t) (std::int8_t) source[i];

    return true;
}

int EightBit::getPackedSize (int count) const noexcept
{
    return count;
}

} // namespace mavo::BitCompressors
