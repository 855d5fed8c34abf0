#include "scripting/api/engine/ScriptRegex.h"

#include "frontend/controller/MainController.h"
#include "scripting/api/ScriptingApiEngine.h"

namespace kobu::ScriptingApi
{

namespace
{
    using Outcome = PatternSearch::Outcome;

    /** Runs the function with the Engine's own searcher on an audio thread, else with a new
        ordinary one.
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

            const juce::ScopeGuard giveBack { [&engine] { engine.releaseAudioThreadSearch(); } };
            return f (*searcher);
        }

        PatternSearch searcher;
        return f (searcher);
    }
} // namespace

juce::String ScriptRegex::getLimitError (const juce::String& pattern, const PatternSearch& searcher)
{
    return "The regular expression " + pattern + " was stopped: " + searcher.getLimitText();
}

bool ScriptRegex::setPattern (PatternSearch& searcher, const juce::String& pattern)
{
    if (searcher.setPattern (pattern))
        return true;

    if (searcher.getLastOutcome() == Outcome::limitReached)
        throw getLimitError (pattern, searcher);

    return false;
}

bool ScriptRegex::search (PatternSearch& searcher, const juce::String& pattern, const juce::String& text)
{
    const auto outcome = searcher.search (text);

    if (outcome == Outcome::limitReached)
        throw getLimitError (pattern, searcher);

    return outcome == Outcome::found;
}

bool ScriptRegex::search (const juce::String& pattern, const juce::String& text)
{
    PatternSearch searcher;
    return setPattern (searcher, pattern) && search (searcher, pattern, text);
}

bool ScriptRegex::matches (PatternSearch& searcher, const juce::String& text, const juce::String& pattern)
{
    return setPattern (searcher, pattern) && search (searcher, pattern, text);
}

juce::var ScriptRegex::getMatches (PatternSearch& searcher, const juce::String& text, const juce::String& pattern)
{
    if (! setPattern (searcher, pattern))
        return juce::var::undefined();

    const auto* start = text.toRawUTF8();
    const auto numBytes = text.getNumBytesAsUTF8();
    size_t offset = 0;
    juce::var result;

    // One budget for every search of the call: the number of matches does not multiply it.
    searcher.startBudget (numBytes);

    for (int numMatches = 0; numMatches < maxMatches; ++numMatches)
    {
        const auto* rest = start + offset;
        const auto outcome = searcher.searchWithinBudget (rest, numBytes - offset);

        if (outcome == Outcome::limitReached)
            throw getLimitError (pattern, searcher);

        if (outcome != Outcome::found)
            break;

        for (int i = 0; i < searcher.getNumGroups(); ++i)
            result.append (PatternSearch::getGroupText (rest, searcher.getGroupRange (i)));

        offset += searcher.getGroupRange (0).getEnd();
    }

    return result;
}

juce::var ScriptRegex::matchesRegex (ApiClass* o, V text, V pattern)
{
    const auto t = text.toString();
    const auto p = pattern.toString();
    return withSearcher (o, [&] (PatternSearch& s) { return juce::var (matches (s, t, p)); });
}

juce::var ScriptRegex::getRegexMatches (ApiClass* o, V text, V pattern)
{
    const auto t = text.toString();
    const auto p = pattern.toString();
    return withSearcher (o, [&] (PatternSearch& s) { return getMatches (s, t, p); });
}

} // namespace kobu::ScriptingApi
