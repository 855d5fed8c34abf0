#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

/** The per-sample operations of the operator nodes (OpNode).

    Each operation is a type that is never instantiated: its id (the node is "math." + id), its
    description, the declared default of its "Value", whether it has a 256-voice form, and the
    operation on one sample (applySample) and on one channel of a block (applyBlock), which give
    the same result for every sample, signed zeros included. v is the node's Value; all
    arithmetic is in single precision.
*/
namespace vantra::math::Operations
{

/** The block form of an operation that is best written per sample. */
template <typename Op>
struct SampleLoop
{
    static void applyBlock (float* data, int numSamples, float v) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            Op::applySample (data[i], v);
    }
};

#define KOBU_DECLARE_OPERATION(name, text, poly, defaultV) \
    static constexpr const char* id = #name; \
    static constexpr const char* description = text; \
    static constexpr bool hasPolyphonicForm = poly; \
    static constexpr float defaultValue = defaultV;

/** v·x + (1 - v). */
struct intensity
{
    KOBU_DECLARE_OPERATION (intensity, "Applies the KOBU intensity formula to the input signal", true, 0.0f)

    static void applySample (float& x, float v) noexcept   { x = v * x + (1.0f - v); }

    static void applyBlock (float* d, int n, float v) noexcept
    {
        juce::FloatVectorOperations::multiply (d, v, n);
        juce::FloatVectorOperations::add (d, 1.0f - v, n);
    }
};

/** x raised to the power v. */
struct pow : SampleLoop<pow>
{
    KOBU_DECLARE_OPERATION (pow, "Calculates the pow function of the signal with the Value as exponent.", true, 1.0f)
    static void applySample (float& x, float v) noexcept   { x = std::pow (x, v); }
};

/** The square root of x. */
struct sqrt : SampleLoop<sqrt>
{
    KOBU_DECLARE_OPERATION (sqrt, "Applies the sqrt function on the signal.", true, 1.0f)
    static void applySample (float& x, float) noexcept     { x = std::sqrt (x); }
};

/** x·x. */
struct square
{
    KOBU_DECLARE_OPERATION (square, "Multiplies the signal with itself.", true, 1.0f)
    static void applySample (float& x, float) noexcept     { x = x * x; }
    static void applyBlock (float* d, int n, float) noexcept { juce::FloatVectorOperations::multiply (d, d, n); }
};

/** |x|. */
struct abs
{
    KOBU_DECLARE_OPERATION (abs, "Calculates the absolute signal (folds negative values).", false, 0.0f)
    static void applySample (float& x, float) noexcept     { x = std::abs (x); }
    static void applyBlock (float* d, int n, float) noexcept { juce::FloatVectorOperations::abs (d, d, n); }
};

/** -x (also of zero). */
struct inv
{
    KOBU_DECLARE_OPERATION (inv, "Inverts the phase of a signal", false, 0.0f)
    static void applySample (float& x, float) noexcept     { x = x * -1.0f; }
    static void applyBlock (float* d, int n, float) noexcept { juce::FloatVectorOperations::multiply (d, -1.0f, n); }
};

/** 1 - x. */
struct mod_inv
{
    KOBU_DECLARE_OPERATION (mod_inv, "Inverts a modulation signal from 0-1 to 1-0", false, 0.0f)
    static void applySample (float& x, float) noexcept     { x = x * -1.0f + 1.0f; }

    static void applyBlock (float* d, int n, float) noexcept
    {
        juce::FloatVectorOperations::multiply (d, -1.0f, n);
        juce::FloatVectorOperations::add (d, 1.0f, n);
    }
};

/** 1 where x >= 0.5, else 0 (NaN gives 0). */
struct rect : SampleLoop<rect>
{
    KOBU_DECLARE_OPERATION (rect, "Rectifies a normalised signal to 0 or 1", false, 0.0f)
    static void applySample (float& x, float) noexcept     { x = x >= 0.5f ? 1.0f : 0.0f; }
};

/** 2·x - 1. */
struct mod2sig : SampleLoop<mod2sig>
{
    KOBU_DECLARE_OPERATION (mod2sig, "Converts a 0...1 signal to a -1...1 signal.", false, 0.0f)
    static void applySample (float& x, float) noexcept     { x = 2.0f * x - 1.0f; }
};

/** 0.5·x + 0.5. */
struct sig2mod : SampleLoop<sig2mod>
{
    KOBU_DECLARE_OPERATION (sig2mod, "Converts a -1...1 signal to a 0...1 signal.", false, 0.0f)
    static void applySample (float& x, float) noexcept     { x = 0.5f * x + 0.5f; }
};

