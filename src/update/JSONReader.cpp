/*
 * Measures bracket nesting in one pass without recursion, so that only text within the depth limit
 * reaches JUCE's recursive parser.
 */
#include "update/JSONReader.h"

namespace kobu
{

int JSONReader::getNestingDepth (const juce::String& text) noexcept
{
    int depth = 0, deepest = 0;
    bool inString = false;

    for (auto p = text.toRawUTF8(); *p != 0; ++p)
    {
        const auto c = *p;

        if (inString)
        {
            // Skips the escaped character, so \" does not end the string; the check for 0 keeps p
            // from passing the terminator.
            if (c == '\\' && p[1] != 0)
                ++p;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
        {
            inString = true;
        }
        else if (c == '[' || c == '{')
        {
            deepest = juce::jmax (deepest, ++depth);
        }
        else if (c == ']' || c == '}')
        {
            --depth;
        }
    }

    return deepest;
}

juce::var JSONReader::parse (const juce::String& text)
{
    // Exactly maxDepth levels are still parsed.
    if (text.trim().isEmpty() || getNestingDepth (text) > maxDepth)
        return {};

    return juce::JSON::fromString (text);
}

} // namespace kobu
