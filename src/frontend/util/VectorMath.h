#pragma once

namespace kobu
{

/** In-place conversions of float arrays between pitch values and frequency ratios.

    @code
    float v[] = { 0.0f, 1.0f, -1.0f, 0.5f };
    VectorMath::exp2InPlace (v, 4);          // 1, 2, 0.5, 1.4142
    VectorMath::log2ToUnitInPlace (v, 3);    // ratios 0.5 ... 2 -> 0 ... 1
    @endcode

    Both run in blocks of four values that the compiler turns into vector code, with the same
    results as the scalar functions to float precision; they allocate nothing and may run on
    the audio thread.
*/
struct VectorMath
{
    /** Every value v becomes 2^v (0 at or below -127, infinity at or above 127). */
    static void exp2InPlace (float* data, int numValues) noexcept;

    /** Every value v becomes log2 (v) * 0.5 + 0.5 (0 gives -infinity, a negative value NaN). */
    static void log2ToUnitInPlace (float* data, int numValues) noexcept;
};

} // namespace kobu
