#include "streaming/loader/SampleInterpolator.h"

#include "streaming/codec/StreamFormat.h"

#include <cstring>
#include <type_traits>

#if defined (__x86_64__) && (defined (__GNUC__) || defined (__clang__))
 #define KOBU_INTERPOLATOR_VECTORS 1
 #include <immintrin.h>
 #define KOBU_AVX2_FUNCTION __attribute__ ((target ("avx2")))
 #define KOBU_AVX512_FUNCTION __attribute__ ((target ("avx512f")))
#endif

namespace kobu
{

// Named rather than anonymous: unity builds put this file beside others.
namespace sampleInterpolatorKernels
{
    /** Which outputs a run writes: the left only, both from one channel of data (computed
        once), or both from two channels.
    */
    enum class Outputs { left, shared, stereo };

    inline float toFloat (float v) noexcept         { return v; }
    inline float toFloat (std::int16_t v) noexcept  { return (float) v * mavo::StreamFormat::int16ToFloat; }

    template <typename Sample>
    inline float lineAt (const Sample* d, int index, float f) noexcept
    {
        return toFloat (d[index]) * (1.0f - f) + toFloat (d[index + 1]) * f;
    }

    /** One position known to lie inside the data. */
    template <Outputs outputs, typename Sample>
    inline void writeOne (const Sample* d0, const Sample* d1, double position, float* left, float* right, int k) noexcept
    {
        const int index = (int) position;
        const float f = (float) (position - (double) index);
        left[k] = lineAt (d0, index, f);

        if constexpr (outputs == Outputs::shared)
            right[k] = left[k];
        else if constexpr (outputs == Outputs::stereo)
            right[k] = lineAt (d1, index, f);
    }

    inline bool isInside (double position, int limit) noexcept
    {
        return position >= 0.0 && position < (double) limit;
    }

    /** Positions one at a time, each checked: the fallback of every level. */
    template <Outputs outputs, typename Sample>
    int checkedPositions (const Sample* d0, const Sample* d1, float* left, float* right,
                          const double* positions, int n, int limit) noexcept
    {
        for (int k = 0; k < n; ++k)
        {
            if (! isInside (positions[k], limit))
                return k;

            writeOne<outputs> (d0, d1, positions[k], left, right, k);
        }

        return n;
    }

    /** A constant step that cannot be counted ahead (negative or not finite). */
    template <Outputs outputs, typename Sample>
    int checkedSteps (const Sample* d0, const Sample* d1, float* left, float* right,
                      int n, double frac, double step, int limit) noexcept
    {
        for (int k = 0; k < n; ++k)
        {
            const double position = frac + (double) k * step;

            if (! isInside (position, limit))
                return k;

            writeOne<outputs> (d0, d1, position, left, right, k);
        }

        return n;
    }

    template <Outputs outputs, typename Sample>
    void scalarSteps (const Sample* d0, const Sample* d1, float* left, float* right,
                      int from, int to, double frac, double step) noexcept
    {
        for (int k = from; k < to; ++k)
            writeOne<outputs> (d0, d1, frac + (double) k * step, left, right, k);
    }

