// The compressors' JUCE test is on JUCE's list as soon as the library is loaded, and passes.

#include "resources/zstd/ZCompressor.h"

#include <gtest/gtest.h>

namespace kobu::test
{

TEST (ZStdUnitTestsRegistration, TheJuceTestIsListedAtLoadAndPasses)
{
    juce::UnitTest* found = nullptr;

    for (auto* t : juce::UnitTest::getAllTests())
        if (t->getName() == "Zstd Unit Tests")
            found = t;

    ASSERT_NE (found, nullptr);
    EXPECT_TRUE (found->getCategory().isEmpty());

    juce::UnitTestRunner runner;
    runner.setAssertOnFailure (false);
    runner.runTests ({ found });

    ASSERT_EQ (runner.getNumResults(), 4);

    for (int i = 0; i < runner.getNumResults(); ++i)
    {
        EXPECT_EQ (runner.getResult (i)->failures, 0) << runner.getResult (i)->subcategoryName;
        EXPECT_GT (runner.getResult (i)->passes, 0) << runner.getResult (i)->subcategoryName;
    }
}

} // namespace kobu::test
