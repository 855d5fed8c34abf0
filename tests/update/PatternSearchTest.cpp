// The bounded pattern searches: the patterns that scripts, importers and look-ups use are read
// in the ECMAScript grammar (what it refuses is refused, an escaped letter without a meaning is
// the letter) and find what they find there, runaway patterns stop at the budget of steps (also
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
    struct Case { const char* pattern; const char* text; bool found; };

    const Case cases[] =
    {
        { "^[0-9]+",        "123abc",               true },
        { "^[0-9]+",        "abc123",               false },    // anchored at the start, not a full match
        { "b",              "abc",                  true },     // a search anywhere in the text
        { "_vel([0-9]+)_",  "Piano_C3_vel127_rr2.wav", true },
        { "[]",             "abc",                  false },    // an empty class matches nothing
        { "a[^]c",          "a\nc",                 true },     // and its negation everything
        { "a$",             "a\n",                  false },    // "$" only at the very end
        { "^b",             "a\nb",                 false },    // "^" only at the start
        { "a.c",            "a\nc",                 false },    // "." stops at a line terminator
        { "a.c",            "a\rc",                 false },
        { "a.c",            "a\xe2\x80\xa8" "c",    false },    // U+2028
        { "a.c",            "a\tc",                 true },
        { "^.$",            "\xc3\xb6",             true },     // one character, two bytes
        { "[\xc3\xa4-\xc3\xbc]", "\xc3\xb6",        true },

        // Escaped letters without a meaning are the letters.
        { "\\h",            "h",                    true },
        { "\\h",            " \t",                  false },
        { "\\Aa",           "a",                    false },
        { "\\Aa",           "Aa",                   true },
        { "a\\z",           "a",                    false },
        { "a\\z",           "az",                   true },
        { "\\Qa.b\\E",      "a.b",                  false },
        { "\\Qa.b\\E",      "Qa-bE",                true },
        { "a\\C",           "aC",                   true },
        { "\\k\\e\\p\\g\\N", "kepgN",               true },
        { "\\R",            "\r\n",                 false },
        { "\\/\\-",         "/-",                   true },
        { "a}]",            "a}]",                  true },     // "}" and "]" stand for themselves

        // Escapes that mean something else in PCRE2.
        { "\\v",            "\v",                   true },     // the vertical tab, not any vertical space
        { "\\v",            "\n",                   false },
        { "\\cJ",           "\n",                   true },
        { "\\x41\\u00e4",   "A\xc3\xa4",            true },
        { "\\ud83d\\ude00", "\xf0\x9f\x98\x80",     true },     // a surrogate pair is its character
        { "\\ud83d",        "\xf0\x9f\x98\x80",     false },    // a lone surrogate matches nothing
        { "[\\u0000-\\uffff]", "\xc3\xa4",          true },

        // ECMAScript's white space.
        { "a\\sb",          "a\xc2\xa0" "b",        true },     // U+00A0
        { "a\\sb",          "a\xef\xbb\xbf" "b",    true },     // U+FEFF
        { "a\\Sb",          "a\xc2\xa0" "b",        false },
        { "a[\\S]b",        "a\xc2\xa0" "b",        false },
        { "a[\\Sx]b",       "a-b",                  true },
        { "a[^\\S]b",       "a\xc2\xa0" "b",        true },
        { "a[^\\Sx]b",      "a b",                  true },
        { "a[^\\Sx]b",      "axb",                  false },
        { "[[:space:]]",    "\xc2\xa0",             true },

        // Back-references: to a group that took no part, or comes later, the empty text.
        { "(a)?\\1b",       "b",                    true },
        { "\\1(a)",         "a",                    true },
        { "(a)\\1",         "aa",                   true },
        { "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)\\10", "abcdefghijj", true },

        // The POSIX names in brackets.
        { "^[[:alpha:]]+$", "abc",                  true },
        { "^[[:alpha:]]+$", "ab1",                  false },
        { "[[:w:]]",        "_",                    true },
        { "[[.hyphen.]]",   "-",                    true },
        { "[[.space.]-z]",  "b",                    true },
        { "[[=a=]]",        "a",                    true },

        // Quantifiers.
        { "^a{2}$",         "aa",                   true },
        { "^a{2,}?$",       "aaa",                  true },
        { "^(?:ab|c)+$",    "abcab",                true },
        { "(?=a)a(?!b)",    "ac",                   true },
    };

    for (const auto& c : cases)
    {
        const juce::String pattern (juce::CharPointer_UTF8 (c.pattern)), text (juce::CharPointer_UTF8 (c.text));
        PatternSearch searcher;
        EXPECT_EQ (find (searcher, pattern, text), c.found ? Outcome::found : Outcome::notFound) << c.pattern << " in " << c.text;
        EXPECT_EQ (PatternSearch::searchRegex (pattern, text), c.found) << c.pattern;
    }
}

TEST (PatternSearch, PatternsThatTheGrammarRefusesFindNothing)
{
    // Each text is one that PCRE2 would find the pattern in, read in its own syntax.
    struct Case { const char* pattern; const char* text; };

    const Case cases[] =
    {
        { "(", "(" }, { "a)", "a)" }, { "[a", "[a" }, { "a{2,1}", "aa" }, { "\\", "\\" },
        { "(?i)abc", "ABC" }, { "(?#c)x", "x" }, { "(?x) a", "a" }, { "a{,3}", "a{,3}" },
        { "(?<=x)a", "xa" }, { "(?<!x)a", "a" }, { "(?<n>a)", "a" }, { "(?P<n>a)", "a" },
        { "(?>a)", "a" }, { "(?|a)", "a" }, { "(*ACCEPT)a", "a" }, { "(?1)(a)", "aa" },
        { "a**", "a" }, { "a*+", "a" }, { "a++", "a" }, { "a{2}{3}", "aaaaaa" }, { "a?+", "a" },
        { "(?=a)*a", "a" }, { "^*a", "a" }, { "\\b+a", "a" }, { "*a", "a" }, { "a|*b", "b" },
        { "a{", "a{" }, { "a{1", "a{1" }, { "a{x}", "a{x}" },
        { "\\c1", "c1" }, { "\\c", "c" }, { "\\x4", "x4" }, { "\\u004", "u004" }, { "\\u{41}", "A" },
        { "\\1", "" }, { "(a)\\2", "aa" }, { "\\01", "1" }, { "\\8", "8" },
        { "[z-a]", "a" }, { "[\\d-z]", "-" }, { "[a-\\d]", "-" }, { "[\\1]", "1" },
        { "[[:foo:]]", "f" }, { "[[:word:]]", "_" }, { "[[.ab.]]", "a" }, { "[[:alpha:]-z]", "-" }, { "[[:alpha]", "a" },
    };

    for (const auto& c : cases)
    {
        PatternSearch searcher;
        EXPECT_FALSE (searcher.setPattern (c.pattern)) << c.pattern;
        EXPECT_EQ (searcher.getLastOutcome(), Outcome::invalidPattern) << c.pattern;
        EXPECT_EQ (searcher.search (c.text), Outcome::invalidPattern) << c.pattern;
        EXPECT_FALSE (PatternSearch::searchRegex (c.pattern, c.text)) << c.pattern;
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
        { "\\s[^\\S].",     &text,      Outcome::notFound },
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
