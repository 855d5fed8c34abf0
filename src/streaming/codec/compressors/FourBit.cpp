/*
 * Stores values as sign and magnitude, two to a byte, and rebuilds them from the same nibbles.
 */
#include "streaming/codec/compressors/FourBit.h"

namespace mavo::BitCompressors
{

bool FourBit::pack (std::uint8_t* dest, const std::int16_t* source, int count) const noexcept
{
    const int pairs = count / 2;

    const auto nibble = [] (std::int16_t x) noexcept
    {
        // -5 becomes 5 | 8 = 13; only three magnitude bits survive, so 9 would be stored as 1.
        return x < 0 ? (((-x) & 7) | 8) : (x & 7);
    };

    for (int p = 0; p < pairs; ++p)
        dest[p] = (std::uint8_t) (nibble (source[2 * p]) | (nibble (source[2 * p + 1]) << 4));

    // An odd last value has a byte to itself, its high nibble 0.
    if ((count & 1) != 0)
        dest[pairs] = (std::uint8_t) nibble (source[count - 1]);

    return true;
}

bool FourBit::unpack (std::int16_t* dest, const std::uint8_t* source, int count) const noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const int nibble = (source[i >> 1] >> (4 * (i & 1))) & 0xF;
        const int magnitude = nibble & 7;
        dest[i] = (std::int16_t) ((nibble & 8) != 0 ? -magnitude : magnitude);
    }

    return true;
}

int FourBit::getPackedSize (int count) const noexcept
{
    return count / 2 + (count & 1);
}

} // namespace mavo::BitCompressors
