/*
 * Turns a compressed stream into 16-bit values or floats, block by block. decode() checks that the
 * stream stands at the block of the request and calls decodeBlock() for each block and channel;
 * that fetches bytes through take(), rebuilds sub-blocks in cycleBuffer or deltaBuffer and hands
 * them to writeToDestination(), which drops the samples before the request and passes the rest to
 * writeSamples(). skip and writeIndex are kept per channel, decodedInRead and streamPosition for
 * both together. Whole blocks are consumed, so consecutive calls fit together only at block ends,
 * and after a failure streamPosition stays -1 until it is set anew.
 */
#include "streaming/codec/MavoBlockDecoder.h"

#include "streaming/codec/StreamFormat.h"

#include <algorithm>

#if defined (__SSE2__)
 #include <emmintrin.h>
 #include <immintrin.h>
#endif

namespace mavo
{

using namespace StreamFormat;

MavoBlockDecoder::MavoBlockDecoder()
{
    reset();
}

void MavoBlockDecoder::reset()
{
    // Both sample buffers hold one whole block, the longest sub-block that decodeBlock() lets
    // through. The position goes back to 0, so the next stream must stand at its first block.
    decodedInBlock = 0;
    cycleBuffer.allocate (samplesPerBlock);
    deltaBuffer.allocate (samplesPerBlock);
    streamPosition = 0;
    decodedInRead = 0;
    byteBuffer.calloc ((size_t) maxBlockBytes);
    error = Error::none;
    errorBlock = -1;
}

juce::String MavoBlockDecoder::getErrorText (Error e)
{
    switch (e)
    {
        case Error::none:               return {};
        case Error::truncated:          return "the stream ends inside the block";
        case Error::unknownWidth:       return "a sub-block names an unknown bit width";
        case Error::subBlockTooLong:    return "a sub-block runs past the end of the block";
        case Error::badDiffLength:      return "a diff sub-block has a length outside 4 to 4096";
        case Error::misplacedStart:     return "the stream does not stand at the block of the request";
    }

    return {};
}

bool MavoBlockDecoder::fail (Error e) noexcept
{
    // Only the first error of a read is kept; decode() clears it at the start of the next one. The
    // block is counted from the stream's start: at position 4096 with 4096 samples decoded since,
    // blocks of 4096 give block 2. The result is false so that callers can return it directly.
    if (error == Error::none)
    {
        error = e;
        errorBlock = streamPosition >= 0 ? (streamPosition + decodedInRead) / samplesPerBlock : -1;
    }

    return false;
}

const std::uint8_t* MavoBlockDecoder::take (juce::InputStream& input, int numBytes, std::uint8_t* buffer)
{
    // A sub-block without packed bytes is no failure, so this returns a non-null pointer and
    // consumes nothing.
    if (numBytes <= 0)
        return buffer;

    if (memoryData != nullptr)
    {
        // A memory stream's bytes are used where they lie.
        if (memorySize - memoryPosition < (size_t) numBytes)
        {
            memoryPosition = memorySize;
            return nullptr;
        }

        const auto* bytes = memoryData + memoryPosition;
        memoryPosition += (size_t) numBytes;
        return bytes;
    }

    // The bytes now lie in the caller's buffer and last only until the next take() with that
    // buffer.
    return input.read (buffer, numBytes) == numBytes ? buffer : nullptr;
}

//==============================================================================
bool MavoBlockDecoder::decode (MavoSampleBuffer& dest, bool stereo, juce::InputStream& input,
                               juce::int64 startSample, int numSamples)
{
    error = Error::none;
    errorBlock = -1;

    // A memory stream (the memory-mapped readers' blocks) is read where its bytes lie; its
    // position follows when the decode returns.
    struct MemoryCursor
    {
        MemoryCursor (MavoBlockDecoder& d, juce::InputStream& in)
            : decoder (d), memory (dynamic_cast<juce::MemoryInputStream*> (&in))
        {
            decoder.memoryData = memory != nullptr ? static_cast<const std::uint8_t*> (memory->getData()) : nullptr;
            decoder.memorySize = memory != nullptr ? memory->getDataSize() : 0;
            decoder.memoryPosition = memory != nullptr ? (size_t) memory->getPosition() : 0;
        }

        ~MemoryCursor()
        {
            if (memory != nullptr)
                memory->setPosition ((juce::int64) decoder.memoryPosition);

            decoder.memoryData = nullptr;
        }

        MavoBlockDecoder& decoder;
        juce::MemoryInputStream* memory;
    };

    // Lives until decode() returns by whichever path and only then moves the memory stream. Until
    // that point memoryPosition is the position to go by.
    const MemoryCursor cursor (*this, input);
    const int room = dest.getWritableSize();

    if (version >= firstNormalisedVersion)
    {
        dest.prepareNormalisationTables (startSample);
        const int n = std::max (numSamples, 0);

        if (n == room)
            dest.removeNormalisationRanges (0, 0);
        else
            dest.removeNormalisationRanges (0, n);
    }

    if (numSamples < 0)
        numSamples = room;

    numSamples = std::min (numSamples, room);

    decodedInRead = 0;
    writeIndex[0] = writeIndex[1] = 0;

    // The request must start inside the block where the stream stands. After a read of 6000
    // samples from 0, with blocks of 4096, two blocks are consumed and streamPosition is 8192; a
    // read at 6000 then gives -2192 and fails, unless the position was set back first.
    const auto firstSkip = startSample - streamPosition;
    bool ok = true;

    if (streamPosition < 0 || firstSkip < 0 || firstSkip >= samplesPerBlock)
    {
        ok = fail (Error::misplacedStart);
    }
    else
    {
        skip[0] = skip[1] = (int) firstSkip;

        while (streamPosition + decodedInRead < startSample + numSamples)
        {
            const auto block = (streamPosition + decodedInRead) / samplesPerBlock;

            // The end of the block table is no error: the loop just stops, and the missing samples
            // are filled with silence below.
            if (block >= blockLimit)
                break;

            // For a memory stream the cursor is asked, because the stream's own position isn't
            // moved until decode() returns.
            if (memoryData != nullptr ? memoryPosition >= memorySize : input.isExhausted())
            {
                ok = fail (Error::truncated);
                break;
            }

            // A false result can mean a full destination or a failure, so error is tested
            // separately. The second channel is decoded even when the first had no room, because
            // its block follows in the stream.
            bool hadRoom = decodeBlock (dest, stereo, input, 0);

            if (error == Error::none && stereo)
                hadRoom = decodeBlock (dest, stereo, input, 1);

            if (error != Error::none)
            {
                ok = false;
                break;
            }

            if (! hadRoom)
                break;
        }
    }

    if (! ok)
    {
        // A damaged stream leaves silence, and the next read seeks afresh.
        for (int ch = 0; ch < 2; ++ch)
            writeSamples (dest, ch, 0, nullptr, numSamples, false);

        if (! dest.isFloatingPoint())
            dest.removeNormalisationRanges (0, std::max (numSamples, 1));

        // With -1 a further decode() fails with misplacedStart, instead of reading on from an
        // unknown place, until the position is set again.
        streamPosition = -1;
        return false;
    }

    // This advances by whole blocks, even when the request ended inside the last one.
    streamPosition += decodedInRead;

    // Samples beyond the table's last block are silence.
    for (int ch = 0; ch < (stereo ? 2 : 1); ++ch)
        if (writeIndex[ch] < numSamples)
            writeSamples (dest, ch, writeIndex[ch], nullptr, numSamples - writeIndex[ch], false);

    // Runs last, because the amounts it builds on are filled in by decodeBlock() during the loop.
    if (version >= firstNormalisedVersion)
        dest.buildNormalisationRanges (numSamples);

    return true;
}

// Decodes one channel's block: the normalisation amounts if the version has them, four bytes of
// check value, then sub-blocks until samplesPerBlock samples are reached. Each sub-block has a
// three-byte header, and its samples are written out before the next one is read. Returns whether
// the destination still had room when the block began, or false after fail().
bool MavoBlockDecoder::decodeBlock (MavoSampleBuffer& dest, bool stereo, juce::InputStream& input, int channel)
{
    std::uint8_t wordBytes[segmentsPerBlock];
    const std::uint8_t* normalisationWord = nullptr;

    if (version >= firstNormalisedVersion)
    {
        const auto* word = take (input, segmentsPerBlock, wordBytes);

        if (word == nullptr)
            return fail (Error::truncated);

        // The bytes are copied: a later take() may reuse the buffer they were read into.
        std::copy (word, word + segmentsPerBlock, wordBytes);
        normalisationWord = wordBytes;

        auto& target = dest.getChannel (channel);
        // decodedInRead counts from the first block of this read, so the amounts of the first
        // block go to the indices 0 to 3 and those of the second to 4 to 7. Amounts that would run
        // past the table are dropped.
        const int p = decodedInRead / samplesPerSegment;

        if (p + 3 < target.getNumAmounts())
        {
            std::copy (word, word + segmentsPerBlock, target.getAmounts() + p);

            if ((word[0] | word[1] | word[2] | word[3]) != 0)
                target.normalised = true;
        }
    }

    std::uint8_t checkValueBytes[4];
    // The bytes must be consumed even without an inspector, or they would be taken for the first
    // sub-block header.
    const auto* checkValue = take (input, 4, checkValueBytes);

    if (checkValue == nullptr)
        return fail (Error::truncated);

    if (inspector != nullptr)
        inspector->blockStarted (channel, normalisationWord, checkValue);

    decodedInBlock = 0;
    const int w0 = writeIndex[channel];

    // A sub-block of length 0 adds no samples but uses up its header bytes, so the loop still ends
    // when the stream runs out.
    while (decodedInBlock < samplesPerBlock)
    {
        std::uint8_t headerBytes[3];
        const auto* subBlockHeader = take (input, 3, headerBytes);

        if (subBlockHeader == nullptr)
            return fail (Error::truncated);

        const int h = subBlockHeader[0];
        const int parameter = subBlockHeader[1] | (subBlockHeader[2] << 8);
        const int roomInBlock = samplesPerBlock - decodedInBlock;
        int n = 0;

        // The first byte separates the two kinds: below firstDiffHeader the values are packed with
        // one width and parameter is their count, from there on anchors and errors are stored with
        // a width each.
        if (h < firstDiffHeader)
        {
            const int width = h & 0x1F;

            if (! BitCompressorSet::isValidWidth (width))
                return fail (Error::unknownWidth);

            n = parameter;

            // Tested before anything is unpacked, since the sample buffers end at the block size.
            if (n > roomInBlock)
                return fail (Error::subBlockTooLong);

            const auto& compressor = compressors.getCompressor (width);

            const auto* packed = take (input, compressor.getPackedSize (n), byteBuffer.get());

            if (packed == nullptr)
                return fail (Error::truncated);

            const bool plain = (h & plainSubBlockFlag) != 0;

            // Width 0 stores no values. A plain sub-block is then silence and leaves cycleBuffer
            // as it was; otherwise all differences are zero and the cycle is repeated unchanged.
            if (compressor.getBitWidth() == 0)
            {
                if (inspector != nullptr)
                {
                    inspector->valuesUnpacked (width, packed, 0, nullptr, n);
                    inspector->subBlockDecoded (h, parameter, plain ? nullptr : cycleBuffer.getData(), n);
                }

                writeToDestination (! plain, false, dest, channel, n);
            }
            else if (plain)
            {
                // Unpacking into cycleBuffer makes these samples the cycle to which later
                // sub-blocks without the plain flag add their differences.
                compressor.unpackWith (vectorLevel, cycleBuffer.getData(), packed, n);

                if (inspector != nullptr)
                {
                    inspector->valuesUnpacked (width, packed, compressor.getPackedSize (n), cycleBuffer.getData(), n);
                    inspector->subBlockDecoded (h, parameter, cycleBuffer.getData(), n);
                }

                writeToDestination (true, false, dest, channel, n);
            }
            else
            {
                auto* delta = deltaBuffer.getData();
                const auto* cycle = cycleBuffer.getData();
                // The sum is formed in deltaBuffer so that the cycle stays intact for the next
                // sub-block. The inspector sees the differences first, because the loop overwrites
                // them. The cast wraps: 32767 plus 1 becomes -32768.
                compressor.unpackWith (vectorLevel, delta, packed, n);

                if (inspector != nullptr)
                    inspector->valuesUnpacked (width, packed, compressor.getPackedSize (n), delta, n);

                for (int i = 0; i < n; ++i)
                    delta[i] = (std::int16_t) (delta[i] + cycle[i]);

                if (inspector != nullptr)
                    inspector->subBlockDecoded (h, parameter, delta, n);

                writeToDestination (true, true, dest, channel, n);
            }
        }
        else
        {
            // The low five bits give the length as a power of two, the bits 8 to 12 the width of
            // the errors. A parameter of 0x0506 means 64 samples and errors of width 5.
            const int log2n = parameter & 0x1F;

            // The limits also keep the shift below in range. The smallest length, 4, is a single
            // group, with two anchors and two errors.
            if (log2n < 2 || log2n > 12)
                return fail (Error::badDiffLength);

            n = 1 << log2n;

            if (n > roomInBlock)
                return fail (Error::subBlockTooLong);

            const int anchorWidth = h & 0x1F;
            const int errorWidth = (parameter >> 8) & 0x1F;

            if (! BitCompressorSet::isValidWidth (anchorWidth) || ! BitCompressorSet::isValidWidth (errorWidth))
                return fail (Error::unknownWidth);

            // There are m groups of four with m + 1 anchors. The errors number three per group but
            // two for the last, 3m - 1 in all: 64 samples have 16 groups, 17 anchors and 47
            // errors.
            const int m = n / 4;
            const auto& anchorCompressor = compressors.getCompressor (anchorWidth);

            const auto* packedAnchors = take (input, anchorCompressor.getPackedSize (m + 1), byteBuffer.get());

            if (packedAnchors == nullptr)
                return fail (Error::truncated);

            // The anchors first, the errors after them (n values in all, the buffer's size).
            auto* anchors = deltaBuffer.getData();
            auto* errors = anchors + m + 1;
            auto* cycle = cycleBuffer.getData();
            const int numErrors = n - m - 1;

            if (anchorWidth == 0)
                std::fill (anchors, anchors + m + 1, (std::int16_t) 0);
            else
                anchorCompressor.unpackWith (vectorLevel, anchors, packedAnchors, m + 1);

            if (inspector != nullptr)
                inspector->valuesUnpacked (anchorWidth, packedAnchors, anchorWidth == 0 ? 0 : anchorCompressor.getPackedSize (m + 1),
                                           anchorWidth == 0 ? nullptr : anchors, m + 1);

            const auto& errorCompressor = compressors.getCompressor (errorWidth);
            const std::uint8_t* packedErrors = nullptr;

            if (errorWidth == 0)
            {
                std::fill (errors, errors + numErrors, (std::int16_t) 0);
            }
            else
            {
                // This may overwrite the packed anchors in byteBuffer, so they have been unpacked
                // and shown to the inspector before.
                packedErrors = take (input, errorCompressor.getPackedSize (numErrors), byteBuffer.get());

                if (packedErrors == nullptr)
                    return fail (Error::truncated);

                errorCompressor.unpackWith (vectorLevel, errors, packedErrors, numErrors);
            }

            if (inspector != nullptr)
                inspector->valuesUnpacked (errorWidth, packedErrors, errorWidth == 0 ? 0 : errorCompressor.getPackedSize (numErrors),
                                           errorWidth == 0 ? nullptr : errors, numErrors);

            // Each group of four interpolates between its anchor and the next, less its three
            // errors (16-bit arithmetic wraps as the stored values do).
            int g = 0;

           #if defined (__SSE2__)
            g = rebuildDiffGroups (cycle, anchors, errors, m, vectorLevel);
           #endif

            // Anchors 100 and 200 with the errors 5, -3 and 0 give 100, 120, 153 and 175. The
            // divisions cut towards zero, so -9 / 4 is -2, and the vector versions have to match
            // that. The last group is left out because it is spaced differently.
            for (; g < m - 1; ++g)
            {
                const int x = anchors[g];
                const int y = anchors[g + 1];
                const auto* e = errors + 3 * g;
                cycle[4 * g] = (std::int16_t) x;
                cycle[4 * g + 1] = (std::int16_t) ((3 * x + y) / 4 - e[0]);
                cycle[4 * g + 2] = (std::int16_t) ((x + y) / 2 - e[1]);
                cycle[4 * g + 3] = (std::int16_t) ((x + 3 * y) / 4 - e[2]);
            }

            {
                // The last group ends on the final anchor itself, so only two samples lie between
                // and the steps are thirds. Anchors 100 and 130 with zero errors give 100, 110,
                // 120 and 130. This also completes cycleBuffer as the cycle for later differences.
                const int x = anchors[m - 1];
                const int y = anchors[m];
                const auto* e = errors + 3 * (m - 1);
                cycle[n - 4] = (std::int16_t) x;
                cycle[n - 3] = (std::int16_t) ((y + 2 * x) / 3 - e[0]);
                cycle[n - 2] = (std::int16_t) ((x + 2 * y) / 3 - e[1]);
                cycle[n - 1] = (std::int16_t) y;
            }

            if (inspector != nullptr)
                inspector->subBlockDecoded (h, parameter, cycle, n);

            writeToDestination (true, false, dest, channel, n);
        }

        decodedInBlock = (std::uint16_t) (decodedInBlock + n);
    }

    // Both channels cover the same stretch of time, so the count moves only after the last of
    // them.
    if (channel == 1 || ! stereo)
        decodedInRead += decodedInBlock;

    // Compared with the index from the start of the block, so a block that uses up the last room
    // still counts as having had some.
    return dest.getWritableSize() != w0;
}

#if defined (__SSE2__)
namespace
{
    /** Signed division by 4 (or 2, with shift 1) that rounds towards zero, as C++ does. */
    template <int shift>
    inline __m128i divideTowardsZero (__m128i v) noexcept
    {
        // A negative lane yields 2^shift - 1, others 0. For -9 and shift 2 that adds 3, and -6
        // shifted right by 2 is -2, as in C++; without it the shift would give -3.
        const auto roundUp = _mm_srli_epi32 (_mm_srai_epi32 (v, 31), 32 - shift);
        return _mm_srai_epi32 (_mm_add_epi32 (v, roundUp), shift);
    }

