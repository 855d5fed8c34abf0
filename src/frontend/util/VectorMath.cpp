#include "frontend/util/VectorMath.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if JUCE_INTEL && (defined (__SSE2__) || defined (_M_X64) || defined (_M_AMD64))
 #include <emmintrin.h>
 #define KOBU_VECTOR_MATH_SSE2 1
#else
 #define KOBU_VECTOR_MATH_SSE2 0
#endif

namespace kobu
{

namespace vectorMathHelpers
{
    //==============================================================================
    // The scalar forms: the tail of every array, and the whole array on a processor without
    // the vector unit.

    inline float exp2Value (float v) noexcept
    {
        if (v >= 127.0f)
            return std::numeric_limits<float>::infinity();

        if (v <= -127.0f)
            return 0.0f;

        return std::exp2 (v);
    }

    inline float log2UnitValue (float v) noexcept
    {
        return std::log2 (v) * 0.5f + 0.5f;
    }

    void exp2Scalar (float* data, int numValues) noexcept
    {
        for (int i = 0; i < numValues; ++i)
            data[i] = exp2Value (data[i]);
    }

    void log2ToUnitScalar (float* data, int numValues) noexcept
    {
        for (int i = 0; i < numValues; ++i)
            data[i] = log2UnitValue (data[i]);
    }

   #if KOBU_VECTOR_MATH_SSE2
    //==============================================================================
    // Four values at a time in 128-bit registers.

    /** 2^n for integers n within -126 ... 127, built in the exponent field. */
    inline __m128 powerOfTwo (__m128i n) noexcept
    {
        return _mm_castsi128_ps (_mm_slli_epi32 (_mm_add_epi32 (n, _mm_set1_epi32 (127)), 23));
    }

    /** 2^x: x is split into the nearest integer n and the fraction f in [-0.5, 0.5]; 2^f is
        e^(f ln 2) by its series to the sixth power, 2^n goes to the exponent (in two halves,
        so that results down to 2^-127 come out as denormals instead of wrong numbers).
    */
    inline __m128 exp2Vector (__m128 x) noexcept
    {
        const auto upper = _mm_cmpge_ps (x, _mm_set1_ps (127.0f));
        const auto lower = _mm_cmple_ps (x, _mm_set1_ps (-127.0f));

        const auto clamped = _mm_min_ps (_mm_max_ps (x, _mm_set1_ps (-127.0f)), _mm_set1_ps (127.0f));
        const auto n = _mm_cvtps_epi32 (clamped);                  // round to nearest
        const auto f = _mm_mul_ps (_mm_sub_ps (clamped, _mm_cvtepi32_ps (n)), _mm_set1_ps (0.69314718056f));

        // e^f, f in [-0.3466, 0.3466].
        auto p = _mm_set1_ps (1.0f / 720.0f);
        p = _mm_add_ps (_mm_mul_ps (p, f), _mm_set1_ps (1.0f / 120.0f));
        p = _mm_add_ps (_mm_mul_ps (p, f), _mm_set1_ps (1.0f / 24.0f));
        p = _mm_add_ps (_mm_mul_ps (p, f), _mm_set1_ps (1.0f / 6.0f));
        p = _mm_add_ps (_mm_mul_ps (p, f), _mm_set1_ps (0.5f));
        p = _mm_add_ps (_mm_mul_ps (p, f), _mm_set1_ps (1.0f));
        p = _mm_add_ps (_mm_mul_ps (p, f), _mm_set1_ps (1.0f));

        const auto half = _mm_srai_epi32 (n, 1);
        auto r = _mm_mul_ps (_mm_mul_ps (p, powerOfTwo (half)), powerOfTwo (_mm_sub_epi32 (n, half)));

        r = _mm_or_ps (_mm_andnot_ps (upper, r), _mm_and_ps (upper, _mm_set1_ps (std::numeric_limits<float>::infinity())));
        r = _mm_andnot_ps (lower, r);

        // A NaN stays NaN.
        const auto isNaN = _mm_cmpunord_ps (x, x);
        return _mm_or_ps (_mm_andnot_ps (isNaN, r), _mm_and_ps (isNaN, x));
    }

