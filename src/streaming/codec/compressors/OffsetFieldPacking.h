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

            // Value i takes the Width bits that start Width * i bits below the group's top; it
            // lies within the 32-bit window of the word it starts in and the next one. The loop
            // has a fixed count, so every position and shift is a constant.
            std::uint16_t words[wordsPerGroup + 1] {};

            for (int i = 0; i < GroupSize; ++i)
            {
                const int position = Width * i;
                const int word = position / 16;
                const int shift = 32 - position % 16 - Width;
                const auto window = ((std::uint32_t) (in[i] + offset) & mask) << shift;
                words[word] = (std::uint16_t) (words[word] | (window >> 16));
                words[word + 1] = (std::uint16_t) (words[word + 1] | (window & 0xFFFFu));
            }

            for (int w = 0; w < wordsPerGroup; ++w)
            {
                out[w * 2] = (std::uint8_t) (words[w] & 0xFF);
                out[w * 2 + 1] = (std::uint8_t) (words[w] >> 8);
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

            // The reverse of pack(): each value from the 32-bit window of its first word.
            std::uint32_t words[wordsPerGroup + 1];

            for (int w = 0; w < wordsPerGroup; ++w)
                words[w] = (std::uint32_t) (in[w * 2] | (in[w * 2 + 1] << 8));

            words[wordsPerGroup] = 0;

            for (int i = 0; i < GroupSize; ++i)
            {
                const int position = Width * i;
                const int word = position / 16;
                const int shift = 32 - position % 16 - Width;
                const auto window = (words[word] << 16) | words[word + 1];
                out[i] = (std::int16_t) ((int) ((window >> shift) & mask) - offset);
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
