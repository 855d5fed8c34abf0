/*
 * Fills a buffer with 16-bit samples, either converted from floats or copied from integers, and
 * can shift quiet 1024-sample chunks up to use more of the 16 bits. Both filling constructors go
 * through prepare(), which allocates zeroed samples and sets up the amounts, and then run a plain
 * or a normalising pass. The normalising passes let chooseAmount() measure each chunk and record
 * its shift, and getAmountForSample() later finds that shift by position. The amounts sit in an
 * inline array or a heap table, and getAmounts() picks between them by whether the table pointer
 * is set.
 */
#include "streaming/codec/Int16ChannelBuffer.h"

#include "streaming/codec/BitCompressorSet.h"
#include "streaming/codec/StreamFormat.h"

#include <algorithm>
#include <cmath>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

namespace mavo
{

namespace
{
    /** x * 32767 in double precision, nearest integer with ties to even, clamped to +-32767. A
        value that is not a number becomes 0.
    */
    inline std::int16_t convertSampleToInt16 (float x) noexcept
    {
        // For example, 0.5 gives 16383.5, a tie, which becomes the even 16384.
        double y = (double) x * 32767.0;
        // Only a NaN differs from itself. It has to go before the clamp, whose comparisons are
        // false for a NaN and would let it through to the integer cast.
        y = y == y ? y : 0.0;
        y = y < -32767.0 ? -32767.0 : y;
        y = y > 32767.0 ? 32767.0 : y;

        // The nearest integer in the current rounding mode (ties to even), as std::nearbyint
        // gives it, but without a library call, so that the loop vectorises: adding 1.5 * 2^52
        // leaves no fraction bits, and taking it away again leaves the rounded value.
        constexpr double roundingOffset = 6755399441055744.0;
        return (std::int16_t) (int) ((y + roundingOffset) - roundingOffset);
    }
} // namespace

Int16ChannelBuffer::Int16ChannelBuffer (const juce::AudioBuffer<float>& source, std::uint8_t mode, std::uint8_t threshold)
{
    // A buffer without channels counts as empty, so getReadPointer (0) is not reached for it.
    const int n = source.getNumChannels() > 0 ? source.getNumSamples() : 0;

    if (! prepare (n, mode, threshold))
        return;

    // A mode other than 0 and 2 matches neither branch and leaves the samples at zero.
    if (mode == 0)
        convert (source.getReadPointer (0), getData(), n);
    else if (mode == 2)
        convertNormalised (source.getReadPointer (0), n);
}

Int16ChannelBuffer::Int16ChannelBuffer (const std::int16_t* values, int count, std::uint8_t mode, std::uint8_t threshold)
{
    const int n = values != nullptr ? count : 0;

    if (! prepare (n, mode, threshold))
        return;

    if (mode == 0)
        std::copy (values, values + n, getData());
    else if (mode == 2)
        copyNormalised (values, n);
}

// The amounts are set up after allocate(), because allocate() ends in clearAmounts(), which would
// wipe them and the normalised flag.
bool Int16ChannelBuffer::prepare (int n, std::uint8_t mode, std::uint8_t threshold)
{
    allocate (n);

    // A failed allocation or a negative n shows as size != n; an n of 0 passes that test and needs
    // the second one.
    if (size != n || n <= 0)
        return false;

    if (mode != 0)
    {
        normalisationMode = mode;
        normalisationThreshold = threshold;
        normalised = true;

        // Up to 16384 samples fit the 16 amounts a buffer has anyway. Beyond that there is one
        // amount per full chunk plus 4 spare, which also covers a partial last chunk: 20000
        // samples give 19 + 4 = 23 amounts for 20 chunks.
        if (n > StreamFormat::samplesPerSegment * numInnerAmounts)
            setNumAmounts ((n >> 10) + 4);
    }

    return true;
}

Int16ChannelBuffer::Int16ChannelBuffer (int count, std::int16_t* externalData) noexcept
    : size (externalData != nullptr ? std::max (0, count) : 0),
      externalSamples (externalData)
{
}

// A heap table of amounts is zeroed but kept, along with its size; reset() is the one that frees
// it.
void Int16ChannelBuffer::allocate (int count)
{
    externalSamples = nullptr;
    samples.free();
    size = 0;
    clearAmounts();

    if (count > 0)
    {
        samples.calloc ((size_t) count);

        if (samples != nullptr)
            size = count;
    }
}

void Int16ChannelBuffer::reset() noexcept
{
    externalSamples = nullptr;
    samples.free();
    size = 0;
    normalisationTable.free();
    normalisationTableSize = 0;
    clearAmounts();
}

void Int16ChannelBuffer::setExternalData (std::int16_t* data, int count) noexcept
{
    // The buffer's own samples are freed first, so data must not point into them.
    samples.free();
    externalSamples = data;
    size = data != nullptr ? std::max (0, count) : 0;
}

std::uint8_t Int16ChannelBuffer::getAmountForSample (int i) const noexcept
{
    // The offset says where in a chunk the buffer starts: with an offset of 1000, sample 30 is at
    // 1030 and uses amount 1.
    const int index = (normalisationOffset + i) / StreamFormat::samplesPerSegment;
    return (index >= 0 && index < getNumAmounts()) ? getAmounts()[index] : 0;
}

void Int16ChannelBuffer::setNumAmounts (int numAmounts)
{
    normalisationAmounts.fill (0);
    // The count is stored in 16 bits, so it is capped at 65535.
    numAmounts = std::min (numAmounts, 0xFFFF);

    if (numAmounts <= numInlineAmounts)
    {
        normalisationTable.free();
        // The size is recorded for 17 to 24 amounts although no table exists, so that
        // getNumAmounts() reports them while getAmounts() returns the inline array. A size of 0
        // stands for the usual 16.
        normalisationTableSize = numAmounts > numInnerAmounts ? (std::uint16_t) numAmounts : 0;
        return;
    }

    if (normalisationTable == nullptr || normalisationTableSize != numAmounts)
    {
        normalisationTable.free();
        normalisationTable.calloc ((size_t) numAmounts);
        // If the allocation fails, the size of 0 takes the buffer back to its 16 inline amounts.
        normalisationTableSize = normalisationTable != nullptr ? (std::uint16_t) numAmounts : 0;
    }
    else
    {
        std::fill (normalisationTable.get(), normalisationTable.get() + normalisationTableSize, (std::uint8_t) 0);
    }
}

void Int16ChannelBuffer::clearAmounts() noexcept
{
    normalisationAmounts.fill (0);

    // The inline array and the table are both cleared, since either may be the one in use later.
    if (normalisationTable != nullptr)
        std::fill (normalisationTable.get(), normalisationTable.get() + normalisationTableSize, (std::uint8_t) 0);

    normalised = false;
}

void Int16ChannelBuffer::convert (const float* source, std::int16_t* dest, int count) noexcept
{
    int i = 0;

   #if defined (__SSE2__)
    // Eight samples at a time, exactly as convertSampleToInt16: in double precision, not a
    // number to 0, clamped, then rounded in the current rounding mode (cvtpd2dq, as nearbyint).
    const auto scale = _mm_set1_pd (32767.0);
    const auto lowest = _mm_set1_pd (-32767.0);
    const auto highest = _mm_set1_pd (32767.0);

    const auto convertTwo = [&] (__m128d y) noexcept
    {
        y = _mm_mul_pd (y, scale);
        // The comparison gives all ones for a number and all zeros for a NaN, so the mask turns a
        // NaN into 0. Done after the clamp it would be too late: _mm_max_pd returns its second
        // operand for a NaN, which would give -32767.
        y = _mm_and_pd (y, _mm_cmpord_pd (y, y));
        y = _mm_min_pd (_mm_max_pd (y, lowest), highest);
        // The two results land in the lower half of the register; convertFour() joins two such
        // halves in sample order.
        return _mm_cvtpd_epi32 (y);
    };

    const auto convertFour = [&] (const float* x) noexcept
    {
        const auto f = _mm_loadu_ps (x);
        const auto low = convertTwo (_mm_cvtps_pd (f));
        const auto high = convertTwo (_mm_cvtps_pd (_mm_movehl_ps (f, f)));
        return _mm_unpacklo_epi64 (low, high);
    };

    for (; i + 8 <= count; i += 8)
    {
        // The pack saturates to 16 bits, but the clamp has already kept the values within +-32767,
        // so -32768 does not appear.
        const auto packed = _mm_packs_epi32 (convertFour (source + i), convertFour (source + i + 4));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest + i), packed);
    }
   #endif

    // Takes the last 0 to 7 samples, or all of them in a build without SSE2.
    for (; i < count; ++i)
        dest[i] = convertSampleToInt16 (source[i]);
}

