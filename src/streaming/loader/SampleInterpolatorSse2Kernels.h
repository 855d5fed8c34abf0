/*
 * Interpolates linearly between neighbouring samples at fractional positions, writing four output
 * values per pass. Both drivers feed fourSse2(), one with evenly spaced positions it computes
 * itself, the other with a list it checks against a limit. The loadPairs() overloads hide the
 * sample format, so the arithmetic is the same for float and 16-bit data. What does not fill a
 * group of four goes to the scalar kernels.
 */
#pragma once

/*  The SSE2 kernels of SampleInterpolator (the ssse3 level): four positions at a time.
    Only SampleInterpolator.cpp includes it.
*/

#include "streaming/loader/SampleInterpolatorKernels.h"

#ifdef KOBU_INTERPOLATOR_VECTORS

namespace kobu::sampleInterpolatorKernels
{
    /** The samples at four indices and the ones after them, as floats. */
    inline void loadPairs (const float* d, const int* index, __m128& a, __m128& b) noexcept
    {
        // Each half-register load takes d[i] and d[i + 1], so the sample after every index must be
        // readable too.
        __m128 p01 = _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (d + index[0]));
        p01 = _mm_loadh_pi (p01, reinterpret_cast<const __m64*> (d + index[1]));
        __m128 p23 = _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (d + index[2]));
        p23 = _mm_loadh_pi (p23, reinterpret_cast<const __m64*> (d + index[3]));
        // The even lanes are the samples at the indices, the odd lanes their successors, both in
        // index order.
        a = _mm_shuffle_ps (p01, p23, _MM_SHUFFLE (2, 0, 2, 0));
        b = _mm_shuffle_ps (p01, p23, _MM_SHUFFLE (3, 1, 3, 1));
    }

    inline void loadPairs (const std::int16_t* d, const int* index, __m128& a, __m128& b) noexcept
    {
        // Two neighbouring 16-bit samples in one 32-bit lane, the first in its low half.
        std::int32_t w[4];

        // An index may be odd, so the pair need not be aligned for a 32-bit read; memcpy allows
        // that.
        for (int k = 0; k < 4; ++k)
            std::memcpy (w + k, d + index[k], sizeof (std::int32_t));

        const __m128i v = _mm_set_epi32 (w[3], w[2], w[1], w[0]);
        const __m128 scale = _mm_set1_ps (mavo::StreamFormat::int16ToFloat);
        // Shifting up and arithmetically down again sign-extends the low half: the lane 0x0003FFFE
        // gives -2 here and 3 for b.
        a = _mm_mul_ps (_mm_cvtepi32_ps (_mm_srai_epi32 (_mm_slli_epi32 (v, 16), 16)), scale);
        b = _mm_mul_ps (_mm_cvtepi32_ps (_mm_srai_epi32 (v, 16)), scale);
    }

    /** Four positions inside the data, with SSE2. */
    template <Outputs outputs, typename Sample>
    inline void fourSse2 (const Sample* d0, const Sample* d1, __m128d pa, __m128d pb, float* left, float* right) noexcept
    {
        // Truncation equals rounding down only for positions from zero up, which the callers must
        // ensure.
        const __m128i ia = _mm_cvttpd_epi32 (pa);
        const __m128i ib = _mm_cvttpd_epi32 (pb);
        alignas (16) int index[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (index), _mm_unpacklo_epi64 (ia, ib));

        // The whole part is subtracted in double, before narrowing to float, so the fraction stays
        // precise at large positions.
        const __m128 f = _mm_movelh_ps (_mm_cvtpd_ps (_mm_sub_pd (pa, _mm_cvtepi32_pd (ia))),
                                        _mm_cvtpd_ps (_mm_sub_pd (pb, _mm_cvtepi32_pd (ib))));
        const __m128 g = _mm_sub_ps (_mm_set1_ps (1.0f), f);

        __m128 a, b;
        loadPairs (d0, index, a, b);
        const __m128 l = _mm_add_ps (_mm_mul_ps (a, g), _mm_mul_ps (b, f));
        _mm_storeu_ps (left, l);

        // With Outputs::left neither branch is compiled, so right may be null; d1 is read for
        // stereo only.
        if constexpr (outputs == Outputs::shared)
        {
            _mm_storeu_ps (right, l);
        }
        else if constexpr (outputs == Outputs::stereo)
        {
            loadPairs (d1, index, a, b);
            _mm_storeu_ps (right, _mm_add_ps (_mm_mul_ps (a, g), _mm_mul_ps (b, f)));
        }
    }

    template <Outputs outputs, typename Sample>
    void sse2Steps (const Sample* d0, const Sample* d1, float* left, float* right, int n, double frac, double step) noexcept
    {
        const __m128d fracs = _mm_set1_pd (frac), steps = _mm_set1_pd (step), four = _mm_set1_pd (4.0);
        __m128d ia = _mm_set_pd (1.0, 0.0), ib = _mm_set_pd (3.0, 2.0);
        int k = 0;

        for (; k + 4 <= n; k += 4)
        {
            // Positions are multiplied out from the counter, so rounding errors do not add up:
            // frac 0.5 and step 1.5 give 0.5, 2, 3.5, 5. Nothing checks them against the data's
            // end.
            fourSse2<outputs> (d0, d1, _mm_add_pd (fracs, _mm_mul_pd (ia, steps)), _mm_add_pd (fracs, _mm_mul_pd (ib, steps)),
                               left + k, outputs == Outputs::left ? nullptr : right + k);
            ia = _mm_add_pd (ia, four);
            ib = _mm_add_pd (ib, four);
        }

        scalarSteps<outputs> (d0, d1, left, right, k, n, frac, step);
    }

    template <Outputs outputs, typename Sample>
    int sse2Positions (const Sample* d0, const Sample* d1, float* left, float* right, const double* positions, int n, int limit) noexcept
    {
        const __m128d zero = _mm_setzero_pd(), end = _mm_set1_pd ((double) limit);
        int k = 0;

        for (; k + 4 <= n; k += 4)
        {
            const __m128d pa = _mm_loadu_pd (positions + k);
            const __m128d pb = _mm_loadu_pd (positions + k + 2);
            // A position just below limit still reads the sample at index limit. NaN fails both
            // comparisons and counts as outside.
            const __m128d inside = _mm_and_pd (_mm_and_pd (_mm_cmpge_pd (pa, zero), _mm_cmplt_pd (pa, end)),
                                               _mm_and_pd (_mm_cmpge_pd (pb, zero), _mm_cmplt_pd (pb, end)));

            // One position outside rejects its whole group before anything is written; the scalar
            // kernel then starts at that group's first position.
            if (_mm_movemask_pd (inside) != 3)
                break;

            fourSse2<outputs> (d0, d1, pa, pb, left + k, outputs == Outputs::left ? nullptr : right + k);
        }

        // The pointers are already advanced by k, so k is added back to the result.
        return k + checkedPositions<outputs> (d0, d1, left + k, outputs == Outputs::left ? nullptr : right + k,
                                              positions + k, n - k, limit);
    }
} // namespace kobu::sampleInterpolatorKernels

#endif
