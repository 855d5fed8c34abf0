// The bit packers: their byte layouts are part of the stream format, so the tests pin them
// byte by byte, and every packer must restore every value of its range.

#include "streaming/codec/BitCompressorSet.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <vector>

namespace mavo::test
{

namespace
{
    // Sizes the buffer with getPackedSize() and fills it with zeros, so a byte the packer leaves
    // untouched reads as 0 in the comparisons.
    std::vector<std::uint8_t> packWith (int width, const std::vector<std::int16_t>& values)
    {
        BitCompressorSet set;
        const auto& c = set.getCompressor (width);
        std::vector<std::uint8_t> bytes ((size_t) c.getPackedSize ((int) values.size()), 0);
        c.pack (bytes.data(), values.data(), (int) values.size());
        return bytes;
    }

    // Joins byte pairs low byte first, since the wider layouts are easier to read as 16-bit words.
    // An odd last byte is dropped.
    std::vector<std::uint16_t> wordsOf (const std::vector<std::uint8_t>& bytes)
    {
        std::vector<std::uint16_t> words;

        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            words.push_back ((std::uint16_t) (bytes[i] | (bytes[i + 1] << 8)));

        return words;
    }
} // namespace

TEST (BitDepthTest, MeasuresTheSmallestDepthThatHoldsEveryValue)
{
    // Above depth 1 the ranges are symmetric: depth d holds values up to 2^(d-1) - 1 either way.
    // So 3 fits depth 3 while -4 needs 4, and 127 fits 8 while 128 needs 9. Depth 1 holds just 0
    // and 1, which is why -1 takes 2.
    const struct { std::vector<std::int16_t> values; int depth; } cases[] = {
        { {}, 0 }, { { 0, 0 }, 0 }, { { 0, 1 }, 1 }, { { 0, -1 }, 2 }, { { 3 }, 3 }, { { -4 }, 4 },
        { { 16383 }, 15 }, { { 16384 }, 16 }, { { -32768 }, 16 }, { { 1, 1, 1 }, 1 }, { { 2 }, 3 },
        { { 127, -127 }, 8 }, { { 128 }, 9 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (getBitDepth (c.values.data(), (int) c.values.size()), c.depth) << "values starting " << (c.values.empty() ? 0 : c.values[0]);
}

TEST (BitCompressorsTest, PacksTheDocumentedBytes)
{
    // The first value sits in the lowest bit: ones at positions 1, 2 and 7 give 2 + 4 + 128 =
    // 0x86.
    EXPECT_EQ (packWith (1, { 0, 1, 1, 0, 0, 0, 0, 1 }), (std::vector<std::uint8_t> { 0x86 }));
    EXPECT_EQ (packWith (2, { -1, 1, 0, -1 }), (std::vector<std::uint8_t> { 0xC7 }));
    // Four-bit fields hold a sign bit and a magnitude, not two's complement: -3 is 8 + 3 = 0xB in
    // the low half, and 5 is the high half.
    EXPECT_EQ (packWith (4, { -3, 5 }), (std::vector<std::uint8_t> { 0x5B }));
    EXPECT_EQ (packWith (8, { -2 }), (std::vector<std::uint8_t> { 0xFE }));
    // Six-bit fields hold the value plus 31, filled from the top bit of little-endian words. Eight
    // zeros are therefore 011111 repeated over 48 bits, which makes the words 0x7DF7, 0xDF7D and
    // 0xF7DF.
    EXPECT_EQ (packWith (6, std::vector<std::int16_t> (8, 0)), (std::vector<std::uint8_t> { 0xF7, 0x7D, 0x7D, 0xDF, 0xDF, 0xF7 }));
    EXPECT_EQ (packWith (12, std::vector<std::int16_t> (4, 0)), (std::vector<std::uint8_t> { 0xF7, 0x7F, 0x7F, 0xFF, 0xFF, 0xF7 }));
    // With an offset of 2047 the four fields are 0x800, 0x7FE, 0xFFE and 0x000, and they run on
    // across the word borders.
    EXPECT_EQ (wordsOf (packWith (12, { 1, -1, 2047, -2047 })), (std::vector<std::uint16_t> { 0x8007, 0xFEFF, 0xE000 }));
    EXPECT_EQ (wordsOf (packWith (10, { 0, 1, 2, 3, 4, 5, 6, 7 })), (std::vector<std::uint16_t> { 0x7FE0, 0x0806, 0x0280, 0xE048, 0x1606 }));
}

TEST (BitCompressorsTest, PackedSizesFollowTheLayoutFormulas)
{
    const int widths[] = { 0, 1, 2, 4, 6, 8, 10, 12, 14, 16 };
    // Widths 1, 2 and 4 round up to whole bytes. Widths 6, 10 and 14 take the rounded-down byte
    // count plus 2 for each value beyond the last group of 8: 767 values of 6 bits give 575 + 7 *
    // 2 = 589. Width 12 adds 1 for each value beyond the last group of 4: 1150 + 3 = 1153.
    const struct { int count; std::vector<int> sizes; } cases[] = {
        { 1024, { 0, 128, 256, 512, 768, 1024, 1280, 1536, 1792, 2048 } },
        { 767, { 0, 96, 192, 384, 589, 767, 972, 1153, 1356, 1534 } },
        { 257, { 0, 33, 65, 129, 194, 257, 323, 386, 451, 514 } },
        { 10, { 0, 2, 3, 5, 11, 10, 16, 17, 21, 20 } },
    };

    BitCompressorSet set;

    for (const auto& c : cases)
        for (size_t i = 0; i < std::size (widths); ++i)
        {
            EXPECT_EQ (set.getCompressor (widths[i]).getBitWidth(), widths[i]);
            EXPECT_EQ (set.getCompressor (widths[i]).getPackedSize (c.count), c.sizes[i]) << "width " << widths[i] << ", " << c.count << " values";
        }
}

TEST (BitCompressorsTest, SixBitRemainderFollowsTheLastWholeGroup)
{
    const std::vector<std::int16_t> values { 0, 1, 2, 3, 4, 5, 6, 7, -31, 31 };
    const auto bytes = packWith (6, values);
    // One group of 8 takes 6 bytes and the two values left over are stored as plain 16-bit words.
    // The size formula, 7 + 4, reserves one byte more than these 10.
    ASSERT_EQ (bytes.size(), 11u);
    EXPECT_EQ ((std::int16_t) (bytes[6] | (bytes[7] << 8)), -31);
    EXPECT_EQ ((std::int16_t) (bytes[8] | (bytes[9] << 8)), 31);
    EXPECT_EQ (bytes[10], 0);
}

TEST (BitCompressorsTest, EveryDepthRestoresItsWholeRangeForEveryCountModuloTheGroup)
{
    BitCompressorSet set;
    juce::Random random (42);

    for (int depth = 1; depth <= 16; ++depth)
    {
        const auto& c = set.getCompressor (depth);
        // Depth 6, for example, runs from -31 to 31; -32 is left out because its range is
        // symmetric.
        const int low = depth == 1 ? 0 : (depth == 16 ? -32768 : -((1 << (depth - 1)) - 1));
        const int high = depth == 1 ? 1 : (depth == 16 ? 32767 : (1 << (depth - 1)) - 1);

        for (int count : { 1, 3, 7, 8, 9, 15, 16, 17, 257, 767, 1024, 4095, 4096 })
        {
            std::vector<std::int16_t> values ((size_t) count);

            for (auto& v : values)
                v = (std::int16_t) (low + random.nextInt (high - low + 1));

            // Both ends of the range are forced in, as random draws could miss them. With a count
            // of 1 the second assignment wins and only the high end is tried.
            values[0] = (std::int16_t) low;
            values[(size_t) count - 1] = (std::int16_t) high;

            // The extra last byte is a guard against writing too far. Filling the rest with 0xAB
            // as well shows that pack() doesn't rely on a cleared buffer.
            std::vector<std::uint8_t> bytes ((size_t) c.getPackedSize (count) + 1, 0xAB);
            c.pack (bytes.data(), values.data(), count);
            EXPECT_EQ (bytes.back(), 0xAB) << "depth " << depth << " wrote past its packed size for " << count;

            std::vector<std::int16_t> restored ((size_t) count, 99);
            c.unpack (restored.data(), bytes.data(), count);
            EXPECT_EQ (restored, values) << "depth " << depth << ", " << count << " values";
        }
    }
}

TEST (BitCompressorsTest, EveryVectorLevelUnpacksAnyBytesAsTheScalarCodeDoes)
{
    // Random bytes reach every field value at every position of a group; the input holds
    // exactly the bytes that count values occupy, so a vector load past them would read
    // foreign bytes (and an address sanitizer would stop it).
    BitCompressorSet set;
    juce::Random random (7);
    // avx512 lies above the packers' own forms: it unpacks with the highest they have.
    const VectorLevel levels[] = { VectorLevel::ssse3, VectorLevel::avx2, VectorLevel::avx512 };

    for (int width = 1; width <= 16; ++width)
    {
        const auto& c = set.getCompressor (width);

        for (int count : { 1, 7, 8, 15, 16, 17, 23, 24, 31, 32, 33, 47, 63, 64, 65, 255, 1023, 1024, 3071, 4095, 4096 })
        {
            // Random fields include codes that values in range never produce, such as 63 at width
            // 6, which stands for 32. The vector forms must agree with the scalar code on those
            // too.
            std::vector<std::uint8_t> bytes ((size_t) c.getPackedSize (count));

            for (auto& b : bytes)
                b = (std::uint8_t) random.nextInt (256);

            std::vector<std::int16_t> expected ((size_t) count, 99);
            c.unpackWith (VectorLevel::scalar, expected.data(), bytes.data(), count);

            for (auto level : levels)
            {
                std::vector<std::int16_t> unpacked ((size_t) count + 1, 99);
                c.unpackWith (level, unpacked.data(), bytes.data(), count);

                EXPECT_EQ (unpacked.back(), 99) << "width " << width << " wrote past " << count << " values";
                // The guard element has to go before the comparison, since expected holds exactly
                // count values.
                unpacked.pop_back();
                EXPECT_EQ (unpacked, expected) << "width " << width << ", " << count << " values, level " << (int) level;
            }
        }
    }
}

TEST (BitCompressorsTest, ZeroWidthLeavesTheDestinationAlone)
{
    // Width 0 has no packed bytes, so unpack() writes no zeros either; a caller that needs silence
    // must clear the destination itself.
    BitCompressorSet set;
    std::vector<std::int16_t> dest { 5, 6, 7 };
    const std::uint8_t none = 0;
    set.getCompressor (0).unpack (dest.data(), &none, 3);
    EXPECT_EQ (dest, (std::vector<std::int16_t> { 5, 6, 7 }));
}

} // namespace mavo::test
