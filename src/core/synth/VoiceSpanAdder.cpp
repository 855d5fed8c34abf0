#include "core/synth/VoiceSpanAdder.h"

#if defined (__x86_64__) && (defined (__GNUC__) || defined (__clang__))
 #define KOBU_SPAN_ADD_VECTORS 1
 #include <immintrin.h>
 #define KOBU_SPAN_ADD_AVX2 __attribute__ ((target ("avx2")))
 #define KOBU_SPAN_ADD_AVX512 __attribute__ ((target ("avx512f")))
#endif

namespace kobu
{

// Named rather than anonymous: unity builds put this file beside others.
namespace voiceSpanAdderForms
{
    // The restrict-qualified targets let the compiler vectorise the loop: they never overlap
    // the sources (which may be one channel twice, only read).
    inline void addPlain (float* __restrict left, float* __restrict right, const float* sourceLeft, const float* sourceRight,
                          int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] += sourceLeft[i];
            right[i] += sourceRight[i];
        }
    }

   #ifdef KOBU_SPAN_ADD_VECTORS
    KOBU_SPAN_ADD_AVX2 void addAvx2 (float* __restrict left, float* __restrict right, const float* sourceLeft,
                                     const float* sourceRight, int numSamples) noexcept
    {
        int i = 0;

        for (; i + 8 <= numSamples; i += 8)
        {
            _mm256_storeu_ps (left + i, _mm256_add_ps (_mm256_loadu_ps (left + i), _mm256_loadu_ps (sourceLeft + i)));
            _mm256_storeu_ps (right + i, _mm256_add_ps (_mm256_loadu_ps (right + i), _mm256_loadu_ps (sourceRight + i)));
        }

        for (; i < numSamples; ++i)
        {
            left[i] += sourceLeft[i];
            right[i] += sourceRight[i];
        }
    }

    KOBU_SPAN_ADD_AVX512 inline void addSixteen (float* target, const float* source, __mmask16 lanes) noexcept
    {
        // The lanes outside the mask are neither read nor written: a span's last samples may
        // end just before memory that must not be touched.
        const __m512 sum = _mm512_add_ps (_mm512_maskz_loadu_ps (lanes, target), _mm512_maskz_loadu_ps (lanes, source));
        _mm512_mask_storeu_ps (target, lanes, sum);
    }

    KOBU_SPAN_ADD_AVX512 void addAvx512 (float* __restrict left, float* __restrict right, const float* sourceLeft,
                                         const float* sourceRight, int numSamples) noexcept
    {
        int i = 0;

        for (; i + 16 <= numSamples; i += 16)
        {
            _mm512_storeu_ps (left + i, _mm512_add_ps (_mm512_loadu_ps (left + i), _mm512_loadu_ps (sourceLeft + i)));
            _mm512_storeu_ps (right + i, _mm512_add_ps (_mm512_loadu_ps (right + i), _mm512_loadu_ps (sourceRight + i)));
        }

        if (i < numSamples)
        {
            const auto lanes = (__mmask16) ((1u << (numSamples - i)) - 1u);
            addSixteen (left + i, sourceLeft + i, lanes);
            addSixteen (right + i, sourceRight + i, lanes);
        }
    }
   #endif
} // namespace voiceSpanAdderForms

VoiceSpanAdder::Level VoiceSpanAdder::getBestLevel() noexcept
{
   #ifdef KOBU_SPAN_ADD_VECTORS
    // Safe before the program's own constructors have run (the voices' level is taken once,
    // as the program loads).
    __builtin_cpu_init();

    if (__builtin_cpu_supports ("avx512f"))
        return Level::avx512;

    if (__builtin_cpu_supports ("avx2"))
        return Level::avx2;
   #endif

    return Level::plain;
}

void VoiceSpanAdder::addStereo (Level level, float* left, float* right, const float* sourceLeft, const float* sourceRight,
                                int numSamples) noexcept
{
    using namespace voiceSpanAdderForms;

    if (numSamples <= 0)
        return;

   #ifdef KOBU_SPAN_ADD_VECTORS
    if (level == Level::avx512)
    {
        addAvx512 (left, right, sourceLeft, sourceRight, numSamples);
        return;
    }

    if (level == Level::avx2)
    {
        addAvx2 (left, right, sourceLeft, sourceRight, numSamples);
        return;
    }
   #else
    (void) level;
   #endif

    addPlain (left, right, sourceLeft, sourceRight, numSamples);
}

} // namespace kobu
