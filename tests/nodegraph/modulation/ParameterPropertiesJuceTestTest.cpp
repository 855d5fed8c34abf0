// The modulation record's JUCE test is on JUCE's list, in its category, as soon as the
// library is loaded, and passes.

#include "nodegraph/modulation/ParameterProperties.h"

#include <gtest/gtest.h>

namespace kobu::test
{

TEST (ParameterPropertiesJuceTest, IsListedInItsCategoryAtLoadAndPasses)
{
    juce::UnitTest* found = nullptr;

    for (auto* t : juce::UnitTest::getAllTests())
        if (t->getName() == "Testing modulation::ParameterProperties")
            found = t;

    ASSERT_NE (found, nullptr);
    EXPECT_EQ (found->getCategory(), "modulation");

    juce::UnitTestRunner runner;
    runner.setAssertOnFailure (false);
    runner.runTests ({ found });

    ASSERT_EQ (runner.getNumResults(), 3);

    for (int i = 0; i < runner.getNumResults(); ++i)
    {
        EXPECT_EQ (runner.getResult (i)->failures, 0) << runner.getResult (i)->subcategoryName;
        EXPECT_GT (runner.getResult (i)->passes, 0) << runner.getResult (i)->subcategoryName;
    }
}

} // namespace kobu::test
