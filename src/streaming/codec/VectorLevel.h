#pragma once

namespace mavo
{

/** The vector instructions the codec's inner loops may use.

    Every loop that has vector forms also keeps its scalar form, and every form gives the same
    values bit for bit; the level only says how fast. getBestVectorLevel() asks the processor
    at run time, so one build runs on machines with and without the newer instructions.
*/
enum class VectorLevel
{
    scalar,     ///< plain C++ only
    ssse3,      ///< 128-bit vectors with byte shuffles (SSE2 to SSSE3)
    avx2        ///< 256-bit vectors
};

/** The highest level this processor runs. Cheap: it reads flags that were filled at start-up. */
inline VectorLevel getBestVectorLevel() noexcept
{
   #if defined (__x86_64__) && (defined (__GNUC__) || defined (__clang__))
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