    /** Four 16-bit values, sign-extended to 32 bits. */
    inline __m128i loadFour (const std::int16_t* p) noexcept
    {
        const auto v = _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p));
        return _mm_srai_epi32 (_mm_unpacklo_epi16 (v, v), 16);
    }

    /** Four groups at a time, the arithmetic of the scalar loop in 32-bit lanes. Every quotient
        lies within 16 bits (a quarter of 3x + y, half of x + y), so packing with saturation
        keeps it exactly; the errors are then taken off in 16-bit lanes, wrapping as the scalar
        casts do.
    */
    __attribute__ ((target ("ssse3")))
    int rebuildFourDiffGroups (std::int16_t* cycle, const std::int16_t* anchors, const std::int16_t* errors, int m, int g) noexcept
    {
        // A shuffle index with its top bit set writes zero. These zeros fall on the anchor's place
        // in each group, from which no error is taken.
        const auto z = (char) -128;
        const auto spread = _mm_setr_epi8 (z, z, 0, 1, 2, 3, 4, 5, z, z, 6, 7, 8, 9, 10, 11);

        // Group g + 3 needs anchor g + 4, and the last group must stay for the caller. The bound
        // also fits the loads from the errors exactly: with m = 5 there are 14 errors, and the
        // second load of eight starts at 6 and ends at 13.
        for (; g + 5 <= m; g += 4)
        {
            const auto x = loadFour (anchors + g);
            const auto y = loadFour (anchors + g + 1);
            const auto s = _mm_add_epi32 (x, y);
            const auto a = divideTowardsZero<2> (_mm_add_epi32 (s, _mm_add_epi32 (x, x)));
            const auto b = divideTowardsZero<1> (s);
            const auto c = divideTowardsZero<2> (_mm_add_epi32 (s, _mm_add_epi32 (y, y)));

            // x0..x3 a0..a3 and b0..b3 c0..c3, then x a b c of each group in turn.
            const auto xa = _mm_packs_epi32 (x, a);
            const auto bc = _mm_packs_epi32 (b, c);
            const auto xb = _mm_unpacklo_epi16 (xa, bc);
            const auto ac = _mm_unpackhi_epi16 (xa, bc);

            const auto* e = errors + 3 * g;
            const auto first = _mm_sub_epi16 (_mm_unpacklo_epi16 (xb, ac),
                                              _mm_shuffle_epi8 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (e)), spread));
            const auto second = _mm_sub_epi16 (_mm_unpackhi_epi16 (xb, ac),
                                               _mm_shuffle_epi8 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (e + 6)), spread));

            _mm_storeu_si128 (reinterpret_cast<__m128i*> (cycle + 4 * g), first);
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (cycle + 4 * g + 8), second);
        }

        return g;
    }

   #if defined (__x86_64__) && defined (__GNUC__)
    #define MAVO_DIFF_GROUPS_AVX2 1

    /** What a negative value needs added so that a shift by shift rounds it towards zero. */
    template <int shift>
    __attribute__ ((target ("avx2"))) inline __m256i roundingTowardsZero256 (__m256i v) noexcept
    {
        return _mm256_srli_epi32 (_mm256_srai_epi32 (v, 31), 32 - shift);
    }

    /** The errors of four groups (3k .. 3k + 11) spread over them, two groups per 128-bit
        half: 0, e0, e1, e2, 0, e3, e4, e5 in each.
    */
    __attribute__ ((target ("avx2"))) inline __m256i spreadErrors256 (const std::int16_t* e) noexcept
    {
        const auto low = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (e));
        const auto high = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (e + 6));
        const auto z = (char) -128;
        const auto spread = _mm256_setr_epi8 (z, z, 0, 1, 2, 3, 4, 5, z, z, 6, 7, 8, 9, 10, 11,
                                              z, z, 0, 1, 2, 3, 4, 5, z, z, 6, 7, 8, 9, 10, 11);
        return _mm256_shuffle_epi8 (_mm256_inserti128_si256 (_mm256_castsi128_si256 (low), high, 1), spread);
    }

    /** The SSE2 loop's arithmetic for eight groups at a time, on processors with AVX2. */
    __attribute__ ((target ("avx2")))
    int rebuildEightDiffGroups (std::int16_t* cycle, const std::int16_t* anchors, const std::int16_t* errors, int m) noexcept
    {
        int g = 0;

        // The same bound for eight groups: with m = 9 there are 26 errors, and the last load of
        // eight starts at 18 and ends at 25. The last group is again left to the caller.
        for (; g + 9 <= m; g += 8)
        {
            const auto x = _mm256_cvtepi16_epi32 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (anchors + g)));
            const auto y = _mm256_cvtepi16_epi32 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (anchors + g + 1)));
            const auto s = _mm256_add_epi32 (x, y);
            const auto threeXPlusY = _mm256_add_epi32 (s, _mm256_add_epi32 (x, x));
            const auto xPlusThreeY = _mm256_add_epi32 (s, _mm256_add_epi32 (y, y));

            // Only the low 16 bits of each quotient are kept: for a quarter they are bits 2 to
            // 17 of the rounded sum, which a shift by 14 puts straight into the high half.
            const auto aHigh = _mm256_slli_epi32 (_mm256_add_epi32 (threeXPlusY, roundingTowardsZero256<2> (threeXPlusY)), 14);
            const auto cHigh = _mm256_slli_epi32 (_mm256_add_epi32 (xPlusThreeY, roundingTowardsZero256<2> (xPlusThreeY)), 14);
            // A logical shift will do here, because the blend below keeps only the low half of
            // each lane, where the sign fill of an arithmetic shift doesn't reach.
            const auto b = _mm256_srli_epi32 (_mm256_add_epi32 (s, roundingTowardsZero256<1> (s)), 1);

            const auto xa = _mm256_blend_epi16 (x, aHigh, 0xAA);
            const auto bc = _mm256_blend_epi16 (b, cHigh, 0xAA);

            // Per 128-bit lane: groups 0, 1 | 4, 5 and 2, 3 | 6, 7.
            const auto low = _mm256_unpacklo_epi32 (xa, bc);
            const auto high = _mm256_unpackhi_epi32 (xa, bc);
            // Unpacking works within 128-bit halves, so the halves are put back in order: first
            // gets the groups 0 to 3, second the groups 4 to 7.
            const auto first = _mm256_permute2x128_si256 (low, high, 0x20);
            const auto second = _mm256_permute2x128_si256 (low, high, 0x31);

            const auto* e = errors + 3 * g;
            const auto firstErrors = spreadErrors256 (e);
            const auto secondErrors = spreadErrors256 (e + 12);

            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (cycle + 4 * g), _mm256_sub_epi16 (first, firstErrors));
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (cycle + 4 * g + 16), _mm256_sub_epi16 (second, secondErrors));
        }

        return g;
    }
   #endif
} // namespace