    //==============================================================================
   #ifdef KOBU_INTERPOLATOR_VECTORS
    /** The samples at four indices and the ones after them, as floats. */
    inline void loadPairs (const float* d, const int* index, __m128& a, __m128& b) noexcept
    {
        __m128 p01 = _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (d + index[0]));
        p01 = _mm_loadh_pi (p01, reinterpret_cast<const __m64*> (d + index[1]));
        __m128 p23 = _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (d + index[2]));
        p23 = _mm_loadh_pi (p23, reinterpret_cast<const __m64*> (d + index[3]));
        a = _mm_shuffle_ps (p01, p23, _MM_SHUFFLE (2, 0, 2, 0));
        b = _mm_shuffle_ps (p01, p23, _MM_SHUFFLE (3, 1, 3, 1));
    }

    inline void loadPairs (const std::int16_t* d, const int* index, __m128& a, __m128& b) noexcept
    {
        // Two neighbouring 16-bit samples in one 32-bit lane, the first in its low half.
        std::int32_t w[4];

        for (int k = 0; k < 4; ++k)
            std::memcpy (w + k, d + index[k], sizeof (std::int32_t));

        const __m128i v = _mm_set_epi32 (w[3], w[2], w[1], w[0]);
        const __m128 scale = _mm_set1_ps (mavo::StreamFormat::int16ToFloat);
        a = _mm_mul_ps (_mm_cvtepi32_ps (_mm_srai_epi32 (_mm_slli_epi32 (v, 16), 16)), scale);
        b = _mm_mul_ps (_mm_cvtepi32_ps (_mm_srai_epi32 (v, 16)), scale);
    }

    /** Four positions inside the data, with SSE2. */
    template <Outputs outputs, typename Sample>
    inline void fourSse2 (const Sample* d0, const Sample* d1, __m128d pa, __m128d pb, float* left, float* right) noexcept
    {
        const __m128i ia = _mm_cvttpd_epi32 (pa);
        const __m128i ib = _mm_cvttpd_epi32 (pb);
        alignas (16) int index[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (index), _mm_unpacklo_epi64 (ia, ib));

        const __m128 f = _mm_movelh_ps (_mm_cvtpd_ps (_mm_sub_pd (pa, _mm_cvtepi32_pd (ia))),
                                        _mm_cvtpd_ps (_mm_sub_pd (pb, _mm_cvtepi32_pd (ib))));
        const __m128 g = _mm_sub_ps (_mm_set1_ps (1.0f), f);

        __m128 a, b;
        loadPairs (d0, index, a, b);
        const __m128 l = _mm_add_ps (_mm_mul_ps (a, g), _mm_mul_ps (b, f));
        _mm_storeu_ps (left, l);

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
            const __m128d inside = _mm_and_pd (_mm_and_pd (_mm_cmpge_pd (pa, zero), _mm_cmplt_pd (pa, end)),
                                               _mm_and_pd (_mm_cmpge_pd (pb, zero), _mm_cmplt_pd (pb, end)));

            if (_mm_movemask_pd (inside) != 3)
                break;

            fourSse2<outputs> (d0, d1, pa, pb, left + k, outputs == Outputs::left ? nullptr : right + k);
        }

        return k + checkedPositions<outputs> (d0, d1, left + k, outputs == Outputs::left ? nullptr : right + k,
                                              positions + k, n - k, limit);
    }

    //==============================================================================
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
   #endif

    //==============================================================================
    template <Outputs outputs, typename Sample>
    int constantStep (SampleInterpolator::Level level, const Sample* d0, const Sample* d1, float* left, float* right,
                      int numSamples, double frac, double step, int limit) noexcept
    {
        if (! (frac >= 0.0 && step >= 0.0 && frac + step < 1.0e15))
            return checkedSteps<outputs> (d0, d1, left, right, numSamples, frac, step, limit);

        // Positions only grow: the run is as long as the positions below the limit.
        const int n = SampleInterpolator::countPositionsBelow (frac, step, numSamples, limit);

       #ifdef KOBU_INTERPOLATOR_VECTORS
        if (level == SampleInterpolator::Level::avx512)
        {
            avx512Steps<outputs> (d0, d1, left, right, n, frac, step, limit);
            return n;
        }

        if (level == SampleInterpolator::Level::avx2)
        {
            avx2Steps<outputs> (d0, d1, left, right, n, frac, step, limit);
            return n;
        }

        if (level == SampleInterpolator::Level::ssse3)
        {
            sse2Steps<outputs> (d0, d1, left, right, n, frac, step);
            return n;
        }
       #else
        (void) level;
       #endif

        scalarSteps<outputs> (d0, d1, left, right, 0, n, frac, step);
        return n;
    }

    template <Outputs outputs, typename Sample>
    int givenPositions (SampleInterpolator::Level level, const Sample* d0, const Sample* d1, float* left, float* right,
                        const double* positions, int numSamples, int limit) noexcept
    {
       #ifdef KOBU_INTERPOLATOR_VECTORS
        if (level == SampleInterpolator::Level::avx512)
        {
            // The group that holds a position outside the data, and those after it, one by one.
            const int k = avx512Positions<outputs> (d0, d1, left, right, positions, numSamples, limit);
            return k + checkedPositions<outputs> (d0, d1, left + k, outputs == Outputs::left ? nullptr : right + k,
                                                  positions + k, numSamples - k, limit);
        }

        if (level == SampleInterpolator::Level::avx2)
            return avx2Positions<outputs> (d0, d1, left, right, positions, numSamples, limit);

        if (level == SampleInterpolator::Level::ssse3)
            return sse2Positions<outputs> (d0, d1, left, right, positions, numSamples, limit);
       #else
        (void) level;
       #endif

        return checkedPositions<outputs> (d0, d1, left, right, positions, numSamples, limit);
    }

    template <typename Sample>
    int dispatchConstant (SampleInterpolator::Level level, const Sample* d0, const Sample* d1, float* left, float* right,
                          int numSamples, double frac, double step, int limit) noexcept
    {
        if (numSamples <= 0 || limit <= 0)
            return 0;

        if (right == nullptr)
            return constantStep<Outputs::left> (level, d0, d1, left, right, numSamples, frac, step, limit);

        if (d1 == d0)
            return constantStep<Outputs::shared> (level, d0, d1, left, right, numSamples, frac, step, limit);

        return constantStep<Outputs::stereo> (level, d0, d1, left, right, numSamples, frac, step, limit);
    }

    template <typename Sample>
    int dispatchPositions (SampleInterpolator::Level level, const Sample* d0, const Sample* d1, float* left, float* right,
                           const double* positions, int numSamples, int limit) noexcept
    {
        if (numSamples <= 0 || limit <= 0)
            return 0;

        if (right == nullptr)
            return givenPositions<Outputs::left> (level, d0, d1, left, right, positions, numSamples, limit);

        if (d1 == d0)
            return givenPositions<Outputs::shared> (level, d0, d1, left, right, positions, numSamples, limit);

        return givenPositions<Outputs::stereo> (level, d0, d1, left, right, positions, numSamples, limit);
    }
} // namespace sampleInterpolatorKernels

