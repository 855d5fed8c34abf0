#pragma once

/*  The AVX-512 kernels of SampleInterpolator: sixteen positions at a time.
    Only SampleInterpolator.cpp includes it.
*/

#include "streaming/loader/SampleInterpolatorKernels.h"

#ifdef KOBU_INTERPOLATOR_VECTORS

namespace kobu::sampleInterpolatorKernels
{
    //==============================================================================
    /*  The AVX-512 forms read sixteen positions at a time. Their arithmetic is written with the
        rounding forms of the instructions, at the current rounding (the same instructions): GCC
        contracts a plain vector product and sum into a fused multiply-add where the target has
        FMA, as every AVX-512 processor does, and that rounds once where the formula rounds twice.
    */
   #if defined (__GNUC__) && ! defined (__clang__)
    // GCC 12's AVX-512 intrinsics start their results from a deliberately undefined vector,
    // which its uninitialised-value warnings report once the intrinsics are inlined here.
    #pragma GCC diagnostic push
    #pragma GCC diagnostic ignored "-Wuninitialized"
    #pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
   #endif

    KOBU_AVX512_FUNCTION inline __m512d mul512 (__m512d a, __m512d b) noexcept  { return _mm512_mul_round_pd (a, b, _MM_FROUND_CUR_DIRECTION); }
    KOBU_AVX512_FUNCTION inline __m512d add512 (__m512d a, __m512d b) noexcept  { return _mm512_add_round_pd (a, b, _MM_FROUND_CUR_DIRECTION); }
    KOBU_AVX512_FUNCTION inline __m512d sub512 (__m512d a, __m512d b) noexcept  { return _mm512_sub_round_pd (a, b, _MM_FROUND_CUR_DIRECTION); }
    KOBU_AVX512_FUNCTION inline __m512 mul512 (__m512 a, __m512 b) noexcept     { return _mm512_mul_round_ps (a, b, _MM_FROUND_CUR_DIRECTION); }
    KOBU_AVX512_FUNCTION inline __m512 add512 (__m512 a, __m512 b) noexcept     { return _mm512_add_round_ps (a, b, _MM_FROUND_CUR_DIRECTION); }
    KOBU_AVX512_FUNCTION inline __m512 sub512 (__m512 a, __m512 b) noexcept     { return _mm512_sub_round_ps (a, b, _MM_FROUND_CUR_DIRECTION); }

    /** The lanes of a group that hold one of its first count samples (count at most 16). */
    inline __mmask16 firstLanes (int count) noexcept
    {
        return (__mmask16) (count >= 16 ? 0xffffu : (1u << count) - 1u);
    }

    /** Sixteen samples of the data from index on, as floats. */
    KOBU_AVX512_FUNCTION inline __m512 loadSixteen (const float* d, int index) noexcept
    {
        return _mm512_loadu_ps (d + index);
    }

