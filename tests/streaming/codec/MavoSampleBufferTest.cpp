// The float or 16-bit sample buffer: range maintenance, conversion with normalisation, copies
// between buffers and the sizing of normalisation tables.

#include "streaming/codec/MavoSampleBuffer.h"

#include <gtest/gtest.h>

namespace mavo::test
{

namespace
{
    // Takes the bounds first and the right shift last with a default of 0, so a mono test can name
    // just the one shift it needs.
    NormalisationRange range (int start, int end, std::uint8_t l, std::uint8_t r = 0)
    {
        NormalisationRange x;
        x.leftShift = l;
        x.rightShift = r;
        x.start = start;
        x.end = end;
        return x;
    }

    // Drops the shifts and keeps the buffer's own order. The tests compare whole vectors, so a
    // change in the order in which ranges are stored fails them even when the same spans are
    // covered.
    std::vector<std::pair<int, int>> spans (const MavoSampleBuffer& b)
    {
        std::vector<std::pair<int, int>> result;

        for (const auto& r : b.getRanges())
            result.emplace_back (r.start, r.end);

        return result;
    }
} // namespace

TEST (MavoSampleBufferTest, RemovingRangesSplitsTrimsAndEmpties)
{
    // Ends are exclusive. Removing 100..200 from 0..1000 leaves two pieces, and removing 50..250
    // from three adjoining ranges trims the outer two and drops the middle one. The second case
    // pins a special form: a removal of 0..0 empties the list instead of doing nothing.
    const struct { std::vector<NormalisationRange> ranges; int start, end; std::vector<std::pair<int, int>> expected; } cases[] = {
        { { range (0, 1000, 3) }, 100, 200, { { 0, 100 }, { 200, 1000 } } },
        { { range (0, 1000, 3) }, 0, 0, {} },
        { { range (0, 100, 3), range (100, 200, 2), range (200, 300, 1) }, 50, 250, { { 0, 50 }, { 250, 300 } } },
        { { range (100, 200, 3) }, 100, 200, {} },
        { { range (100, 200, 3) }, 0, 1000, {} },
        { { range (100, 200, 3) }, 300, 400, { { 100, 200 } } },
    };

    for (const auto& c : cases)
    {
        MavoSampleBuffer buffer (false, 1, 2000);

        for (const auto& r : c.ranges)
            buffer.addRange (r);

        buffer.removeNormalisationRanges (c.start, c.end);
        EXPECT_EQ (spans (buffer), c.expected) << "removing " << c.start << ".." << c.end;
    }
}

TEST (MavoSampleBufferTest, ConversionAppliesTheRangesPerChannel)
{
    // Full scale under a left shift of 3 comes out as 1/8, or 0.125, while sample 2000 lies past
    // the range's end at 1024 and stays at 1.0. Two outputs are asked of one stored channel, so
    // both must receive the same values.
    MavoSampleBuffer mono (false, 1, 2048);
    mono.getChannel (0).getData()[5] = 32767;
    mono.getChannel (0).getData()[2000] = 32767;
    mono.addRange (range (0, 1024, 3));

    std::vector<float> left (2048), right (2048);
    float* channels[2] = { left.data(), right.data() };
    mono.convertToFloat (channels, 2, 0, 2048);
    EXPECT_FLOAT_EQ (left[5], 0.125f);
    EXPECT_FLOAT_EQ (left[2000], 1.0f);
    EXPECT_EQ (left, right);

    MavoSampleBuffer stereo (false, 2, 4096);
    stereo.getChannel (0).getData()[10] = 32767;
    stereo.getChannel (1).getData()[10] = 32767;
    // The shifts differ per channel: 2 on the left gives 1/4, 0 on the right leaves full scale.
    // The range also reaches beyond the 2048 samples converted, so it has to be clipped to the
    // request.
    stereo.addRange (range (0, 4096, 2, 0));
    stereo.convertToFloat (channels, 2, 0, 2048);
    EXPECT_FLOAT_EQ (left[10], 0.25f);
    EXPECT_FLOAT_EQ (right[10], 1.0f);
}

TEST (MavoSampleBufferTest, CopiesMoveRangesAndRefuseMixedKinds)
{
    MavoSampleBuffer source (false, 1, 4096);
    source.addRange (range (1024, 2048, 4));
    source.getChannel (0).getData()[1500] = 1600;

    MavoSampleBuffer dest (false, 1, 4096);
    dest.addRange (range (0, 4096, 1));
    // The arguments are destination start, source start and length, so source sample 1500 lands at
    // 1500 - 1000 + 100 = 600. The part of the source range inside the copy, 1024..2000, moves by
    // -900 to 124..1100. The destination's old range is first cut around 100..1100, and the moved
    // one is appended last.
    dest.copyFrom (source, 100, 1000, 1000);

    EXPECT_EQ (dest.getChannel (0).getData()[600], 1600);
    EXPECT_EQ (spans (dest), (std::vector<std::pair<int, int>> { { 0, 100 }, { 1100, 4096 }, { 124, 1100 } }));

    MavoSampleBuffer floats (true, 1, 4096);
    floats.copyFrom (source, 0, 0, 4096);
    EXPECT_TRUE (floats.getFloatBuffer().hasBeenCleared());
    dest.copyFrom (floats, 0, 0, 4096);
    EXPECT_EQ (dest.getChannel (0).getData()[600], 1600);
}

TEST (MavoSampleBufferTest, AMonoSourceCopiedIntoTwoChannelsScalesBothAlike)
{
    // A quiet mono stretch stored 3 bits up, copied into the two-channel buffer a voice reads
    // from: both channels hold the stored values and must come out at the same level.
    MavoSampleBuffer source (false, 1, 2048);
    source.addRange (range (0, 1024, 3));
    source.getChannel (0).getData()[10] = 32767;

    for (const bool destHasRanges : { false, true })
    {
        MavoSampleBuffer dest (false, 2, 2048);

        // An old range under the copied stretch must be replaced, not combined: a leftover shift
        // of 1 added to the copied 3 would give 0.0625.
        if (destHasRanges)
            dest.addRange (range (0, 2048, 1, 1));

        dest.copyFrom (source, 0, 0, 1024);

        float left[2048], right[2048];
        float* channels[2] = { left, right };
        dest.convertToFloat (channels, 2, 0, 2048);

        EXPECT_FLOAT_EQ (left[10], 0.125f) << destHasRanges;
        // The mono source only has a left shift of 3. Were it not carried over to the right
        // channel too, this sample would come out louder than the left one.
        EXPECT_FLOAT_EQ (right[10], 0.125f) << destHasRanges;
    }
}

TEST (MavoSampleBufferTest, ClearingTheWholeFloatBufferMarksItClear)
{
    MavoSampleBuffer buffer (true, 2, 100);
    buffer.getFloatBuffer().setSample (0, 5, 1.0f);
    // The arguments are a start and a length. This covers samples 1 to 99 and zeroes the one set
    // above, but leaves out sample 0, so the buffer may not count as cleared.
    buffer.clear (1, 99);
    EXPECT_FALSE (buffer.getFloatBuffer().hasBeenCleared());
    buffer.clear (0, 100);
    EXPECT_TRUE (buffer.getFloatBuffer().hasBeenCleared());

    // Clearing past the end of a 16-bit buffer does nothing.
    MavoSampleBuffer shorts (false, 1, 10);
    // The test has no assertion here and passes if both calls return: one starts beyond the ten
    // samples, the other starts inside and runs over the end.
    shorts.clear (20, 5);
    shorts.clear (5, 100);
}

TEST (MavoSampleBufferTest, NormalisationTablesAreSizedForTheDecode)
{
    MavoSampleBuffer small (false, 1, 12000);
    small.prepareNormalisationTables (5000);
    // The offset is the start position within its 4096-sample block: 5000 - 4096 = 904. The
    // amounts follow as (904 + 12000) / 1024 + 4 = 16, with the division rounding down.
    EXPECT_EQ (small.getChannel (0).normalisationOffset, 904);
    EXPECT_EQ (small.getChannel (0).getNumAmounts(), 16);

    MavoSampleBuffer large (false, 1, 20000);
    large.prepareNormalisationTables (5000);
    EXPECT_EQ (large.getChannel (0).getNumAmounts(), 24);

    MavoSampleBuffer huge (false, 2, 100000);
    // An offset of 4095 shows that the start wraps at 4096 and not at 1024: 104095 / 1024 + 4
    // gives 105, where a wrap at 1024 would give 102.
    huge.prepareNormalisationTables (4095);
    EXPECT_EQ (huge.getChannel (1).getNumAmounts(), (4095 + 100000) / 1024 + 4);
}

TEST (MavoSampleBufferTest, BakingAppliesTheRangesToTheSamples)
{
    MavoSampleBuffer buffer (false, 1, 2048);
    buffer.getChannel (0).getData()[10] = 8000;
    buffer.getChannel (0).getData()[1500] = 8000;
    buffer.addRange (range (0, 1024, 2));
    buffer.bakeNormalisation (true);

    // The list must be empty after baking, or a later conversion would apply the shift of 2 a
    // second time.
    EXPECT_TRUE (buffer.getRanges().isEmpty());
    EXPECT_NEAR (buffer.getChannel (0).getData()[10], 2000, 1);
    EXPECT_EQ (buffer.getChannel (0).getData()[1500], 8000);
    // The tolerance is far below one 16-bit step (about 3.1e-5), so the float copy must hold the
    // scaled value and not the stored 8000.
    EXPECT_NEAR (buffer.getFloatBuffer().getSample (0, 10), 2000.0f / 32767.0f, 1.0e-6f);
}

} // namespace mavo::test