int MavoBlockDecoder::rebuildDiffGroups (std::int16_t* cycle, const std::int16_t* anchors, const std::int16_t* errors, int m,
                                         VectorLevel level) noexcept
{
    // Returns how many groups are done, and decodeBlock() goes on from there, so 0 leaves them all
    // to its scalar loop. With m = 16 and AVX2, the eight-group loop does groups 0 to 7, the
    // four-group loop 8 to 11 and the scalar loop 12 to 14; group 15 has its own step.
    if (level == VectorLevel::scalar)
        return 0;

    int g = 0;

   #ifdef MAVO_DIFF_GROUPS_AVX2
    if (level == VectorLevel::avx2)
        g = rebuildEightDiffGroups (cycle, anchors, errors, m);
   #endif

    g = rebuildFourDiffGroups (cycle, anchors, errors, m, g);
    return g;
}
#endif

//==============================================================================
void MavoBlockDecoder::writeToDestination (bool copy, bool fromDelta, MavoSampleBuffer& dest, int channel, int count)
{
    // The limit is the destination's writable size. Samples beyond it are dropped here while
    // decoding goes on, so the stream still ends at a block boundary.
    const auto* source = fromDelta ? deltaBuffer.getData() : cycleBuffer.getData();
    const int room = dest.getWritableSize();
    auto& s = skip[channel];
    auto& w = writeIndex[channel];

    if (s == 0)
    {
        const int k = std::min (room - w, count);

        if (k > 0)
        {
            writeSamples (dest, channel, w, source, k, copy);
            w += k;
        }
    }
    else if (s > count)
    {
        s -= count;
    }
    else
    {
        // The request starts inside this sub-block or right at its end. With 904 samples to skip,
        // a sub-block of 512 leaves 392, and a following one of 1024 writes its last 632 if there
        // is room.
        const int k = std::min (room - w, count - s);

        if (k > 0)
        {
            writeSamples (dest, channel, w, source + s, k, copy);
            w += k;
        }

        s = 0;
    }
}

