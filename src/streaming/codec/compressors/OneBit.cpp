/*
 * Stores values as single bits, eight to a byte; pack and unpack share one bit order, and
 * getPackedSize sets how many bytes pack writes.
 */
#include "streaming/codec/compressors/OneBit.h"

#include <algorithm>

namespace mavo::BitCompressors
{

bool OneBit::pack (std::uint8_t* dest, const std::int16_t* source, int count) const noexcept
{
    const int bytes = getPackedSize (count);

    for (int b = 0; b < bytes; ++b)
    {
        std::uint8_t byte = 0;
        // The last byte may be partly filled: for 11 values, byte 1 takes 3 and its upper bits
        // stay 0.
        const int n = std::min (8, count - b * 8);

        for (int j = 0; j < n; ++j)
            byte = (std::uint8_t) (byte | ((source[b * 8 + j] & 1) << j));

        dest[b] = byte;
    }

    return true;
}

bool OneBit::unpack (std::int16_t* dest, const std::uint8_t* source, int count) const noexcept
{
    for (int i = 0; i < count; ++i)
        dest[i] = (std::int16_t) ((source[i >> 3] >> (i & 7)) & 1);

    return true;
}

int OneBit::getPackedSize (int count) const noexcept
{
    return count / 8 + ((count % 8) != 0 ? 1 : 0);
}

} // namespace mavo::BitCompressors
