#pragma once

/*  The AVX2 kernels of SampleInterpolator: eight positions at a time.
    Only SampleInterpolator.cpp includes it.
*/

#include "streaming/loader/SampleInterpolatorKernels.h"

#ifdef KOBU_INTERPOLATOR_VECTORS

namespace kobu::sampleInterpolatorKernels
{
    /** Eight samples of the data from index on, as floats. */
    KOBU_AVX2_FUNCTION inline __m256 loadEight (const float* d, int index) noexcept
    {
        return _mm256_loadu_ps (d + index);
    }

    KOBU_AVX2_FUNCTION inline __m256 loadEight (const std::int16_t* d, int index) noexcept
    {
        const __m128i v = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (d + index));
        return _mm256_mul_ps (_mm256_cvtepi32_ps (_mm256_cvtepi16_epi32 (v)), _mm256_set1_ps (mavo::StreamFormat::int16ToFloat));
    }

    /** The samples at eight indices and the ones after them, one lane each. */
    KOBU_AVX2_FUNCTION inline void gatherPairs (const float* d, __m256i index, __m256& a, __m256& b) noexcept
    {
        a = _mm256_i32gather_ps (d, index, 4);
        b = _mm256_i32gather_ps (d + 1, index, 4);
    }

    /** Two neighbouring 16-bit samples in each 32-bit lane, the first in its low half, as the
        first samples and the ones after them.
    */
    KOBU_AVX2_FUNCTION inline void splitPairs (__m256i v, __m256& a, __m256& b) noexcept
    {
        const __m256 scale = _mm256_set1_ps (mavo::StreamFormat::int16ToFloat);
        a = _mm256_mul_ps (_mm256_cvtepi32_ps (_mm256_srai_epi32 (_mm256_slli_epi32 (v, 16), 16)), scale);
        b = _mm256_mul_ps (_mm256_cvtepi32_ps (_mm256_srai_epi32 (v, 16)), scale);
    }

    KOBU_AVX2_FUNCTION inline void gatherPairs (const std::int16_t* d, __m256i index, __m256& a, __m256& b) noexcept
    {
        splitPairs (_mm256_i32gather_epi32 (reinterpret_cast<const int*> (d), index, 2), a, b);
    }

    /** How a group of eight positions reads its samples from windows: from one
        window of eight samples at the group's first index, which holds every index and the one
        after it; from that window and the one a sample later, the first holding every index
        and the second every index after one (a pair of windows, no blend); or from two windows
        of eight side by side, blended by each index. At a step of about 1 the pair is checked
        group by group (shiftedPairChecked): a group that the rounding of its positions reaches
        past the pair reads side by side.
    */
    enum class WindowReads { one, shiftedPair, shiftedPairChecked, sideBySide };

    /** The line at eight positions of one channel, read from windows known to hold them. */
    template <WindowReads reads, typename Sample>
    KOBU_AVX2_FUNCTION inline __m256 eightFromWindows (const Sample* d, int first, __m256i rel, __m256i rel1,
                                                       __m256 f, __m256 g) noexcept
    {
        if constexpr (reads == WindowReads::sideBySide && std::is_same_v<Sample, std::int16_t>)
        {
            // Sixteen 16-bit samples from the first index on, read as eight neighbouring pairs
            // in 32-bit lanes from the first index and from the one after it: the pair of an
            // even rel lies in the first read, that of an odd rel in the second, at rel / 2.
            const __m256i even = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (d + first));
            const __m256i odd = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (d + first + 1));
            const __m256i half = _mm256_srli_epi32 (rel, 1);
            const __m256 oddLanes = _mm256_castsi256_ps (_mm256_slli_epi32 (rel, 31));
            const __m256i v = _mm256_castps_si256 (_mm256_blendv_ps (_mm256_castsi256_ps (_mm256_permutevar8x32_epi32 (even, half)),
                                                                      _mm256_castsi256_ps (_mm256_permutevar8x32_epi32 (odd, half)),
                                                                      oddLanes));
            __m256 a, b;
            splitPairs (v, a, b);
            return _mm256_add_ps (_mm256_mul_ps (a, g), _mm256_mul_ps (b, f));
        }

        __m256 a, b;
        const __m256 w0 = loadEight (d, first);

        if constexpr (reads == WindowReads::one)
        {
            a = _mm256_permutevar8x32_ps (w0, rel);
            b = _mm256_permutevar8x32_ps (w0, rel1);
        }
        else if constexpr (reads == WindowReads::shiftedPair || reads == WindowReads::shiftedPairChecked)
        {
            // The sample after index first + rel is at rel in the window a sample later.
            a = _mm256_permutevar8x32_ps (w0, rel);
            b = _mm256_permutevar8x32_ps (loadEight (d, first + 1), rel);
        }
        else
        {
            const __m256 w1 = loadEight (d, first + 8);
            const __m256i seven = _mm256_set1_epi32 (7);
            a = _mm256_blendv_ps (_mm256_permutevar8x32_ps (w0, rel), _mm256_permutevar8x32_ps (w1, rel),
                                  _mm256_castsi256_ps (_mm256_cmpgt_epi32 (rel, seven)));
            b = _mm256_blendv_ps (_mm256_permutevar8x32_ps (w0, rel1), _mm256_permutevar8x32_ps (w1, rel1),
                                  _mm256_castsi256_ps (_mm256_cmpgt_epi32 (rel1, seven)));
        }

        return _mm256_add_ps (_mm256_mul_ps (a, g), _mm256_mul_ps (b, f));
    }

    /** Where eight positions read: from one window of eight samples (windows = 1), a window and
        the one a sample later (3), two side by side (2), or pairs (0).
    */
    struct EightReads
    {
        __m256i index, rel, rel1;
        __m256 f, g, high, high1;
        int first, windows;
    };

    KOBU_AVX2_FUNCTION inline EightReads findReads (__m256d pa, __m256d pb, int limit) noexcept
    {
        EightReads r;
        const __m128i ia = _mm256_cvttpd_epi32 (pa);
        const __m128i ib = _mm256_cvttpd_epi32 (pb);
        const __m128 fa = _mm256_cvtpd_ps (_mm256_sub_pd (pa, _mm256_cvtepi32_pd (ia)));
        const __m128 fb = _mm256_cvtpd_ps (_mm256_sub_pd (pb, _mm256_cvtepi32_pd (ib)));
        r.f = _mm256_insertf128_ps (_mm256_castps128_ps256 (fa), fb, 1);
        r.g = _mm256_sub_ps (_mm256_set1_ps (1.0f), r.f);
        r.index = _mm256_inserti128_si256 (_mm256_castsi128_si256 (ia), ib, 1);
        r.first = _mm_cvtsi128_si32 (ia);

        // Every index relative to the first, and the one after it: all within [0, 7] for one
        // window, every index within [0, 7] for a window and the next, all within [0, 15] for
        // two side by side (the samples of a window must lie inside the data).
        r.rel = _mm256_sub_epi32 (r.index, _mm256_set1_epi32 (r.first));
        r.rel1 = _mm256_add_epi32 (r.rel, _mm256_set1_epi32 (1));
        const __m256i below = _mm256_cmpgt_epi32 (_mm256_setzero_si256(), r.rel);
        const __m256i pastOne = _mm256_or_si256 (below, _mm256_cmpgt_epi32 (r.rel1, _mm256_set1_epi32 (7)));
        const __m256i pastTwo = _mm256_or_si256 (below, _mm256_cmpgt_epi32 (r.rel1, _mm256_set1_epi32 (15)));

        if (_mm256_testz_si256 (pastOne, pastOne) && r.first + 7 <= limit)
        {
            r.windows = 1;
        }
        else if (const __m256i pastPair = _mm256_or_si256 (below, _mm256_cmpgt_epi32 (r.rel, _mm256_set1_epi32 (7)));
                 _mm256_testz_si256 (pastPair, pastPair) && r.first + 8 <= limit)
        {
            // Every index within seven of the first: the window a sample later holds the
            // sample after each.
            r.windows = 3;
        }
        else if (_mm256_testz_si256 (pastTwo, pastTwo) && r.first + 15 <= limit)
        {
            r.windows = 2;
            r.high = _mm256_castsi256_ps (_mm256_cmpgt_epi32 (r.rel, _mm256_set1_epi32 (7)));
            r.high1 = _mm256_castsi256_ps (_mm256_cmpgt_epi32 (r.rel1, _mm256_set1_epi32 (7)));
        }
        else
        {
            r.windows = 0;
        }

        return r;
    }

    /** The line at the eight positions of one channel. */
    template <typename Sample>
    KOBU_AVX2_FUNCTION inline __m256 eightLines (const Sample* d, const EightReads& r) noexcept
    {
        if (r.windows == 1)
            return eightFromWindows<WindowReads::one> (d, r.first, r.rel, r.rel1, r.f, r.g);

        if (r.windows == 3)
            return eightFromWindows<WindowReads::shiftedPair> (d, r.first, r.rel, r.rel1, r.f, r.g);

        __m256 a, b;

        if (r.windows == 2)
        {
            // The permutation reads the low three bits of each index: rel - 8 in the second.
            const __m256 w0 = loadEight (d, r.first);
            const __m256 w1 = loadEight (d, r.first + 8);
            a = _mm256_blendv_ps (_mm256_permutevar8x32_ps (w0, r.rel), _mm256_permutevar8x32_ps (w1, r.rel), r.high);
            b = _mm256_blendv_ps (_mm256_permutevar8x32_ps (w0, r.rel1), _mm256_permutevar8x32_ps (w1, r.rel1), r.high1);
        }
        else
        {
            gatherPairs (d, r.index, a, b);
        }

        return _mm256_add_ps (_mm256_mul_ps (a, r.g), _mm256_mul_ps (b, r.f));
    }

    template <Outputs outputs, typename Sample>
    KOBU_AVX2_FUNCTION inline void eightAvx2 (const Sample* d0, const Sample* d1, __m256d pa, __m256d pb,
                                             float* left, float* right, int limit) noexcept
    {
        const auto reads = findReads (pa, pb, limit);
        const __m256 l = eightLines (d0, reads);
        _mm256_storeu_ps (left, l);

        if constexpr (outputs == Outputs::shared)
            _mm256_storeu_ps (right, l);
        else if constexpr (outputs == Outputs::stereo)
            _mm256_storeu_ps (right, eightLines (d1, reads));
    }

    /** Eight positions too far apart for windows, read in pairs without looking for any. */
    template <Outputs outputs, typename Sample>
    KOBU_AVX2_FUNCTION inline void eightPairsAvx2 (const Sample* d0, const Sample* d1, __m256d pa, __m256d pb,
                                                  float* left, float* right) noexcept
    {
        const __m128i ia = _mm256_cvttpd_epi32 (pa);
        const __m128i ib = _mm256_cvttpd_epi32 (pb);
        const __m128 fa = _mm256_cvtpd_ps (_mm256_sub_pd (pa, _mm256_cvtepi32_pd (ia)));
        const __m128 fb = _mm256_cvtpd_ps (_mm256_sub_pd (pb, _mm256_cvtepi32_pd (ib)));
        const __m256 f = _mm256_insertf128_ps (_mm256_castps128_ps256 (fa), fb, 1);
        const __m256 g = _mm256_sub_ps (_mm256_set1_ps (1.0f), f);
        const __m256i index = _mm256_inserti128_si256 (_mm256_castsi128_si256 (ia), ib, 1);

        __m256 a, b;
        gatherPairs (d0, index, a, b);
        const __m256 l = _mm256_add_ps (_mm256_mul_ps (a, g), _mm256_mul_ps (b, f));
        _mm256_storeu_ps (left, l);

        if constexpr (outputs == Outputs::shared)
        {
            _mm256_storeu_ps (right, l);
        }
        else if constexpr (outputs == Outputs::stereo)
        {
            gatherPairs (d1, index, a, b);
            _mm256_storeu_ps (right, _mm256_add_ps (_mm256_mul_ps (a, g), _mm256_mul_ps (b, f)));
        }
    }

    /** One group of eight positions, read from windows known to hold them, written out. */
    template <Outputs outputs, WindowReads reads, typename Sample>
    KOBU_AVX2_FUNCTION inline void eightWindowLines (const Sample* d0, const Sample* d1, float* left, float* right,
                                                     int first, __m256i rel, __m256i rel1, __m256 f, __m256 g) noexcept
    {
        const __m256 l = eightFromWindows<reads> (d0, first, rel, rel1, f, g);
        _mm256_storeu_ps (left, l);

        if constexpr (outputs == Outputs::shared)
            _mm256_storeu_ps (right, l);
        else if constexpr (outputs == Outputs::stereo)
            _mm256_storeu_ps (right, eightFromWindows<reads> (d1, first, rel, rel1, f, g));
    }

    /** Groups of eight positions of a step small enough that each group's samples lie in the
        windows that reads names, from its first index on; the caller has made sure that the
        last group's windows lie inside the data. Returns the samples written.
    */
    template <Outputs outputs, WindowReads reads, typename Sample>
    KOBU_AVX2_FUNCTION int avx2WindowSteps (const Sample* d0, const Sample* d1, float* left, float* right,
                                            int numGroups, double frac, double step) noexcept
    {
        const __m256d fracs = _mm256_set1_pd (frac), steps = _mm256_set1_pd (step), eight = _mm256_set1_pd (8.0);
        const __m256i one = _mm256_set1_epi32 (1), seven = _mm256_set1_epi32 (7);
        const __m256 ones = _mm256_set1_ps (1.0f);
        __m256d ia = _mm256_set_pd (3.0, 2.0, 1.0, 0.0), ib = _mm256_set_pd (7.0, 6.0, 5.0, 4.0);

        for (int group = 0; group < numGroups; ++group)
        {
            const int k = group * 8;
            const __m256d pa = _mm256_add_pd (fracs, _mm256_mul_pd (ia, steps));
            const __m256d pb = _mm256_add_pd (fracs, _mm256_mul_pd (ib, steps));
            ia = _mm256_add_pd (ia, eight);
            ib = _mm256_add_pd (ib, eight);

            const __m128i xa = _mm256_cvttpd_epi32 (pa);
            const __m128i xb = _mm256_cvttpd_epi32 (pb);
            const __m128 fa = _mm256_cvtpd_ps (_mm256_sub_pd (pa, _mm256_cvtepi32_pd (xa)));
            const __m128 fb = _mm256_cvtpd_ps (_mm256_sub_pd (pb, _mm256_cvtepi32_pd (xb)));
            const __m256 f = _mm256_insertf128_ps (_mm256_castps128_ps256 (fa), fb, 1);
            const __m256 g = _mm256_sub_ps (ones, f);
            const __m256i index = _mm256_inserti128_si256 (_mm256_castsi128_si256 (xa), xb, 1);
            const int first = _mm_cvtsi128_si32 (xa);
            const __m256i rel = _mm256_sub_epi32 (index, _mm256_set1_epi32 (first));
            const __m256i rel1 = _mm256_add_epi32 (rel, one);

            if constexpr (reads == WindowReads::shiftedPairChecked)
            {
                // At a step of 1 the rounding of a group's positions can put its last index
                // eight after its first: that group reads from two windows side by side.
                const __m256i past = _mm256_cmpgt_epi32 (rel, seven);

                if (! _mm256_testz_si256 (past, past))
                {
                    eightWindowLines<outputs, WindowReads::sideBySide> (d0, d1, left + k, right + k, first, rel, rel1, f, g);
                    continue;
                }
            }

            eightWindowLines<outputs, reads> (d0, d1, left + k, right + k, first, rel, rel1, f, g);
        }

        return numGroups * 8;
    }

    template <Outputs outputs, typename Sample>
    KOBU_AVX2_FUNCTION void avx2Steps (const Sample* d0, const Sample* d1, float* left, float* right,
                                       int n, double frac, double step, int limit) noexcept
    {
        int k = 0;

        // The indices of eight positions span at most 7 x step + 1: one window holds a group's
        // samples (and the ones after them) below 6/7, two side by side below 2, with a margin
        // for the rounding of the positions. Below a step of 1 every index lies within seven of
        // the first, so that a window and the one a sample later hold them; at 1 itself they
        // do but where a rounding puts a group past them. The groups whose windows lie inside
        // the data run without any other check: those that start 16 samples before its end.
        const double span = 7.0 * step;
        const bool windows = span <= 14.0 - 1.0e-6;

        if (windows && limit > 16)
        {
            const int safe = SampleInterpolator::countPositionsBelow (frac, step, n, limit - 16);
            const int numGroups = (safe < n ? safe : n) / 8;

            if (span <= 6.0 - 1.0e-6)
                k = avx2WindowSteps<outputs, WindowReads::one> (d0, d1, left, right, numGroups, frac, step);
            else if (span <= 7.0 - 1.0e-6)
                k = avx2WindowSteps<outputs, WindowReads::shiftedPair> (d0, d1, left, right, numGroups, frac, step);
            else if (span <= 7.0 + 1.0e-6)
                k = avx2WindowSteps<outputs, WindowReads::shiftedPairChecked> (d0, d1, left, right, numGroups, frac, step);
            else
                k = avx2WindowSteps<outputs, WindowReads::sideBySide> (d0, d1, left, right, numGroups, frac, step);
        }

        const __m256d fracs = _mm256_set1_pd (frac), steps = _mm256_set1_pd (step), eight = _mm256_set1_pd (8.0);
        __m256d ia = _mm256_add_pd (_mm256_set_pd (3.0, 2.0, 1.0, 0.0), _mm256_set1_pd ((double) k));
        __m256d ib = _mm256_add_pd (_mm256_set_pd (7.0, 6.0, 5.0, 4.0), _mm256_set1_pd ((double) k));

        // Past the two windows' bound hardly a group fits the windows: every group reads in
        // pairs straight away, without looking (any read gives the same samples).
        if (! windows)
        {
            for (; k + 8 <= n; k += 8)
            {
                eightPairsAvx2<outputs> (d0, d1, _mm256_add_pd (fracs, _mm256_mul_pd (ia, steps)), _mm256_add_pd (fracs, _mm256_mul_pd (ib, steps)),
                                         left + k, outputs == Outputs::left ? nullptr : right + k);
                ia = _mm256_add_pd (ia, eight);
                ib = _mm256_add_pd (ib, eight);
            }
        }

        for (; k + 8 <= n; k += 8)
        {
            eightAvx2<outputs> (d0, d1, _mm256_add_pd (fracs, _mm256_mul_pd (ia, steps)), _mm256_add_pd (fracs, _mm256_mul_pd (ib, steps)),
                                left + k, outputs == Outputs::left ? nullptr : right + k, limit);
            ia = _mm256_add_pd (ia, eight);
            ib = _mm256_add_pd (ib, eight);
        }

        for (; k < n; ++k)
            writeOne<outputs> (d0, d1, frac + (double) k * step, left, right, k);
    }

    template <Outputs outputs, typename Sample>
    KOBU_AVX2_FUNCTION int avx2Positions (const Sample* d0, const Sample* d1, float* left, float* right,
                                          const double* positions, int n, int limit) noexcept
    {
        const __m256d zero = _mm256_setzero_pd(), end = _mm256_set1_pd ((double) limit);
        int k = 0;

        for (; k + 8 <= n; k += 8)
        {
            const __m256d pa = _mm256_loadu_pd (positions + k);
            const __m256d pb = _mm256_loadu_pd (positions + k + 4);
            const __m256d inside = _mm256_and_pd (_mm256_and_pd (_mm256_cmp_pd (pa, zero, _CMP_GE_OQ), _mm256_cmp_pd (pa, end, _CMP_LT_OQ)),
                                                  _mm256_and_pd (_mm256_cmp_pd (pb, zero, _CMP_GE_OQ), _mm256_cmp_pd (pb, end, _CMP_LT_OQ)));

            if (_mm256_movemask_pd (inside) != 15)
                break;

            eightAvx2<outputs> (d0, d1, pa, pb, left + k, outputs == Outputs::left ? nullptr : right + k, limit);
        }

        for (; k < n; ++k)
        {
            if (! isInside (positions[k], limit))
                return k;

            writeOne<outputs> (d0, d1, positions[k], left, right, k);
        }

        return n;
    }
} // namespace kobu::sampleInterpolatorKernels

#endif