void MavoBlockDecoder::writeSamples (MavoSampleBuffer& dest, int channel, int destIndex,
                                     const std::int16_t* source, int count, bool copy)
{
    if (count <= 0 || destIndex < 0)
        return;

    // Without a source the range is filled with zeros, which is how decode() writes silence.
    copy = copy && source != nullptr;

    if (! dest.isFloatingPoint())
    {
        auto& target = dest.getChannel (channel);

        // A range that doesn't fit is dropped as a whole, not shortened.
        if (channel >= dest.getNumChannels() || target.getData() == nullptr || destIndex + count > target.getSize())
            return;

        auto* d = target.getData() + destIndex;

        if (copy)
            std::copy (source, source + count, d);
        else
            std::fill (d, d + count, (std::int16_t) 0);

        return;
    }

    auto& floats = dest.getFloatBuffer();

    // A channel the caller did not ask for has a null pointer: it is decoded but not written.
    if (channel >= floats.getNumChannels() || destIndex + count > floats.getNumSamples()
        || floats.getReadPointer (channel) == nullptr)
        return;

    auto* d = floats.getWritePointer (channel, destIndex);

    if (! copy)
    {
        juce::FloatVectorOperations::clear (d, count);
        return;
    }

    const auto& amounts = dest.getChannel (channel);

    if (version >= firstNormalisedVersion && amounts.normalised)
    {
        for (int i = 0; i < count;)
        {
            // An amount holds for one segment, so the run is cut at segment borders. If segments
            // have 1024 samples, 100 samples from position 1000 are converted as 24 and then 76,
            // each with its own gain.
            const int position = amounts.normalisationOffset + destIndex + i;
            const int segmentEnd = (position / samplesPerSegment + 1) * samplesPerSegment;
            const int length = std::min (count - i, segmentEnd - position);
            // The amount is a number of halvings: 3 divides the gain by 8. The cap at 16 keeps the
            // shift below defined for any stored byte.
            const int shift = std::min ((int) amounts.getAmountForSample (destIndex + i), 16);
            const float gain = int16ToFloat / (float) (1 << shift);

            convertToFloat (d + i, source + i, length, gain, vectorLevel);
            i += length;
        }

        return;
    }

    convertToFloat (d, source, count, int16ToFloat, vectorLevel);
}

