#include "scripting/api/engine/ScriptRegex.h"

#include <regex>
#include <string>

namespace kobu::ScriptingApi
{

namespace
{
    std::wstring toWide (const juce::String& s)
    {
        return std::wstring (s.toWideCharPointer());
    }

    juce::String fromWide (const std::wstring& s)
    {
        return juce::String (s.c_str());
    }
} // namespace

bool ScriptRegex::matches (const juce::String& text, const juce::String& pattern)
{
    try
    {
        const std::wregex re (toWide (pattern), std::regex_constants::ECMAScript);
        const auto t = toWide (text);
        return std::regex_search (t, re);
    }
    catch (const std::exception&)
    {
        return false;
    }
}

juce::var ScriptRegex::getMatches (const juce::String& text, const juce::String& pattern)
{
    try
    {
        const std::wregex re (toWide (pattern), std::regex_constants::ECMAScript);
        auto remaining = toWide (text);
        juce::var result;

        for (int numMatches = 0;; ++numMatches)
        {
            std::wsmatch match;

            if (! std::regex_search (remaining, match, re) || numMatches >= maxMatches)
                break;

            for (size_t i = 0; i < match.size(); ++i)
                result.append (match[i].matched ? fromWide (match[i].str()) : juce::String());

            remaining = match.suffix().str();
        }

        return result;
    }
    catch (const std::exception&)
    {
        return juce::var::undefined();
    }
}

juce::var ScriptRegex::matchesRegex (ApiClass*, V text, V pattern)
{
    return matches (text.toString(), pattern.toString());
}

juce::var ScriptRegex::getRegexMatches (ApiClass*, V text, V pattern)
{
    return getMatches (text.toString(), pattern.toString());
}

} // namespace kobu::ScriptingApi
