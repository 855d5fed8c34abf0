#pragma once

#include "scripting/api/ApiClass.h"

namespace kobu::ScriptingApi
{

/** The regular expressions of "Engine", in the ECMAScript grammar, over the text's
    characters (not its bytes).

    - "matchesRegex" (text, pattern): whether the pattern occurs anywhere in the text (a
      search); false for a pattern that is not valid;
    - "getRegexMatches" (text, pattern): the groups of every successive match, each match's
      whole text first (a group that took no part gives ""), searched again after each
      match; an empty value when nothing matches, undefined for a pattern that is not
      valid. At most maxMatches matches are collected, which also ends a pattern that
      matches the empty text.

    This file is the engine's only user of <regex> and builds on its own.
*/
struct ScriptRegex
{
    using V = const juce::var&;

    static constexpr int maxMatches = 99999;

    static bool matches (const juce::String& text, const juce::String& pattern);

    /** The groups, or void for no match; undefined for a pattern that is not valid. */
    static juce::var getMatches (const juce::String& text, const juce::String& pattern);

    static juce::var matchesRegex (ApiClass*, V text, V pattern);
    static juce::var getRegexMatches (ApiClass*, V text, V pattern);
};

} // namespace kobu::ScriptingApi
