// Patterns and texts made at random from the characters that matter to regular expressions,
// searched by an ordinary searcher and by one with its own block: every search ends with an
// outcome, the two agree wherever both finish within their limits, and the block's searcher
// (whose allocator hands out the block in PCRE2's place) stays within its block, which the
// build with AddressSanitizer checks.

#include "update/PatternSearch.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace
{
    juce::String randomText (juce::Random& r, const char* alphabet, int maxLength)
    {
        const auto numChars = (int) std::strlen (alphabet);
        const auto length = r.nextInt (maxLength + 1);
        juce::String s;

        for (int i = 0; i < length; ++i)
            s << juce::String::charToString ((juce::juce_wchar) (juce::uint8) alphabet[r.nextInt (numChars)]);

        return s;
    }
}

TEST (PatternSearchFuzz, RandomPatternsEndAndTheTwoSearchersAgree)
{
    using Outcome = PatternSearch::Outcome;

    juce::Random r (128);
    PatternSearch block (PatternSearch::realtimeLimits, PatternSearch::realtimeBlockBytes);
    int numValid = 0, numFound = 0;

    for (int i = 0; i < 3000; ++i)
    {
        const auto pattern = randomText (r, "ab.*+?|()[]^$\\{},0123dws-:=!<>", 24);
        const auto text = randomText (r, "ab01 \n-", 200);

        PatternSearch ordinary;
        const auto a = ordinary.setPattern (pattern) ? ordinary.search (text) : ordinary.getLastOutcome();
        const auto b = block.setPattern (pattern) ? block.search (text) : block.getLastOutcome();

        numValid += a != Outcome::invalidPattern ? 1 : 0;
        numFound += a == Outcome::found ? 1 : 0;

        if (a != Outcome::limitReached && b != Outcome::limitReached)
        {
            EXPECT_EQ (a, b) << pattern << " in " << text.quoted();

            if (a == Outcome::found && b == Outcome::found)
            {
                ASSERT_EQ (ordinary.getNumGroups(), block.getNumGroups()) << pattern;

                for (int g = 0; g < ordinary.getNumGroups(); ++g)
                    EXPECT_EQ (ordinary.getGroupRange (g), block.getGroupRange (g)) << pattern << " group " << g;
            }
        }
    }

    // The alphabet gives enough of each kind for the comparison to mean something.
    EXPECT_GT (numValid, 300);
    EXPECT_GT (numFound, 100);
}

} // namespace kobu::test