//==============================================================================
int SampleInterpolator::countPositionsBelow (double frac, double step, int numSamples, int limit) noexcept
{
    const auto at = [frac, step] (int i) { return frac + (double) i * step; };

    if (numSamples <= 0 || ! (at (0) < (double) limit))
        return 0;

    if (at (numSamples - 1) < (double) limit)
        return numSamples;

    // at (low) lies below the limit, at (high) does not.
    int low = 0, high = numSamples - 1;

    while (high - low > 1)
    {
        const int mid = low + (high - low) / 2;
        (at (mid) < (double) limit ? low : high) = mid;
    }

    return high;
}

int SampleInterpolator::renderConstantStep (Level level, const float* d0, const float* d1, float* left, float* right,
                                            int numSamples, double frac, double step, int limit) noexcept
{
    return sampleInterpolatorKernels::dispatchConstant (level, d0, d1, left, right, numSamples, frac, step, limit);
}

int SampleInterpolator::renderConstantStep (Level level, const std::int16_t* d0, const std::int16_t* d1, float* left, float* right,
                                            int numSamples, double frac, double step, int limit) noexcept
{
    return sampleInterpolatorKernels::dispatchConstant (level, d0, d1, left, right, numSamples, frac, step, limit);
}

int SampleInterpolator::renderPositions (Level level, const float* d0, const float* d1, float* left, float* right,
                                         const double* positions, int numSamples, int limit) noexcept
{
    return sampleInterpolatorKernels::dispatchPositions (level, d0, d1, left, right, positions, numSamples, limit);
}

int SampleInterpolator::renderPositions (Level level, const std::int16_t* d0, const std::int16_t* d1, float* left, float* right,
                                         const double* positions, int numSamples, int limit) noexcept
{
    return sampleInterpolatorKernels::dispatchPositions (level, d0, d1, left, right, positions, numSamples, limit);
}

} // namespace kobu