/** (v·pi)·x. */
struct pi
{
    KOBU_DECLARE_OPERATION (pi, "Multiplies the signal with PI (3.13)", false, 2.0f)
    static float factor (float v) noexcept                 { return v * juce::MathConstants<float>::pi; }
    static void applySample (float& x, float v) noexcept   { x = factor (v) * x; }
    static void applyBlock (float* d, int n, float v) noexcept { juce::FloatVectorOperations::multiply (d, factor (v), n); }
};

/** The sine of x (radians). */
struct sin : SampleLoop<sin>
{
    KOBU_DECLARE_OPERATION (sin, "Applies the sin function on the signal.", false, 2.0f)
    static void applySample (float& x, float) noexcept     { x = std::sin (x); }
};

/** 0. */
struct clear
{
    KOBU_DECLARE_OPERATION (clear, "Clears the signal (sets it to zero).", false, 0.0f)
    static void applySample (float& x, float) noexcept     { x = 0.0f; }
    static void applyBlock (float* d, int n, float) noexcept { juce::FloatVectorOperations::fill (d, 0.0f, n); }
};

/** -v where x < -v, else the smaller of v and x.

    A plain loop: the vector clip picks the sign of a zero result by operand order, which would
    differ from the frame form.
*/
struct clip : SampleLoop<clip>
{
    KOBU_DECLARE_OPERATION (clip, "Truncates the signal range (on both ends) using the Value as limit", true, 1.0f)
    static void applySample (float& x, float v) noexcept   { x = x < -v ? -v : (v < x ? v : x); }
};

/** x·(1/v) for v > 0; silence (0) for any other Value, NaN included. */
struct div
{
    KOBU_DECLARE_OPERATION (div, "Divides the signal by scalar value != 0.0", true, 1.0f)

    static void applySample (float& x, float v) noexcept   { x = v > 0.0f ? x * (1.0f / v) : 0.0f; }

    static void applyBlock (float* d, int n, float v) noexcept
    {
        if (v > 0.0f)
            juce::FloatVectorOperations::multiply (d, 1.0f / v, n);
        else
            juce::FloatVectorOperations::fill (d, 0.0f, n);
    }
};

/** x - v. */
struct sub
{
    KOBU_DECLARE_OPERATION (sub, "Subtracts a scalar value from the signal", true, 0.0f)
    static void applySample (float& x, float v) noexcept   { x = x + (-v); }
    static void applyBlock (float* d, int n, float v) noexcept { juce::FloatVectorOperations::add (d, -v, n); }
};

/** x·v. */
struct mul
{
    KOBU_DECLARE_OPERATION (mul, "Multiplies the signal with a scalar value", true, 1.0f)
    static void applySample (float& x, float v) noexcept   { x = x * v; }
    static void applyBlock (float* d, int n, float v) noexcept { juce::FloatVectorOperations::multiply (d, v, n); }
};

/** The remainder of x / v with the sign of x; a Value of 0 leaves the signal unchanged. */
struct fmod
{
    KOBU_DECLARE_OPERATION (fmod, "Calculates the floating point modulo from the signal.", true, 1.0f)

    static void applySample (float& x, float v) noexcept
    {
        if (v != 0.0f)
            x = std::fmod (x, v);
    }

    static void applyBlock (float* d, int n, float v) noexcept
    {
        if (v == 0.0f)
            return;

        for (int i = 0; i < n; ++i)
            d[i] = std::fmod (d[i], v);
    }
};

/** tanh (v·x). */
struct tanh : SampleLoop<tanh>
{
    KOBU_DECLARE_OPERATION (tanh, "Applies the tanh function on the signal.", true, 1.0f)
    static void applySample (float& x, float v) noexcept   { x = std::tanh (v * x); }
};

/** 1. */
struct fill1
{
    KOBU_DECLARE_OPERATION (fill1, "Fills the signal with a constant 1.0", false, 0.0f)
    static void applySample (float& x, float) noexcept     { x = 1.0f; }
    static void applyBlock (float* d, int n, float) noexcept { juce::FloatVectorOperations::fill (d, 1.0f, n); }
};

/** x + v. */
struct add
{
    KOBU_DECLARE_OPERATION (add, "Adds a scalar value to the signal", true, 0.0f)
    static void applySample (float& x, float v) noexcept   { x = x + v; }
    static void applyBlock (float* d, int n, float v) noexcept { juce::FloatVectorOperations::add (d, v, n); }
};

#undef KOBU_DECLARE_OPERATION

} // namespace vantra::math::Operations
