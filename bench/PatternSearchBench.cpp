// The bounded pattern search beside std::regex on the patterns that scripts, the SFZ importer
// and the sample selection use, each call compiling its pattern and searching once, as a
// script call does (the "ratio" counter is our time over std::regex's):
// - "Ordinary": a searcher made for the call, on the system heap (scripts off the audio
//   thread, the look-ups, the importers);
// - "Realtime": the audio thread's searcher with its own block ("allocations" counts ours
//   only: it must stay 0).
// And the time a runaway pattern, "(a+)+$" on 10,000 "a" and a "b", takes to stop with each
// searcher's budget (std::regex does not stop: it is left out).

#include "BesideCounters.h"

#include "update/PatternSearch.h"

#include <regex>
#include <string>

namespace
{
    using kobu::PatternSearch;

    struct PatternCase
    {
        const char* pattern;
        juce::String text;
    };

    juce::String repeated (const juce::String& s, int n)
    {
        juce::String r;

        for (int i = 0; i < n; ++i)
            r << s;

        return r;
    }

    const PatternCase& patternCase (int index)
    {
        static const PatternCase cases[] = {
            { "_vel([0-9]+)_",          "Piano_C3_vel127_rr2.wav" },                         // sample names
            { "[A-Ga-g]#?-?[0-9]",      "C#4" },                                             // SFZ note names
            { "^Slot",                  "Slot 7 Panel" },                                    // component ids
            { "([a-z])([0-9])",         "knob1 slider2 button3" },                           // groups
            { "\\.wav$",                repeated ("Strings_Long_A2_vel64_rr1 ", 80) + "x.wav" }, // a 2 KB text
        };

        return cases[index];
    }

    /** Compiles and searches as a script call does; whether it found the pattern. */
    bool searchWith (PatternSearch& searcher, const juce::String& pattern, const juce::String& text)
    {
        return searcher.setPattern (pattern) && searcher.search (text) == PatternSearch::Outcome::found;
    }

    bool searchWithStdRegex (const std::string& pattern, const std::string& text)
    {
        const std::regex re (pattern, std::regex::ECMAScript);
        return std::regex_search (text, re);
    }

    void runBeside (benchmark::State& state, PatternSearch* realtimeSearcher)
    {
        const auto& c = patternCase ((int) state.range (0));
        const juce::String pattern (c.pattern);
        const auto stdPattern = pattern.toStdString();
        const auto stdText = c.text.toStdString();

        std::chrono::steady_clock::duration ours {}, theirs {};
        int64_t allocations = 0;
        bool agree = true;

        for (auto _ : state)
        {
            bool a = false, b = false;
            const auto start = std::chrono::steady_clock::now();

            {
                kobu::test::ScopedAllocationCounter counter;

                if (realtimeSearcher != nullptr)
                {
                    a = searchWith (*realtimeSearcher, pattern, c.text);
                }
                else
                {
                    PatternSearch searcher;
                    a = searchWith (searcher, pattern, c.text);
                }

                if (realtimeSearcher != nullptr)
                    allocations += counter.getCount();
            }

            const auto middle = std::chrono::steady_clock::now();
            b = searchWithStdRegex (stdPattern, stdText);
            const auto end = std::chrono::steady_clock::now();

            ours += middle - start;
            theirs += end - middle;
            agree = agree && a == b;
            benchmark::DoNotOptimize (a);
        }

        if (! agree)
        {
            state.SkipWithError ("the two searches differ");
            return;
        }

        kobu::bench::reportBeside (state, ours, theirs, allocations);
        state.SetLabel (c.pattern);
    }
}

void BM_PatternSearchOrdinaryBesideStdRegex (benchmark::State& state)
{
    runBeside (state, nullptr);
}

void BM_PatternSearchRealtimeBesideStdRegex (benchmark::State& state)
{
    PatternSearch searcher (PatternSearch::realtimeLimits, PatternSearch::realtimeBlockBytes);
    runBeside (state, &searcher);
}

BENCHMARK (BM_PatternSearchOrdinaryBesideStdRegex)->DenseRange (0, 4)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_PatternSearchRealtimeBesideStdRegex)->DenseRange (0, 4)->Unit (benchmark::kMicrosecond);

/** Arg 0: the ordinary searcher; 1: the audio thread's. */
void BM_PatternSearchRunawayStops (benchmark::State& state)
{
    const auto text = repeated ("a", 10000) + "b";
    const juce::String pattern ("(a+)+$");
    PatternSearch realtime (PatternSearch::realtimeLimits, PatternSearch::realtimeBlockBytes);

    for (auto _ : state)
    {
        PatternSearch ordinary;
        auto& searcher = state.range (0) == 0 ? ordinary : realtime;

        if (! searcher.setPattern (pattern) || searcher.search (text) != PatternSearch::Outcome::limitReached)
        {
            state.SkipWithError ("the runaway pattern did not stop at its budget");
            return;
        }
    }

    state.SetLabel (state.range (0) == 0 ? "ordinary" : "audio thread");
}

BENCHMARK (BM_PatternSearchRunawayStops)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
