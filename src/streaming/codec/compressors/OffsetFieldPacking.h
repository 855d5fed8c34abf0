#pragma once

#include <cstdint>

namespace mavo::BitCompressors
{

/** The offset-field layout shared by the 6, 10, 12 and 14-bit packers.

    Each value x is stored as c = x + Offset in Width bits. The c of a group of GroupSize values
    are concatenated, most significant bit first, and cut into 16-bit little-endian words (a
    group fills a whole number of words). Values after the last whole group are stored unchanged
    as little-endian int16.
*/
template <int Width, int GroupSize>
struct OffsetFieldPacking
{
    static constexpr int offset = (1 << (Width - 1)) - 1;
    static constexpr std::uint32_t mask = (1u << Width) - 1u;
    static constexpr int wordsPerGroup = Width * GroupSize / 16;
    static_assert (Width * GroupSize % 16 == 0, "a group must fill whole words");

    static void pack (std::uint8_t* dest, const std::int16_t* source, int count) noexcept
    {
        const int groups = count / GroupSize;

        for (int g = 0; g < groups; ++g)
        {
            const auto* in = source + g * GroupSize;
            auto* out = dest + g * wordsPerGroup * 2;
            std::uint32_t accumulator = 0;
            int bits = 0;
            int word = 0;

            for (int i = 0; i < GroupSize; ++i)
            {
                accumulator = (accumulator << Width) | ((std::uint32_t) (in[i] + offset) & mask);
                bits += Width;

                if (bits >= 16)
                {
                    bits -= 16;
                    const auto w = (std::uint16_t) (accumulator >> bits);
                    out[word * 2] = (std::uint8_t) (w & 0xFF);
                    out[word * 2 + 1] = (std::uint8_t) (w >> 8);
                    ++word;
                    accumulator &= (1u << bits) - 1u;
                }
            }
        }

        writeRemainder (dest + groups * wordsPerGroup * 2, source + groups * GroupSize, count - groups * GroupSize);
    }

    static void unpack (std::int16_t* dest, const std::uint8_t* source, int count) noexcept
    {
        const int groups = count / GroupSize;

        for (int g = 0; g < groups; ++g)
        {
            const auto* in = source + g * wordsPerGroup * 2;
            auto* out = dest + g * GroupSize;
            std::uint32_t accumulator = 0;
            int bits = 0;
            int value = 0;

            for (int w = 0; w < wordsPerGroup; ++w)
            {
                accumulator = (accumulator << 16) | (std::uint32_t) (in[w * 2] | (in[w * 2 + 1] << 8));
                bits += 16;

                while (bits >= Width)
                {
                    bits -= Width;
                    out[value++] = (std::int16_t) ((int) ((accumulator >> bits) & mask) - offset);
                }

                accumulator &= (1u << bits) - 1u;
            }
        }

        readRemainder (dest + groups * GroupSize, source + groups * wordsPerGroup * 2, count - groups * GroupSize);
    }

    static void writeRemainder (std::uint8_t* dest, const std::int16_t* source, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            const auto v = (std::uint16_t) source[i];
            dest[i * 2] = (std::uint8_t) (v & 0xFF);
            dest[i * 2 + 1] = (std::uint8_t) (v >> 8);
        }
    }

    static void readRemainder (std::int16_t* dest, const std::uint8_t* source, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
            dest[i] = (std::int16_t) (std::uint16_t) (source[i * 2] | (source[i * 2 + 1] << 8));
    }
};

} // namespace mavo::BitCompressors