    KOBU_AVX512_FUNCTION inline __m512 loadSixteen (const std::int16_t* d, int index) noexcept
    {
        const __m256i v = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (d + index));
        return mul512 (_mm512_cvtepi32_ps (_mm512_cvtepi16_epi32 (v)), _mm512_set1_ps (mavo::StreamFormat::int16ToFloat));
    }

    /** The samples at sixteen indices and the ones after them, one lane each; the lanes
        outside the mask read nothing.
    */
    KOBU_AVX512_FUNCTION inline void gatherPairs (const float* d, __mmask16 lanes, __m512i index, __m512& a, __m512& b) noexcept
    {
        a = _mm512_mask_i32gather_ps (_mm512_setzero_ps(), lanes, index, d, 4);
        b = _mm512_mask_i32gather_ps (_mm512_setzero_ps(), lanes, index, d + 1, 4);
    }

    KOBU_AVX512_FUNCTION inline void gatherPairs (const std::int16_t* d, __mmask16 lanes, __m512i index, __m512& a, __m512& b) noexcept
    {
        // Two neighbouring 16-bit samples in one 32-bit lane, the first in its low half.
        const __m512i v = _mm512_mask_i32gather_epi32 (_mm512_setzero_si512(), lanes, index, d, 2);
        const __m512 scale = _mm512_set1_ps (mavo::StreamFormat::int16ToFloat);
        a = mul512 (_mm512_cvtepi32_ps (_mm512_srai_epi32 (_mm512_slli_epi32 (v, 16), 16)), scale);
        b = mul512 (_mm512_cvtepi32_ps (_mm512_srai_epi32 (v, 16)), scale);
    }

    /** The indices and fractions of sixteen positions, the first eight in pa. */
    struct SixteenPositions
    {
        __m512i index;
        __m512 f, g;    // the fractions and 1 - f
    };

    KOBU_AVX512_FUNCTION inline SixteenPositions sixteenPositions (__m512d pa, __m512d pb) noexcept
    {
        SixteenPositions p;
        const __m256i xa = _mm512_cvttpd_epi32 (pa);
        const __m256i xb = _mm512_cvttpd_epi32 (pb);
        const __m256 fa = _mm512_cvtpd_ps (sub512 (pa, _mm512_cvtepi32_pd (xa)));
        const __m256 fb = _mm512_cvtpd_ps (sub512 (pb, _mm512_cvtepi32_pd (xb)));
        p.f = _mm512_castpd_ps (_mm512_insertf64x4 (_mm512_castpd256_pd512 (_mm256_castps_pd (fa)), _mm256_castps_pd (fb), 1));
        p.g = sub512 (_mm512_set1_ps (1.0f), p.f);
        p.index = _mm512_inserti64x4 (_mm512_castsi256_si512 (xa), xb, 1);
        return p;
    }

    KOBU_AVX512_FUNCTION inline __m512 lines512 (__m512 a, __m512 b, const SixteenPositions& p) noexcept
    {
        return add512 (mul512 (a, p.g), mul512 (b, p.f));
    }

    /** The line at sixteen positions of one channel, read from windows of sixteen samples
        known to hold them: rel is each index relative to the first, rel1 the one after it.
    */
    template <int windows, typename Sample>
    KOBU_AVX512_FUNCTION inline __m512 windowLines (const Sample* d, int first, __m512i rel, __m512i rel1,
                                                    const SixteenPositions& p) noexcept
    {
        const __m512 w0 = loadSixteen (d, first);

        if constexpr (windows == 1)
        {
            return lines512 (_mm512_permutexvar_ps (rel, w0), _mm512_permutexvar_ps (rel1, w0), p);
        }
        else
        {
            // The permutation picks from the 32 samples of both windows by the low five bits.
            const __m512 w1 = loadSixteen (d, first + 16);
            return lines512 (_mm512_permutex2var_ps (w0, rel, w1), _mm512_permutex2var_ps (w0, rel1, w1), p);
        }
    }

    /** Sixteen positions whose samples lie in the windows from the first one's index on
        (rel: each index relative to it, rel1: the one after); only the lanes of the mask are
        written.
    */
    template <Outputs outputs, int windows, typename Sample>
    KOBU_AVX512_FUNCTION inline void sixteenFromWindows (const Sample* d0, const Sample* d1, const SixteenPositions& p,
                                                         int first, __m512i rel, __m512i rel1,
                                                         float* left, float* right, __mmask16 lanes) noexcept
    {
        const __m512 l = windowLines<windows> (d0, first, rel, rel1, p);
        _mm512_mask_storeu_ps (left, lanes, l);

        if constexpr (outputs == Outputs::shared)
            _mm512_mask_storeu_ps (right, lanes, l);
        else if constexpr (outputs == Outputs::stereo)
            _mm512_mask_storeu_ps (right, lanes, windowLines<windows> (d1, first, rel, rel1, p));
    }

    /** Sixteen positions read in pairs; only the lanes of the mask are read and written. */
    template <Outputs outputs, typename Sample>
    KOBU_AVX512_FUNCTION inline void sixteenPairs (const Sample* d0, const Sample* d1, const SixteenPositions& p,
                                                   float* left, float* right, __mmask16 lanes) noexcept
    {
        __m512 a, b;
        gatherPairs (d0, lanes, p.index, a, b);
        const __m512 l = lines512 (a, b, p);
        _mm512_mask_storeu_ps (left, lanes, l);

        if constexpr (outputs == Outputs::shared)
        {
            _mm512_mask_storeu_ps (right, lanes, l);
        }
        else if constexpr (outputs == Outputs::stereo)
        {
            gatherPairs (d1, lanes, p.index, a, b);
            _mm512_mask_storeu_ps (right, lanes, lines512 (a, b, p));
        }
    }

    /** The first index of sixteen positions, and every index relative to it. */
    KOBU_AVX512_FUNCTION inline int relativeIndices (const SixteenPositions& p, __m512i& rel, __m512i& rel1) noexcept
    {
        const int first = _mm_cvtsi128_si32 (_mm512_castsi512_si128 (p.index));
        rel = _mm512_sub_epi32 (p.index, _mm512_set1_epi32 (first));
        rel1 = _mm512_add_epi32 (rel, _mm512_set1_epi32 (1));
        return first;
    }

    /** Sixteen positions of a constant step small enough for the windows, which lie inside
        the data.
    */
    template <Outputs outputs, int windows, typename Sample>
    KOBU_AVX512_FUNCTION inline void sixteenSteps (const Sample* d0, const Sample* d1, __m512d pa, __m512d pb,
                                                   float* left, float* right, __mmask16 lanes) noexcept
    {
        const auto p = sixteenPositions (pa, pb);
        __m512i rel, rel1;
        const int first = relativeIndices (p, rel, rel1);
        sixteenFromWindows<outputs, windows> (d0, d1, p, first, rel, rel1, left, right, lanes);
    }

    /** Groups of sixteen of the positions frac + k x step (k < n) of a step small enough that
        each group's samples lie in one window (windows = 1) or two (windows = 2) from its first
        index on, as long as the group starts below safe: the positions whose windows lie inside
        the data. The last group may be cut short by n. Returns the samples written.
    */
    template <Outputs outputs, int windows, typename Sample>
    KOBU_AVX512_FUNCTION int avx512WindowSteps (const Sample* d0, const Sample* d1, float* left, float* right,
                                                int n, int safe, double frac, double step) noexcept
    {
        const __m512d fracs = _mm512_set1_pd (frac), steps = _mm512_set1_pd (step), sixteen = _mm512_set1_pd (16.0);
        __m512d ia = _mm512_set_pd (7.0, 6.0, 5.0, 4.0, 3.0, 2.0, 1.0, 0.0);
        __m512d ib = _mm512_set_pd (15.0, 14.0, 13.0, 12.0, 11.0, 10.0, 9.0, 8.0);
        // The groups that start below safe, the whole ones first.
        const int numGroups = ((safe < n ? safe : n) + 15) / 16;
        const int numWhole = numGroups < n / 16 ? numGroups : n / 16;
        int k = 0;

        for (int group = 0; group < numWhole; ++group, k += 16)
        {
            sixteenSteps<outputs, windows> (d0, d1, add512 (fracs, mul512 (ia, steps)), add512 (fracs, mul512 (ib, steps)),
                                            left + k, outputs == Outputs::left ? nullptr : right + k, firstLanes (16));
            ia = add512 (ia, sixteen);
            ib = add512 (ib, sixteen);
        }

        if (numWhole < numGroups)
        {
            sixteenSteps<outputs, windows> (d0, d1, add512 (fracs, mul512 (ia, steps)), add512 (fracs, mul512 (ib, steps)),
                                            left + k, outputs == Outputs::left ? nullptr : right + k, firstLanes (n - k));
            k = n;
        }

        return k;
    }

    /** The positions frac + k x step from k = from to n, sixteen at a time, read in pairs. */
    template <Outputs outputs, typename Sample>
    KOBU_AVX512_FUNCTION void avx512PairSteps (const Sample* d0, const Sample* d1, float* left, float* right,
                                               int from, int n, double frac, double step) noexcept
    {
        const __m512d fracs = _mm512_set1_pd (frac), steps = _mm512_set1_pd (step), sixteen = _mm512_set1_pd (16.0);
        const __m512d start = _mm512_set1_pd ((double) from);
        __m512d ia = add512 (_mm512_set_pd (7.0, 6.0, 5.0, 4.0, 3.0, 2.0, 1.0, 0.0), start);
        __m512d ib = add512 (_mm512_set_pd (15.0, 14.0, 13.0, 12.0, 11.0, 10.0, 9.0, 8.0), start);

        for (int k = from; k < n; k += 16)
        {
            sixteenPairs<outputs> (d0, d1, sixteenPositions (add512 (fracs, mul512 (ia, steps)), add512 (fracs, mul512 (ib, steps))),
                                   left + k, outputs == Outputs::left ? nullptr : right + k, firstLanes (n - k));
            ia = add512 (ia, sixteen);
            ib = add512 (ib, sixteen);
        }
    }

    /** The AVX-512 level of a constant step. Plain code itself, without the AVX-512 target: the
        position count it asks for must not be compiled with fused multiply-adds.
    */
    template <Outputs outputs, typename Sample>
    void avx512Steps (const Sample* d0, const Sample* d1, float* left, float* right,
                      int n, double frac, double step, int limit) noexcept
    {
        // The indices of sixteen positions span at most 15 x step + 1: one window of sixteen
        // samples holds a group's samples (and the ones after them) below 14/15, the 32 samples
        // of two below 2, with a margin for the rounding of the positions. The groups that start
        // a window's reach before the data's end read from windows without any check; the rest,
        // and every group of a faster step, read in pairs.
        const int windows = 15.0 * step <= 14.0 - 1.0e-6 ? 1 : 15.0 * step <= 30.0 - 1.0e-6 ? 2 : 0;
        const int reach = 16 * windows;
        int k = 0;

        if (windows > 0 && limit > reach)
        {
            const int safe = SampleInterpolator::countPositionsBelow (frac, step, n, limit - reach);

            if (windows == 1)
                k = avx512WindowSteps<outputs, 1> (d0, d1, left, right, n, safe, frac, step);
            else
                k = avx512WindowSteps<outputs, 2> (d0, d1, left, right, n, safe, frac, step);
        }

        if (k < n)
            avx512PairSteps<outputs> (d0, d1, left, right, k, n, frac, step);
    }

    /** Sixteen given positions inside the data: read from the windows from the first one's
        index on where all of the mask's lanes lie close after it and the windows inside the
        data, in pairs elsewhere.
    */
    template <Outputs outputs, typename Sample>
    KOBU_AVX512_FUNCTION inline void sixteenGiven (const Sample* d0, const Sample* d1, __m512d pa, __m512d pb,
                                                   float* left, float* right, __mmask16 lanes, int limit) noexcept
    {
        const auto p = sixteenPositions (pa, pb);
        __m512i rel, rel1;
        const int first = relativeIndices (p, rel, rel1);
        const __mmask16 below = _mm512_mask_cmplt_epi32_mask (lanes, rel, _mm512_setzero_si512());
        const __mmask16 pastOne = below | _mm512_mask_cmpgt_epi32_mask (lanes, rel1, _mm512_set1_epi32 (15));
        const __mmask16 pastTwo = below | _mm512_mask_cmpgt_epi32_mask (lanes, rel1, _mm512_set1_epi32 (31));

        if (pastOne == 0 && first + 15 <= limit)
            sixteenFromWindows<outputs, 1> (d0, d1, p, first, rel, rel1, left, right, lanes);
        else if (pastTwo == 0 && first + 31 <= limit)
            sixteenFromWindows<outputs, 2> (d0, d1, p, first, rel, rel1, left, right, lanes);
        else
            sixteenPairs<outputs> (d0, d1, p, left, right, lanes);
    }

    /** The lanes of the mask whose positions lie inside [0, limit). */
    KOBU_AVX512_FUNCTION inline __mmask16 lanesInside (__m512d pa, __m512d pb, __mmask16 lanes, __m512d end) noexcept
    {
        const __m512d zero = _mm512_setzero_pd();
        const auto la = (__mmask8) lanes, lb = (__mmask8) (lanes >> 8);
        const __mmask8 a = _mm512_mask_cmp_pd_mask (_mm512_mask_cmp_pd_mask (la, pa, zero, _CMP_GE_OQ), pa, end, _CMP_LT_OQ);
        const __mmask8 b = _mm512_mask_cmp_pd_mask (_mm512_mask_cmp_pd_mask (lb, pb, zero, _CMP_GE_OQ), pb, end, _CMP_LT_OQ);
        return (__mmask16) (a | (b << 8));
    }

    /** Given positions sixteen at a time up to the first group with one outside the data;
        returns the samples written.
    */
    template <Outputs outputs, typename Sample>
    KOBU_AVX512_FUNCTION int avx512Positions (const Sample* d0, const Sample* d1, float* left, float* right,
                                              const double* positions, int n, int limit) noexcept
    {
        const __m512d end = _mm512_set1_pd ((double) limit);
        int k = 0;

        for (; k + 16 <= n; k += 16)
        {
            const __m512d pa = _mm512_loadu_pd (positions + k);
            const __m512d pb = _mm512_loadu_pd (positions + k + 8);

            if (lanesInside (pa, pb, firstLanes (16), end) != firstLanes (16))
                return k;

            sixteenGiven<outputs> (d0, d1, pa, pb, left + k, outputs == Outputs::left ? nullptr : right + k, firstLanes (16), limit);
        }

        if (k < n)
        {
            // The last few: the lanes past them load nothing.
            const __mmask16 lanes = firstLanes (n - k);
            const __m512d pa = _mm512_maskz_loadu_pd ((__mmask8) lanes, positions + k);
            const __m512d pb = n - k > 8 ? _mm512_maskz_loadu_pd ((__mmask8) (lanes >> 8), positions + k + 8) : _mm512_setzero_pd();

            if (lanesInside (pa, pb, lanes, end) != lanes)
                return k;

            sixteenGiven<outputs> (d0, d1, pa, pb, left + k, outputs == Outputs::left ? nullptr : right + k, lanes, limit);
            k = n;
        }

        return k;
    }

   #if defined (__GNUC__) && ! defined (__clang__)
    #pragma GCC diagnostic pop
   #endif
} // namespace kobu::sampleInterpolatorKernels

#endif
