// The float sanitizers: infinities, NaNs and denormals of either sign become +0, everything
// else passes unchanged; JUCE's registered test of them passes.

#include "update/FloatSanitizers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kobu::test
{

// Checks the sanitizers value by value, then runs the JUCE unit test nested in them. Results are
// compared with EXPECT_EQ, so a value that passes must come back exactly. The second test works on
// JUCE's global list of tests and relies on finding one matching entry there before it adds its
// own instance.
TEST (FloatSanitizers, ReplaceOnlyValuesThatPoisonArithmetic)
{
    using L = std::numeric_limits<float>;

    struct Case { const char* name; float input, expected; };

    // The largest denormal and the smallest normal are neighbouring floats, so these two rows pin
    // the limit from both sides.
    const Case cases[] =
    {
        { "infinity", L::infinity(), 0.0f },
        { "negative infinity", -L::infinity(), 0.0f },
        { "NaN", L::quiet_NaN(), 0.0f },
        { "largest denormal", std::nextafter (L::min(), 0.0f), 0.0f },
        { "negative denormal", -L::denorm_min(), 0.0f },
        { "smallest normal", L::min(), L::min() },
        { "negative normal", -24.0f, -24.0f },
        { "small number", 0.0052f, 0.0052f },
    };

    // A NaN that got through would fail here, as NaN equals nothing. A result of -0.0f would pass,
    // since it equals 0.0f.
    for (const auto& c : cases)
        EXPECT_EQ (FloatSanitizers::sanitizeFloatNumber (c.input), c.expected) << c.name;

    using D = std::numeric_limits<double>;
    EXPECT_EQ (FloatSanitizers::sanitizeDoubleNumber (D::infinity()), 0.0);
    EXPECT_EQ (FloatSanitizers::sanitizeDoubleNumber (D::quiet_NaN()), 0.0);
    EXPECT_EQ (FloatSanitizers::sanitizeDoubleNumber (-D::denorm_min()), 0.0);
    EXPECT_EQ (FloatSanitizers::sanitizeDoubleNumber (D::min()), D::min());
    EXPECT_EQ (FloatSanitizers::sanitizeDoubleNumber (-24.0), -24.0);

    // Negative zero becomes +0.
    EXPECT_FALSE (std::signbit (FloatSanitizers::sanitizeFloatNumber (-0.0f)));

    float data[] = { L::infinity(), 1.5f, -L::denorm_min(), -2.0f };
    FloatSanitizers::sanitizeArray (data, 4);
    EXPECT_EQ (data[0], 0.0f);
    EXPECT_EQ (data[1], 1.5f);
    EXPECT_EQ (data[2], 0.0f);
    EXPECT_EQ (data[3], -2.0f);
}

TEST (FloatSanitizers, JuceTestPasses)
{
    // The binary registers the test once, when it is loaded, from the unit of the sanitizers.
    const auto countRegistered = []
    {
        int n = 0;

        for (auto* t : juce::UnitTest::getAllTests())
            n += (t->getName() == "Testing float sanitizer" && t->getCategory().isEmpty()) ? 1 : 0;

        return n;
    };

    EXPECT_EQ (countRegistered(), 1);

    // Constructing a juce::UnitTest adds it to the global list, so the count rises from 1 to 2
    // while this one lives.
    FloatSanitizers::Test test;
    EXPECT_EQ (countRegistered(), 2);
    EXPECT_EQ (test.getName(), "Testing float sanitizer");
    EXPECT_TRUE (test.getCategory().isEmpty());
    EXPECT_TRUE (juce::UnitTest::getAllTests().contains (&test));

    juce::UnitTestRunner runner;
    runner.setAssertOnFailure (false);
    runner.runTests ({ &test });

    // Each beginTest() opens one result. Without this check, a run that began no subtest would
    // pass the loop below unexamined.
    ASSERT_EQ (runner.getNumResults(), 3);

    for (int i = 0; i < runner.getNumResults(); ++i)
        EXPECT_EQ (runner.getResult (i)->failures, 0) << runner.getResult (i)->subcategoryName;
}

} // namespace kobu::test
