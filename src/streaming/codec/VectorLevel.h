#pragma once

namespace mavo
{

/** The vector instructions the codec's inner loops may use.

    Every loop that has vector forms also keeps its scalar form, and every form gives the same
    values bit for bit; the level only says how fast. getBestVectorLevel() asks the processor
    at run time, so one build runs on machines with and without the newer instructions.

    A loop caps the level at the highest one it has a form for (capVectorLevel): the codec's
    loops go up to avx2, the sample interpolator's up to avx512.
*/
enum class VectorLevel
{
    scalar,     ///< plain C++ only
    ssse3,      ///< 128-bit vectors with byte shuffles (SSE2 to SSSE3)
    avx2,       ///< 256-bit vectors
    avx512      ///< 512-bit vectors with mask registers (the AVX-512 foundation)
};

/** The highest level this processor runs. Cheap: it reads flags that were filled at start-up. */
inline VectorLevel getBestVectorLevel() noexcept
{
   #if defined (__x86_64__) && (defined (__GNUC__) || defined (__clang__))
    if (__builtin_cpu_supports ("avx512f"))
        return VectorLevel::avx512;

    if (__builtin_cpu_supports ("avx2"))
        return VectorLevel::avx2;

    if (__builtin_cpu_supports ("ssse3"))
        return VectorLevel::ssse3;
   #endif

    return VectorLevel::scalar;
}

/** The lower of two levels: a level asked for, capped by what the processor runs. */
inline VectorLevel capVectorLevel (VectorLevel wanted, VectorLevel available) noexcept
{
    return (int) wanted < (int) available ? wanted : available;
}

} // namespace mavo