#if defined (__x86_64__) && (defined (__GNUC__) || defined (__clang__))
namespace
{
    /** Sixteen samples per step: widened to 32 bits, converted and scaled as the scalar loop
        does (one rounding, in the multiply).
    */
    __attribute__ ((target ("avx2")))
    int convertToFloatAvx2 (float* d, const std::int16_t* source, int count, float gain) noexcept
    {
        const auto g = _mm256_set1_ps (gain);
        int i = 0;

        // Fewer than 16 remaining samples are left to the scalar loop of the caller: of 40
        // samples, 32 are done here.
        for (; i + 16 <= count; i += 16)
        {
            const auto low = _mm256_cvtepi32_ps (_mm256_cvtepi16_epi32 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (source + i))));
            const auto high = _mm256_cvtepi32_ps (_mm256_cvtepi16_epi32 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (source + i + 8))));
            _mm256_storeu_ps (d + i, _mm256_mul_ps (low, g));
            _mm256_storeu_ps (d + i + 8, _mm256_mul_ps (high, g));
        }

        return i;
    }
} // namespace
#endif

void MavoBlockDecoder::convertToFloat (float* d, const std::int16_t* source, int count, float gain, VectorLevel level) noexcept
{
    int i = 0;

   #if defined (__x86_64__) && (defined (__GNUC__) || defined (__clang__))
    if (level == VectorLevel::avx2)
        i = convertToFloatAvx2 (d, source, count, gain);
   #else
    (void) level;
   #endif

    // Finishes what the vector loop left, or does the whole run when i is still 0. Both convert
    // first and multiply once, so the level doesn't change the result.
    for (; i < count; ++i)
        d[i] = (float) source[i] * gain;
}

} // namespace mavo
