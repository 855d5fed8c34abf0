/*
 * Stores values from -1 to 1 as two-bit fields, four to a byte, with pack and unpack agreeing on a
 * magnitude bit below a sign bit.
 */
#include "streaming/codec/compressors/TwoBit.h"

#include <algorithm>

namespace mavo::BitCompressors
{

bool TwoBit::pack (std::uint8_t* dest, const std::int16_t* source, int count) const noexcept
{
    const int bytes = getPackedSize (count);

    for (int b = 0; b < bytes; ++b)
    {
        std::uint8_t byte = 0;
        const int n = std::min (4, count - b * 4);

        for (int j = 0; j < n; ++j)
        {
            const auto x = source[b * 4 + j];
            // -1 becomes 3 and 1 stays 1, so the values 1, 0, -1, 1 give the byte 1 + 48 + 64 =
            // 113.
            const int field = (x & 1) | (x < 0 ? 2 : 0);
            byte = (std::uint8_t) (byte | (field << (2 * j)));
        }

        dest[b] = byte;
    }

    return true;
}

bool TwoBit::unpack (std::int16_t* dest, const std::uint8_t* source, int count) const noexcept
{
    for (int i = 0; i < count; ++i)
    {
        // Value 6 lies in byte 1 at shift 4.
        const int field = (source[i >> 2] >> (2 * (i & 3))) & 3;
        const int magnitude = field & 1;
        dest[i] = (std::int16_t) ((field & 2) != 0 ? -magnitude : magnitude);
    }

    return true;
}

int TwoBit::getPackedSize (int count) const noexcept
{
    return count / 4 + ((count % 4) != 0 ? 1 : 0);
}

} // namespace mavo::BitCompressors
