// The bounded pattern searches: the ECMAScript patterns that scripts, importers and look-ups
// use find what they find in JavaScript, runaway patterns stop at the budget of steps (also
// where PCRE2's own per-position limit would let them run for seconds), and a searcher with
// its own block of memory allocates nothing once it is made.

#include "update/PatternSearch.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace kobu::test
{

using Outcome = PatternSearch::Outcome;

namespace
{
    /** n times the text. */
    juce::String repeated (const juce::String& text, int n)
    {
        juce::String s;
        s.preallocateBytes ((size_t) (text.getNumBytesAsUTF8() * (size_t) n + 1));

        for (int i = 0; i < n; ++i)
            s << text;

        return s;
    }

    Outcome find (PatternSearch& searcher, const juce::String& pattern, const juce::String& text)
    {
        if (! searcher.setPattern (pattern))
            return searcher.getLastOutcome();

        return searcher.search (text);
    }
}

TEST (PatternSearch, FindsWhatTheECMAScriptGrammarFinds)
{
    struct Case { const char* pattern; juce::String text; bool found; };

    const Case cases[] =
    {
        { "^[0-9]+",        "123abc",                       true },
        { "^[0-9]+",        "abc123",                       false },     // anchored at the start, not a full match
        { "b",              "abc",                          true },      // a search anywhere in the text
        { "[]",             "abc",                          false },     // an empty class matches nothing
        { "a[^]c",          "a\nc",                         true },      // and its negation everything
        { "a$",             "a\n",                          false },     // "$" only at the very end
        { "a.c",            "a\nc",                         false },     // "." stops at a line feed
        { "a.c",            "a\rc",                         false },     // and a carriage return
        { "\\u0041",        "A",                            true },      // four hex digits
        { "(a)?\\1b",       "b",                            true },      // an unset group matches ""
        { "^.$",            juce::CharPointer_UTF8 ("\xc3\xb6"), true }, // one character, two bytes
        { "[\xc3\xa4-\xc3\xbc]", juce::CharPointer_UTF8 ("\xc3\xb6"), true },
        { "(?<=x)a",        "xa",                           true },
        { "_vel([0-9]+)_",  "Piano_C3_vel127_rr2.wav",      true },
    };

    for (const auto& c : cases)
    {
        PatternSearch searcher;
        EXPECT_EQ (find (searcher, juce::CharPointer_UTF8 (c.pattern), c.text), c.found ? Outcome::found : Outcome::notFound)
            << c.pattern << " in " << c.text.toStdString();
        EXPECT_EQ (PatternSearch::searchRegex (juce::CharPointer_UTF8 (c.pattern), c.text), c.found) << c.pattern;
    }
}

TEST (PatternSearch, PatternsThatAreNotValidFindNothing)
{
    for (const auto* pattern : { "(", "a)", "[a", "a{2,1}", "\\", "a\\C" })
    {
        PatternSearch searcher;
        EXPECT_FALSE (searcher.setPattern (pattern)) << pattern;
        EXPECT_EQ (searcher.getLastOutcome(), Outcome::invalidPattern) << pattern;
        EXPECT_EQ (searcher.search ("a(b"), Outcome::invalidPattern) << pattern;
        EXPECT_FALSE (PatternSearch::searchRegex (pattern, "a(b")) << pattern;
    }
}

TEST (PatternSearch, GroupsGiveTheirOffsetsAndUnsetOnesAreEmpty)
{
    PatternSearch searcher;
    ASSERT_TRUE (searcher.setPattern ("(a)|(x)(y)?"));

    const juce::String text ("--x");
    ASSERT_EQ (searcher.search (text), Outcome::found);
    ASSERT_EQ (searcher.getNumGroups(), 4);

    EXPECT_EQ (searcher.getGroupRange (0), juce::Range<size_t> (2, 3));
    EXPECT_FALSE (searcher.isGroupSet (1));
    EXPECT_TRUE (searcher.isGroupSet (2));
    EXPECT_FALSE (searcher.isGroupSet (3));
    EXPECT_EQ (searcher.getGroupText (text, 0), "x");
    EXPECT_EQ (searcher.getGroupText (text, 1), "");
    EXPECT_FALSE (searcher.isGroupSet (4));

    // Offsets count bytes; the group's text is whole characters.
    ASSERT_TRUE (searcher.setPattern (juce::CharPointer_UTF8 ("(\xc3\xb6+)")));
    const juce::String umlauts (juce::CharPointer_UTF8 ("a\xc3\xb6\xc3\xb6z"));
    ASSERT_EQ (searcher.search (umlauts), Outcome::found);
    EXPECT_EQ (searcher.getGroupRange (1), juce::Range<size_t> (1, 5));
    EXPECT_EQ (searcher.getGroupText (umlauts, 1), juce::String (juce::CharPointer_UTF8 ("\xc3\xb6\xc3\xb6")));
}

TEST (PatternSearch, ATextThatIsNotUtf8FindsNothing)
{
    PatternSearch searcher;
    ASSERT_TRUE (searcher.setPattern ("a"));
    const char bytes[] = { 'a', '\xff', 'a' };
    searcher.startBudget (sizeof (bytes));
    EXPECT_EQ (searcher.searchWithinBudget (bytes, sizeof (bytes)), Outcome::notFound);
}

TEST (PatternSearch, RunawayPatternsStopAtTheBudgetOfSteps)
{
    // PCRE2's own match limit counts per start position: the second case backtracks about
    // 2^18 steps at each of its 3,800 positions, which takes seconds without the budget.
    struct Case { const char* name; const char* pattern; juce::String text; };

    const Case cases[] =
    {
        { "nested repeats before a missing end", "(a+)+$",       repeated ("a", 10000) + "b" },
        { "moderate at every position",          "(a+)+$",       repeated (repeated ("a", 18) + "-", 200) },
        { "alternation of equal branches",       "(a|a)*c",      repeated ("a", 40) + "dc" },
    };

    for (const auto& c : cases)
    {
        PatternSearch searcher;
        EXPECT_EQ (find (searcher, c.pattern, c.text), Outcome::limitReached) << c.name;
        EXPECT_TRUE (searcher.getLimitText().contains ("steps for this text")) << c.name << ": " << searcher.getLimitText();
        EXPECT_EQ (searcher.getLimitError (c.pattern), "The regular expression " + juce::String (c.pattern) + " was stopped: " + searcher.getLimitText()) << c.name;
        EXPECT_FALSE (PatternSearch::searchRegex (c.pattern, c.text)) << c.name;
    }

    // The budget grows with the text: an ordinary pattern on a long text is no runaway.
    PatternSearch searcher;
    EXPECT_EQ (find (searcher, "[0-9]+\\.wav$", repeated ("Piano_C3_vel127_rr2 ", 20000) + "take 7.wav"), Outcome::found);
}

TEST (PatternSearch, SearchesOfTheRestOfATextShareTheBudget)
{
    PatternSearch searcher;
    ASSERT_TRUE (searcher.setPattern ("(a+)+x"));

    // Each search backtracks through twelve "a" (some 8,000 steps) before it finds "ax": cheap
    // alone, thousands of them in one budget are not.
    const auto text = repeated ("aaaaaaaaaaaa-ax", 1000);
    const auto* utf8 = text.toRawUTF8();
    const auto numBytes = text.getNumBytesAsUTF8();

    const auto countMatches = [&] (bool freshBudgetEachTime, Outcome& last)
    {
        searcher.startBudget (numBytes);
        size_t offset = 0;
        int numFound = 0;

        for (;;)
        {
            if (freshBudgetEachTime)
                searcher.startBudget (numBytes - offset);

            last = searcher.searchWithinBudget (utf8 + offset, numBytes - offset);

            if (last != Outcome::found)
                return numFound;

            offset += searcher.getGroupRange (0).getEnd();
            ++numFound;
        }
    };

    Outcome last;
    const auto numShared = countMatches (false, last);
    EXPECT_EQ (last, Outcome::limitReached);
    EXPECT_GT (numShared, 0);
    EXPECT_LT (numShared, 500);

    EXPECT_EQ (countMatches (true, last), 1000);
    EXPECT_EQ (last, Outcome::notFound);
}

TEST (PatternSearch, ASearcherWithItsOwnBlockNeverTouchesTheHeap)
{
    PatternSearch searcher (PatternSearch::realtimeLimits, PatternSearch::realtimeBlockBytes);
    const juce::String text ("Piano_C3_vel127_rr2.wav");
    const auto runaway = repeated ("a", 2000) + "b";

    // The texts are made before: the searches are what is counted.
    struct Case { juce::String pattern; const juce::String* text; Outcome expected; };

    const Case cases[] =
    {
        { "_vel([0-9]+)_",  &text,      Outcome::found },
        { "^[0-9]+",        &text,      Outcome::notFound },
        { "([a-z])([0-9])", &text,      Outcome::found },
        { "(",              &text,      Outcome::invalidPattern },
        { "(a+)+$",         &runaway,   Outcome::limitReached },
        { "_vel([0-9]+)_",  &text,      Outcome::found },
    };

    // Twice: the frames of the matcher grow in the first round and are given back with each
    // pattern, so later rounds need no more.
    for (int round = 0; round < 2; ++round)
    {
        for (const auto& c : cases)
        {
            Outcome outcome;
            int numHeapCalls = -1;

            {
                ScopedAllocationCounter heapCalls;
                outcome = find (searcher, c.pattern, *c.text);
                numHeapCalls = heapCalls.getCount();
            }

            EXPECT_EQ (outcome, c.expected) << c.pattern.toStdString();

            if (ScopedAllocationCounter::canCount())
            {
                EXPECT_EQ (numHeapCalls, 0) << c.pattern.toStdString();
            }
        }
    }

    // What does not fit the small limits stops as a limit, not as a pattern that is wrong.
    EXPECT_FALSE (searcher.setPattern (repeated ("a", 600)));
    EXPECT_EQ (searcher.getLastOutcome(), Outcome::limitReached);
    EXPECT_TRUE (searcher.getLimitText().contains ("longer than 512 bytes")) << searcher.getLimitText();

    const auto manyGroups = repeated ("(a)", 170);
    EXPECT_EQ (find (searcher, manyGroups, repeated ("a", 170)), Outcome::limitReached);
    EXPECT_TRUE (searcher.getLimitText().contains ("memory")) << searcher.getLimitText();

    // And the searcher serves the next pattern as before.
    EXPECT_EQ (find (searcher, "vel", text), Outcome::found);
}

} // namespace kobu::test
