// The process-wide cache of the names scripts are written with: each name's identifier is the
// string pool's identifier of its text, whichever compile, engine or thread asks for it.

#include "ScriptTestHelpers.h"

#include "scripting/engine/ScriptNameCache.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace kobu::test
{

TEST (ScriptNameCache, EveryNameIsThePoolsIdentifierOfItsWholeText)
{
    // Names that begin like others, and names of two-, three- and four-byte characters.
    const char* names[] = { "a", "ab", "abc", "b", "_x1", "value", "value2", "caf\xc3\xa9",
                            "\xe2\x82\xac" "price", "x\xf0\x9f\x98\x80", "\xc3\xa9t\xc3\xa9" };

    for (const auto* text : names)
    {
        const std::string_view view (text);
        const juce::Identifier pooled (juce::String::fromUTF8 (text));
        const auto first = ScriptNameCache::get (view);
        const auto again = ScriptNameCache::get (std::string (text));

        EXPECT_EQ (first, pooled) << text;
        EXPECT_EQ (first.toString(), juce::String::fromUTF8 (text)) << text;
        EXPECT_EQ (again, first) << text;
        EXPECT_EQ (again.getCharPointer().getAddress(), first.getCharPointer().getAddress()) << text;
    }

    // A name read out of a longer text is the name alone.
    const std::string line = "alphabet soup";
    EXPECT_EQ (ScriptNameCache::get (std::string_view (line).substr (0, 5)), juce::Identifier ("alpha"));
    EXPECT_EQ (ScriptNameCache::get (std::string_view (line).substr (0, 8)), juce::Identifier ("alphabet"));
}

TEST (ScriptNameCache, AFullCacheStartsAgainAndTheNamesHandedOutStayValid)
{
    std::vector<juce::Identifier> handedOut;

    for (size_t i = 0; i < ScriptNameCache::maxNames + 50; ++i)
        handedOut.push_back (ScriptNameCache::get ("filler" + std::to_string (i)));

    EXPECT_LE (ScriptNameCache::getNumNames(), ScriptNameCache::maxNames);

    for (size_t i = 0; i < handedOut.size(); i += 97)
    {
        const auto text = "filler" + std::to_string (i);
        EXPECT_EQ (handedOut[i].toString(), juce::String (text));
        EXPECT_EQ (ScriptNameCache::get (text), handedOut[i]);
    }
}

TEST (ScriptNameCacheStressTest, ThreadsAskingForSharedAndTheirOwnNamesAtOnceGetTheirTexts)
{
    constexpr int numThreads = 4;
    constexpr int rounds = 3000;
    std::atomic<int> wrong { 0 };
    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
    {
        threads.emplace_back ([t, &wrong]
        {
            for (int i = 0; i < rounds; ++i)
            {
                // Enough new names that the cache empties itself while the others read.
                const auto shared = "shared" + std::to_string (i % 64);
                const auto own = "thread" + std::to_string (t) + "_" + std::to_string (i);

                if (ScriptNameCache::get (shared).toString() != juce::String (shared))
                    ++wrong;

                if (ScriptNameCache::get (own).toString() != juce::String (own))
                    ++wrong;
            }
        });
    }

    for (auto& t : threads)
        t.join();

    EXPECT_EQ (wrong.load(), 0);
}

// Two engines compiling one text share the names, not the program: each runs with its own
// variables, functions and values, and a later text in one leaves the other's as they are.
TEST (ScriptNameCache, TwoEnginesCompilingOneTextKeepTheirOwnStateAndErrors)
{
    const juce::String text = "var counter = 0;\n"
                              "reg total = 0;\n"
                              "const var list = [];\n"
                              "inline function addOne(v) { counter += v; total += 2 * v; list.push(v); return counter; }\n";

    KobuJavascriptEngine first, second;
    ASSERT_TRUE (first.execute (text).wasOk());
    ASSERT_TRUE (second.execute (text).wasOk());

    ASSERT_TRUE (first.execute ("addOne(5); addOne(1);").wasOk());
    ASSERT_TRUE (second.execute ("addOne(3);").wasOk());

    EXPECT_EQ ((int) first.evaluate ("counter"), 6);
    EXPECT_EQ ((int) first.evaluate ("total"), 12);
    EXPECT_EQ ((int) first.evaluate ("list.length"), 2);
    EXPECT_EQ ((int) second.evaluate ("counter"), 3);
    EXPECT_EQ ((int) second.evaluate ("total"), 6);
    EXPECT_EQ ((int) second.evaluate ("list.length"), 1);

    // A changed text in one engine: the other still runs its own.
    ASSERT_TRUE (first.execute ("inline function addTwo(v) { counter += 2 * v; return counter; } addTwo(1);").wasOk());
    EXPECT_EQ ((int) first.evaluate ("counter"), 8);
    EXPECT_FALSE (second.execute ("addTwo(1);").wasOk());
    EXPECT_EQ ((int) second.evaluate ("counter"), 3);

    // The same faulty text in each reports its error at its own place in its own text.
    const auto firstError = first.execute ("var a = 1;\nvar b = ;\n");
    const auto secondError = second.execute ("\n\n\nvar a = 1;\nvar b = ;\n");
    EXPECT_TRUE (firstError.getErrorMessage().startsWith ("Line 2, column 9")) << firstError.getErrorMessage();
    EXPECT_TRUE (secondError.getErrorMessage().startsWith ("Line 5, column 9")) << secondError.getErrorMessage();
}

} // namespace kobu::test
