#pragma once

#include "streaming/codec/VectorLevel.h"

#include <cstdint>
#include <cstring>

#if defined (__x86_64__) && (defined (__GNUC__) || defined (__clang__))
 #define MAVO_OFFSET_FIELD_VECTORS 1
 #include <immintrin.h>
#endif

namespace mavo::BitCompressors
{

#ifdef MAVO_OFFSET_FIELD_VECTORS
/** The vector form of unpacking offset fields of Width bits (at most 14), eight values from
    each Width bytes.

    Read as bytes, the packed words are a bit stream with each word's two bytes swapped. Value i
    of eight starts p = Width * i bits in, inside byte k = p / 8 at bit s = p % 8; a byte
    shuffle puts bytes k and k + 1 into a 16-bit lane (and byte k + 2 into a second one where
    s + Width passes 16), a multiply by 2^s and a shift by 16 - Width leave the field, and the
    third byte's bits come in through the high half of a multiply. Every position is a
    constant of the width.
*/
template <int Width>
struct OffsetFieldVectors
{
    static_assert (Width >= 2 && Width <= 14, "a field must fit three bytes from any bit");

    static constexpr int bitIn (int i) noexcept        { return (Width * i) % 8; }
    static constexpr int byteOf (int i) noexcept       { return (Width * i) / 8; }
    static constexpr bool usesThird (int i) noexcept   { return bitIn (i) + Width > 16; }

    static constexpr bool anyThird() noexcept
    {
        for (int i = 0; i < 8; ++i)
            if (usesThird (i))
                return true;

        return false;
    }

    /** Stream byte j of a group lies at byte j ^ 1 of the words. */
    static constexpr char pairLow (int i) noexcept     { return (char) ((byteOf (i) + 1) ^ 1); }
    static constexpr char pairHigh (int i) noexcept    { return (char) (byteOf (i) ^ 1); }
    static constexpr char third (int i) noexcept       { return (char) ((byteOf (i) + 2) ^ 1); }
    static constexpr short pairScale (int i) noexcept  { return (short) (1 << bitIn (i)); }
    static constexpr short thirdScale (int i) noexcept { return (short) (usesThird (i) ? 1 << (bitIn (i) + Width - 8) : 0); }

    static constexpr int offset = (1 << (Width - 1)) - 1;

    __attribute__ ((target ("ssse3")))
    static inline __m128i eight (__m128i bytes) noexcept
    {
        const auto pairs = _mm_shuffle_epi8 (bytes, _mm_setr_epi8 (pairLow (0), pairHigh (0), pairLow (1), pairHigh (1),
                                                                   pairLow (2), pairHigh (2), pairLow (3), pairHigh (3),
                                                                   pairLow (4), pairHigh (4), pairLow (5), pairHigh (5),
                                                                   pairLow (6), pairHigh (6), pairLow (7), pairHigh (7)));
        auto v = _mm_srli_epi16 (_mm_mullo_epi16 (pairs, _mm_setr_epi16 (pairScale (0), pairScale (1), pairScale (2), pairScale (3),
                                                                         pairScale (4), pairScale (5), pairScale (6), pairScale (7))),
                                 16 - Width);

        if constexpr (anyThird())
        {
            const auto z = (char) -128;
            const auto thirds = _mm_shuffle_epi8 (bytes, _mm_setr_epi8 (third (0), z, third (1), z, third (2), z, third (3), z,
                                                                        third (4), z, third (5), z, third (6), z, third (7), z));
            v = _mm_or_si128 (v, _mm_mulhi_epu16 (thirds, _mm_setr_epi16 (thirdScale (0), thirdScale (1), thirdScale (2), thirdScale (3),
                                                                          thirdScale (4), thirdScale (5), thirdScale (6), thirdScale (7))));
        }

        return _mm_sub_epi16 (v, _mm_set1_epi16 ((short) offset));
    }

