#pragma once

/*  The scalar kernels of SampleInterpolator, on which the vector forms build: the fallback of every
    level. Only SampleInterpolator.cpp and the kernel headers beside this one include it.
*/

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
} // namespace sampleInterpolatorKernels

} // namespace kobu
