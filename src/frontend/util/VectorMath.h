#pragma once

namespace kobu
{

/** In-place conversions of float arrays between pitch values and frequency ratios.

    @code
    float v[] = { 0.0f, 1.0f, -1.0f, 0.5f };
    VectorMath::exp2InPlace (v, 4);          // 1, 2, 0.5, 1.4142
    VectorMath::log2ToUnitInPlace (v, 3);    // ratios 0.5 ... 2 -> 0 ... 1
    @endcode

    The module tree turns pitch modulation into frequency ratios with exp2InPlace(); the pitch
    node's modulation plot draws ratios with log2ToUnitInPlace().

    On the first call of either the processor's vector unit is probed once (thread-safely) and
    the code chosen: four values at a time in 128-bit registers with polynomial
    approximations, the values that remain (count modulo 4) one by one with the scalar
    functions, which agree with the vector code to float precision. Both allocate nothing and
    may run on the audio thread.
*/
struct VectorMath
{
    /** Every value v becomes 2^v (0 at or below -127, infinity at or above 127). */
    static void exp2InPlace (float* data, int numValues) noexcept;

    /** Every value v becomes log2 (v) * 0.5 + 0.5 (0 gives -infinity, +infinity +infinity, a
        negative value NaN).
    */
    static void log2ToUnitInPlace (float* data, int numValues) noexcept;

    /** The code that the probe chose: "sse2" (four values at a time) or "scalar". */
    static const char* getVariantName() noexcept;
};

} // namespace kobu
