/*
 * Answers the two Engine regex calls by compiling the pattern into a PatternSearch and running it
 * over the text. withSearcher() picks the searcher by the calling thread, and matches() or
 * getMatches() then work in whichever one they get. A pattern must be set in a searcher before it
 * is searched. An invalid pattern becomes an ordinary return value, while a passed limit leaves as
 * a thrown script error.
 */
#include "scripting/api/engine/ScriptRegex.h"

#include "frontend/controller/MainController.h"
#include "scripting/api/ScriptingApiEngine.h"

namespace kobu::ScriptingApi
{

namespace
{
    using Outcome = PatternSearch::Outcome;

    /** Runs the function with the Engine's own searcher on an audio thread, else with a new
        ordinary one; it is told which (true on an audio thread).
    */
    template <typename Function>
    juce::var withSearcher (ApiClass* o, Function&& f)
    {
        auto& engine = static_cast<Engine&> (*o);
        auto* mc = engine.getMainController();

        if (mc != nullptr && mc->getEngineLocks().classifyCurrentThread() == TargetThread::AudioThread)
        {
            auto* searcher = engine.takeAudioThreadSearch();

            if (searcher == nullptr)
                throw juce::String ("The pattern search of the audio thread is in use on another thread");

            // Declared after the null check, so only a searcher that was obtained is given back,
            // also when f throws.
            const juce::ScopeGuard giveBack { [&engine] { engine.releaseAudioThreadSearch(); } };
            return f (*searcher, true);
        }

        PatternSearch searcher;
        return f (searcher, false);
    }
} // namespace

bool ScriptRegex::setPattern (PatternSearch& searcher, const juce::String& pattern)
{
    if (searcher.setPattern (pattern))
        return true;

    // Tells the two causes of failure apart: without this test a pattern over the limit would pass
    // as an invalid one.
    if (searcher.getLastOutcome() == Outcome::limitReached)
        throw searcher.getLimitError (pattern);

    return false;
}

bool ScriptRegex::search (PatternSearch& searcher, const juce::String& pattern, const juce::String& text)
{
    const auto outcome = searcher.search (text);

    if (outcome == Outcome::limitReached)
        throw searcher.getLimitError (pattern);

    return outcome == Outcome::found;
}

bool ScriptRegex::matches (PatternSearch& searcher, const juce::String& text, const juce::String& pattern)
{
    return setPattern (searcher, pattern) && search (searcher, pattern, text);
}

juce::var ScriptRegex::getMatches (PatternSearch& searcher, const juce::String& text, const juce::String& pattern, bool mayAllocate)
{
    if (! setPattern (searcher, pattern))
        return juce::var::undefined();

    const auto* start = text.toRawUTF8();
    const auto numBytes = text.getNumBytesAsUTF8();
    size_t offset = 0;
    // Stays void until the first append() turns it into an array.
    juce::var result;

    // One budget for every search of the call: the number of matches does not multiply it.
    searcher.startBudget (numBytes);

    for (int numMatches = 0; numMatches < maxMatches; ++numMatches)
    {
        const auto* rest = start + offset;
        const auto outcome = searcher.searchWithinBudget (rest, numBytes - offset);

        if (outcome == Outcome::limitReached)
            throw searcher.getLimitError (pattern);

        if (outcome != Outcome::found)
            break;

        if (! mayAllocate)
            throw juce::String (audioThreadMatchesError);

        for (int i = 0; i < searcher.getNumGroups(); ++i)
            result.append (PatternSearch::getGroupText (rest, searcher.getGroupRange (i)));

        // The range counts from rest, not from the start of the text, so its end is added: for
        // "a1b2" and [a-z][0-9] the offset goes 0, 2, 4, and the empty rest then gives no match.
        // An empty match at the start of rest adds 0, so the same place is searched again until
        // maxMatches or the budget ends it.
        offset += searcher.getGroupRange (0).getEnd();
    }

    return result;
}

juce::var ScriptRegex::matchesRegex (ApiClass* o, V text, V pattern)
{
    const auto t = text.toString();
    const auto p = pattern.toString();
    return withSearcher (o, [&] (PatternSearch& s, bool) { return juce::var (matches (s, t, p)); });
}

juce::var ScriptRegex::getRegexMatches (ApiClass* o, V text, V pattern)
{
    const auto t = text.toString();
    const auto p = pattern.toString();
    return withSearcher (o, [&] (PatternSearch& s, bool onAudioThread) { return getMatches (s, t, p, ! onAudioThread); });
}

} // namespace kobu::ScriptingApi
