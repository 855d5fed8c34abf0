/*
 * Runs the float, double and array sanitizers over the same six kinds of value, matching inputs,
 * expected results and names by index. A static instance at the end registers the test when the
 * program loads.
 */
#include "update/FloatSanitizers.h"

#include <limits>

namespace kobu
{

void FloatSanitizers::Test::runTest()
{
    const char* const names[] = { "Infinity", "Denormal", "Negative Denormal", "NaN", "Normal Number", "Small Number" };

    // Four times the smallest denormal is still denormal, so its exponent field is zero; 0.0052f
    // is small but normal and must pass unchanged.
    const float inputs[] = { std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min() * 4.0f,
                             -std::numeric_limits<float>::denorm_min() * 4.0f, std::numeric_limits<float>::quiet_NaN(),
                             24.0f, 0.0052f };

    // A NaN left in place would fail the comparison, since NaN equals nothing.
    const float expected[] = { 0.0f, 0.0f, 0.0f, 0.0f, 24.0f, 0.0052f };

    beginTest ("Testing single method");

    for (int i = 0; i < 6; ++i)
        expectEquals (sanitizeFloatNumber (inputs[i]), expected[i], juce::String ("Single ") + names[i]);

    beginTest ("Testing single method");

    // Built from double limits, because a float denormal widened to double is a normal number.
    const double doubleInputs[] = { std::numeric_limits<double>::infinity(), std::numeric_limits<double>::denorm_min() * 4.0,
                                    -std::numeric_limits<double>::denorm_min() * 4.0, std::numeric_limits<double>::quiet_NaN(),
                                    24.0, 0.0052 };

    const double doubleExpected[] = { 0.0, 0.0, 0.0, 0.0, 24.0, 0.0052 };

    for (int i = 0; i < 6; ++i)
        expectEquals (sanitizeDoubleNumber (doubleInputs[i]), doubleExpected[i], juce::String ("Single ") + names[i]);

    beginTest ("Testing array method");

    float data[6];
    // The array method writes in place, so it works on a copy.
    std::copy (std::begin (inputs), std::end (inputs), data);
    sanitizeArray (data, 6);

    for (int i = 0; i < 6; ++i)
        expectEquals (data[i], expected[i], names[i]);
}

namespace floatSanitizerHelpers
{
    /** The float sanitizers' test joins JUCE's list of tests when the binary is loaded. */
    static const FloatSanitizers::Test floatSanitizerTest;
}

} // namespace kobu