// The shift is the number of unused high bits, at most 8, and 0 if it is below the threshold. With
// a threshold of 4, a depth of 10 gives 6, a depth of 13 gives 3 and so 0, and a depth of 5 gives
// 11, cut to 8. A chunk of depth 0 is not shifted.
int Int16ChannelBuffer::chooseAmount (const std::int16_t* chunk, int length, int chunkIndex) noexcept
{
    const int depth = getBitDepth (chunk, length);
    int shift = 0;

    if (depth > 0)
    {
        shift = std::min (16 - depth, 8);

        if (shift < normalisationThreshold)
            shift = 0;
    }

    if (chunkIndex < getNumAmounts())
        getAmounts()[chunkIndex] = (std::uint8_t) shift;

    return shift;
}

void Int16ChannelBuffer::convertNormalised (const float* source, int count) noexcept
{
    auto* dest = getData();

    for (int start = 0, chunk = 0; start < count; start += StreamFormat::samplesPerSegment, ++chunk)
    {
        const int length = std::min (StreamFormat::samplesPerSegment, count - start);
        // The plain conversion comes first because the bit depth is measured on its 16-bit result.
        // A chunk that gets no shift keeps these values.
        convert (source + start, dest + start, length);

        if (const int shift = chooseAmount (dest + start, length, chunk); shift > 0)
        {
            const float gain = (float) (1 << shift);

            for (int i = 0; i < length; ++i)
            {
                // The floats are scaled again instead of shifting the rounded integers, which
                // keeps detail below one 16-bit step. With a shift of 6, 0.001 becomes 2097
                // (2097.09 with the fraction dropped), while the rounded 33 shifted up would be
                // 2112.
                const float y = (source[start + i] * gain) * 32767.0f;
                dest[start + i] = (std::int16_t) std::clamp ((int) y, -32767, 32767);
            }
        }
    }
}

void Int16ChannelBuffer::copyNormalised (const std::int16_t* values, int count) noexcept
{
    auto* dest = getData();

    for (int start = 0, chunk = 0; start < count; start += StreamFormat::samplesPerSegment, ++chunk)
    {
        const int length = std::min (StreamFormat::samplesPerSegment, count - start);
        std::copy (values + start, values + start + length, dest + start);

        // A chunk gets an amount only when its values leave that many bits of headroom, so
        // the shifted values stay inside the 16-bit range.
        if (const int shift = chooseAmount (dest + start, length, chunk); shift > 0)
            for (int i = 0; i < length; ++i)
                dest[start + i] = (std::int16_t) (dest[start + i] * (1 << shift));
    }
}

} // namespace mavo
