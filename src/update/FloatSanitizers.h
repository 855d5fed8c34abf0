#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>

namespace kobu
{

/** Guards against values that would poison audio or drawing code: infinities, NaNs and
    denormal numbers (of either sign) become +0, every other value passes unchanged.

    The rule works on the bit pattern: a float whose exponent field is all ones (infinity,
    NaN) or all zeros (zero, denormal) becomes +0.
*/
struct FloatSanitizers
{
    static float sanitizeFloatNumber (float value) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &value, sizeof (bits));

        const auto exponent = bits & 0x7F800000u;
        return (exponent == 0u || exponent == 0x7F800000u) ? 0.0f : value;
    }

    static double sanitizeDoubleNumber (double value) noexcept
    {
        std::uint64_t bits;
        std::memcpy (&bits, &value, sizeof (bits));

        const auto exponent = bits & 0x7FF0000000000000ull;
        return (exponent == 0ull || exponent == 0x7FF0000000000000ull) ? 0.0 : value;
    }

    /** Sanitizes every element in place. */
    static void sanitizeArray (float* data, int numElements) noexcept
    {
        for (int i = 0; i < numElements; ++i)
            data[i] = sanitizeFloatNumber (data[i]);
    }

    /** JUCE's unit test of the rule ("Testing float sanitizer", no category). Constructing it
        adds it to JUCE's list of all tests; destroying it removes it.
    */
    class Test : public juce::UnitTest
    {
    public:
        Test() : juce::UnitTest ("Testing float sanitizer", {}) {}

        void runTest() override;
    };
};

} // namespace kobu
