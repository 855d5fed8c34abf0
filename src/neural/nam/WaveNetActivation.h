#pragma once

#include <cmath>

#if defined (__SSE__) || defined (_M_X64)
 #include <xmmintrin.h>
 #define KOBU_WAVENET_SSE 1
#else
 #define KOBU_WAVENET_SSE 0
#endif

namespace kobu::nam
{

/** The tanh approximation of the WaveNet layers:

        t = (0.18342824 z^2 + 1) z,   s = t^2 + 1,   act (z) = t / sqrt (s)

    with 1 / sqrt (s) taken from the processor's reciprocal-square-root estimate and one
    Newton-Raphson step, r1 = -0.5 r0 (s r0^2 - 3). It is odd, increasing and bounded by +-1,
    and stays within about 0.0036 of tanh.
*/
struct WaveNetActivation
{
    /** The float with the bits 0x3E3BD49D. */
    static constexpr float cubic = 0.18342824f;

    static float apply (float z) noexcept
    {
        const auto t = ((z * z) * cubic + 1.0f) * z;
        const auto s = t * t + 1.0f;

       #if KOBU_WAVENET_SSE
        const auto r0 = _mm_cvtss_f32 (_mm_rsqrt_ss (_mm_set_ss (s)));
       #else
        const auto r0 = 1.0f / std::sqrt (s);
       #endif

        const auto r1 = (r0 * -0.5f) * ((s * r0) * r0 - 3.0f);
        return r1 * t;
    }

    /** Four values in place, a multiple of four in all. */
    static void apply (float* x, int n) noexcept
    {
       #if KOBU_WAVENET_SSE
        const auto c = _mm_set1_ps (cubic), one = _mm_set1_ps (1.0f), half = _mm_set1_ps (-0.5f), three = _mm_set1_ps (3.0f);

        for (int i = 0; i < n; i += 4)
        {
            const auto z = _mm_load_ps (x + i);
            const auto t = _mm_mul_ps (_mm_add_ps (_mm_mul_ps (_mm_mul_ps (z, z), c), one), z);
            const auto s = _mm_add_ps (_mm_mul_ps (t, t), one);
            const auto r0 = _mm_rsqrt_ps (s);
            const auto r1 = _mm_mul_ps (_mm_mul_ps (r0, half), _mm_sub_ps (_mm_mul_ps (_mm_mul_ps (s, r0), r0), three));
            _mm_store_ps (x + i, _mm_mul_ps (r1, t));
        }
       #else
        for (int i = 0; i < n; ++i)
            x[i] = apply (x[i]);
       #endif
    }
};

} // namespace kobu::nam
