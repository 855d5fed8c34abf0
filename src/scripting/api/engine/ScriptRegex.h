#pragma once

#include "scripting/api/ApiClass.h"
#include "update/PatternSearch.h"

namespace kobu::ScriptingApi
{

/** The regular expressions of scripts, in the ECMAScript grammar, over the text's characters
    (not its bytes), searched with a bound on their work (PatternSearch).

    - "Engine.matchesRegex" (text, pattern): whether the pattern occurs anywhere in the text (a
      search); false for a pattern that is not valid;
    - "Engine.getRegexMatches" (text, pattern): the groups of every successive match, each
      match's whole text first (a group that took no part gives ""), searched again in the
      text after each match; an empty value when nothing matches, undefined for a pattern
      that is not valid. At most maxMatches matches are collected, which also ends a pattern
      that matches the empty text. All the searches of one call share one budget.

    A pattern whose search passes the bound is a script error that names it ("The regular
    expression (a+)+$ was stopped: it needs more than 660000 steps for this text"). On an
    audio thread the searches run in the Engine's own searcher, whose small limits and memory
    were made with it, so that the search allocates nothing. The array of matches of
    getRegexMatches would allocate there: on an audio thread a call that finds nothing gives
    its empty value as elsewhere, and a call that finds a match is the script error
    audioThreadMatchesError (matchesRegex answers there; the groups are the script thread's).

    setPattern() and search() serve the other script methods that take a pattern (the look-ups
    of components and modules), which compile it once for all the texts they look at: a search
    there that passes the bound is the same script error.
*/
struct ScriptRegex
{
    using V = const juce::var&;

    static constexpr int maxMatches = 99999;

    /** The script error of a getRegexMatches on an audio thread that found a match. */
    static constexpr const char* audioThreadMatchesError = "Engine.getRegexMatches() can't make its array of matches on the audio thread";

    /** Whether the pattern, set in the searcher by setPattern(), occurs anywhere in the text;
        throws the script error that names it when the search passes its bound.
    */
    static bool search (PatternSearch& searcher, const juce::String& pattern, const juce::String& text);

    /** Compiles the pattern for the searches of one call that looks at many texts: false for a
        pattern that is not valid; throws the script error for one that passes the bound.
    */
    static bool setPattern (PatternSearch& searcher, const juce::String& pattern);

    /** The searches of the Engine methods, in the searcher given. */
    static bool matches (PatternSearch& searcher, const juce::String& text, const juce::String& pattern);

    /** The groups, or void for no match; undefined for a pattern that is not valid. Where it
        may not allocate, a match is the script error audioThreadMatchesError.
    */
    static juce::var getMatches (PatternSearch& searcher, const juce::String& text, const juce::String& pattern, bool mayAllocate);

    static juce::var matchesRegex (ApiClass*, V text, V pattern);
    static juce::var getRegexMatches (ApiClass*, V text, V pattern);
};

} // namespace kobu::ScriptingApi