    __attribute__ ((target ("avx2")))
    static inline __m256i sixteen (__m256i bytes) noexcept
    {
        const auto pairs = _mm256_shuffle_epi8 (bytes, _mm256_setr_epi8 (pairLow (0), pairHigh (0), pairLow (1), pairHigh (1),
                                                                         pairLow (2), pairHigh (2), pairLow (3), pairHigh (3),
                                                                         pairLow (4), pairHigh (4), pairLow (5), pairHigh (5),
                                                                         pairLow (6), pairHigh (6), pairLow (7), pairHigh (7),
                                                                         pairLow (0), pairHigh (0), pairLow (1), pairHigh (1),
                                                                         pairLow (2), pairHigh (2), pairLow (3), pairHigh (3),
                                                                         pairLow (4), pairHigh (4), pairLow (5), pairHigh (5),
                                                                         pairLow (6), pairHigh (6), pairLow (7), pairHigh (7)));
        const auto scales = _mm256_setr_epi16 (pairScale (0), pairScale (1), pairScale (2), pairScale (3),
                                               pairScale (4), pairScale (5), pairScale (6), pairScale (7),
                                               pairScale (0), pairScale (1), pairScale (2), pairScale (3),
                                               pairScale (4), pairScale (5), pairScale (6), pairScale (7));
        auto v = _mm256_srli_epi16 (_mm256_mullo_epi16 (pairs, scales), 16 - Width);

        if constexpr (anyThird())
        {
            const auto z = (char) -128;
            const auto thirds = _mm256_shuffle_epi8 (bytes, _mm256_setr_epi8 (third (0), z, third (1), z, third (2), z, third (3), z,
                                                                              third (4), z, third (5), z, third (6), z, third (7), z,
                                                                              third (0), z, third (1), z, third (2), z, third (3), z,
                                                                              third (4), z, third (5), z, third (6), z, third (7), z));
            const auto thirdScales = _mm256_setr_epi16 (thirdScale (0), thirdScale (1), thirdScale (2), thirdScale (3),
                                                        thirdScale (4), thirdScale (5), thirdScale (6), thirdScale (7),
                                                        thirdScale (0), thirdScale (1), thirdScale (2), thirdScale (3),
                                                        thirdScale (4), thirdScale (5), thirdScale (6), thirdScale (7));
            v = _mm256_or_si256 (v, _mm256_mulhi_epu16 (thirds, thirdScales));
        }

        return _mm256_sub_epi16 (v, _mm256_set1_epi16 ((short) offset));
    }

    /** Unpacks eights of values while a 16-byte load from their first byte stays inside
        numBytes; returns how many values it did (a multiple of 8, at most count).
    */
    __attribute__ ((target ("ssse3")))
    static int unpackSsse3 (std::int16_t* dest, const std::uint8_t* source, int count, int numBytes) noexcept
    {
        int done = 0;

        for (; done + 8 <= count && done / 8 * Width + 16 <= numBytes; done += 8)
        {
            const auto bytes = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (source + done / 8 * Width));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest + done), eight (bytes));
        }

        return done;
    }

    /** As unpackSsse3(), sixteen values at a time; the two halves load from Width bytes apart. */
    __attribute__ ((target ("avx2")))
    static int unpackAvx2 (std::int16_t* dest, const std::uint8_t* source, int count, int numBytes) noexcept
    {
        int done = 0;

        for (; done + 16 <= count && done / 8 * Width + Width + 16 <= numBytes; done += 16)
        {
            const auto* in = source + done / 8 * Width;
            const auto low = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (in));
            const auto high = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (in + Width));
            const auto bytes = _mm256_inserti128_si256 (_mm256_castsi128_si256 (low), high, 1);
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (dest + done), sixteen (bytes));
        }

        return done + unpackSsse3 (dest + done, source + done / 8 * Width, count - done, numBytes - done / 8 * Width);
    }
};
#endif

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

    /** Reads count values, with vector instructions up to the level given (capped by what the
        processor runs, and at avx2, the highest with a form here); the values are the same at
        every level.
    */
    static void unpack (std::int16_t* dest, const std::uint8_t* source, int count,
                        VectorLevel level = getBestVectorLevel()) noexcept
    {
        const int groups = count / GroupSize;
        int firstGroup = 0;
        (void) level;

       #ifdef MAVO_OFFSET_FIELD_VECTORS
        if constexpr (Width <= 14 && (8 * Width) % (GroupSize * Width) == 0)
        {
            // Eight values fill whole groups. The bytes present: whole groups and remainder.
            const int numBytes = groups * wordsPerGroup * 2 + 2 * (count - groups * GroupSize);
            int done = 0;
            level = capVectorLevel (capVectorLevel (level, getBestVectorLevel()), VectorLevel::avx2);

            if (level == VectorLevel::avx2)
                done = OffsetFieldVectors<Width>::unpackAvx2 (dest, source, groups * GroupSize, numBytes);
            else if (level == VectorLevel::ssse3)
                done = OffsetFieldVectors<Width>::unpackSsse3 (dest, source, groups * GroupSize, numBytes);

            firstGroup = done / GroupSize;
        }
       #endif

        for (int g = firstGroup; g < groups; ++g)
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
       #if defined (__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        if (count > 0)
            std::memcpy (dest, source, (size_t) count * 2);
       #else
        for (int i = 0; i < count; ++i)
            dest[i] = (std::int16_t) (std::uint16_t) (source[i * 2] | (source[i * 2 + 1] << 8));
       #endif
    }
};

} // namespace mavo::BitCompressors