    /** log2 (v) * 0.5 + 0.5: v = m * 2^e with m in [sqrt 0.5, sqrt 2); ln m = 2 atanh (s),
        s = (m - 1) / (m + 1), by its series to the ninth power. 0 gives -infinity, +infinity
        +infinity, negative values and NaN give NaN.

        The input is taken apart as bits, so that the answer does not depend on the thread's
        denormal modes (the audio thread reads denormals as 0): a denormal's mantissa, an
        integer, is made a float exactly and its exponent moved down by 149.
    */
    inline __m128 log2ToUnitVector (__m128 v) noexcept
    {
        const auto bits = _mm_castps_si128 (v);
        const auto absBits = _mm_and_si128 (bits, _mm_set1_epi32 (0x7fffffff));
        const auto exponentField = _mm_srli_epi32 (absBits, 23);

        const auto isZero = _mm_cmpeq_epi32 (absBits, _mm_setzero_si128());
        const auto isDenormal = _mm_andnot_si128 (isZero, _mm_cmpeq_epi32 (exponentField, _mm_setzero_si128()));
        const auto isNegative = _mm_andnot_si128 (isZero, _mm_srai_epi32 (bits, 31));
        const auto isNaN = _mm_cmpgt_epi32 (absBits, _mm_set1_epi32 (0x7f800000));
        const auto isInf = _mm_cmpeq_epi32 (bits, _mm_set1_epi32 (0x7f800000));

        // The bits to read the exponent and mantissa from, and what the exponent is moved by.
        const auto denormalAsFloat = _mm_castps_si128 (_mm_cvtepi32_ps (absBits));
        const auto source = _mm_or_si128 (_mm_andnot_si128 (isDenormal, absBits), _mm_and_si128 (isDenormal, denormalAsFloat));
        const auto bias = _mm_or_si128 (_mm_andnot_si128 (isDenormal, _mm_set1_epi32 (127)), _mm_and_si128 (isDenormal, _mm_set1_epi32 (127 + 149)));

        auto e = _mm_sub_epi32 (_mm_srli_epi32 (source, 23), bias);
        auto m = _mm_castsi128_ps (_mm_or_si128 (_mm_and_si128 (source, _mm_set1_epi32 (0x007fffff)), _mm_set1_epi32 (0x3f800000)));

        // m in [1, 2): above sqrt 2 it is halved and e counts one more.
        const auto big = _mm_cmpgt_ps (m, _mm_set1_ps (1.41421356237f));
        m = _mm_or_ps (_mm_andnot_ps (big, m), _mm_and_ps (big, _mm_mul_ps (m, _mm_set1_ps (0.5f))));
        e = _mm_sub_epi32 (e, _mm_castps_si128 (big));             // a true mask is -1

        const auto s = _mm_div_ps (_mm_sub_ps (m, _mm_set1_ps (1.0f)), _mm_add_ps (m, _mm_set1_ps (1.0f)));
        const auto s2 = _mm_mul_ps (s, s);

        auto q = _mm_set1_ps (1.0f / 9.0f);
        q = _mm_add_ps (_mm_mul_ps (q, s2), _mm_set1_ps (1.0f / 7.0f));
        q = _mm_add_ps (_mm_mul_ps (q, s2), _mm_set1_ps (1.0f / 5.0f));
        q = _mm_add_ps (_mm_mul_ps (q, s2), _mm_set1_ps (1.0f / 3.0f));
        q = _mm_add_ps (_mm_mul_ps (q, s2), _mm_set1_ps (1.0f));

        // log2 m = 2 s q / ln 2; the result is halved and moved up by a half.
        const auto log2m = _mm_mul_ps (_mm_mul_ps (s, q), _mm_set1_ps (2.88539008178f));
        const auto log2v = _mm_add_ps (log2m, _mm_cvtepi32_ps (e));
        auto r = _mm_add_ps (_mm_mul_ps (log2v, _mm_set1_ps (0.5f)), _mm_set1_ps (0.5f));

        const auto select = [] (__m128 mask, __m128 a, __m128 b) { return _mm_or_ps (_mm_andnot_ps (mask, b), _mm_and_ps (mask, a)); };

        r = select (_mm_castsi128_ps (isZero), _mm_set1_ps (-std::numeric_limits<float>::infinity()), r);
        r = select (_mm_castsi128_ps (isInf), _mm_set1_ps (std::numeric_limits<float>::infinity()), r);
        r = select (_mm_castsi128_ps (_mm_or_si128 (isNegative, isNaN)), _mm_set1_ps (std::numeric_limits<float>::quiet_NaN()), r);
        return r;
    }

    template <__m128 (*function) (__m128) noexcept, void (*tail) (float*, int) noexcept>
    void runVector (float* data, int numValues) noexcept
    {
        int i = 0;

        for (; i + 4 <= numValues; i += 4)
            _mm_storeu_ps (data + i, function (_mm_loadu_ps (data + i)));

        tail (data + i, numValues - i);
    }

    void exp2Sse2 (float* data, int numValues) noexcept         { runVector<exp2Vector, exp2Scalar> (data, numValues); }
    void log2ToUnitSse2 (float* data, int numValues) noexcept   { runVector<log2ToUnitVector, log2ToUnitScalar> (data, numValues); }
   #endif

    //==============================================================================
    using ArrayFunction = void (*) (float*, int) noexcept;

    struct Variant
    {
        ArrayFunction exp2 = exp2Scalar;
        ArrayFunction log2ToUnit = log2ToUnitScalar;
        const char* name = "scalar";
    };

    /** Chosen once, on the first call of either conversion, from the processor's features. */
    const Variant& getVariant() noexcept
    {
        static const Variant variant = []
        {
            Variant v;

           #if KOBU_VECTOR_MATH_SSE2
            if (juce::SystemStats::hasSSE2())
            {
                v.exp2 = exp2Sse2;
                v.log2ToUnit = log2ToUnitSse2;
                v.name = "sse2";
            }
           #endif

            return v;
        }();

        return variant;
    }

    /** The probe runs when the program loads: the audio thread's first conversion finds the
        choice made and takes no initialisation guard.
    */
    [[maybe_unused]] const Variant& variantChosenAtLoad = getVariant();
}

void VectorMath::exp2InPlace (float* data, int numValues) noexcept
{
    if (data != nullptr && numValues > 0)
        vectorMathHelpers::getVariant().exp2 (data, numValues);
}

void VectorMath::log2ToUnitInPlace (float* data, int numValues) noexcept
{
    if (data != nullptr && numValues > 0)
        vectorMathHelpers::getVariant().log2ToUnit (data, numValues);
}

const char* VectorMath::getVariantName() noexcept
{
    return vectorMathHelpers::getVariant().name;
}

} // namespace kobu
