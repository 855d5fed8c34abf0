/*
 * Plain string rewriting without state: toPathId() removes what only file paths carry, then hands
 * over to toSlug().
 */
#include "update/MarkdownLinkHelpers.h"

namespace kobu
{

juce::String MarkdownLinkHelpers::toSlug (const juce::String& text)
{
    auto s = text.removeCharacters ("():,;?");

    if (s.isNotEmpty() && s.endsWithChar ('/'))
        s = s.dropLastCharacters (1);

    return s.replace (".md", "").replaceCharacter (' ', '-').toLowerCase();
}

juce::String MarkdownLinkHelpers::toPathId (const juce::String& text)
{
    if (text.startsWith ("http"))
        return text;

    // Only the very start loses its digits: "01 Intro/02 Setup.md" gives "intro/02-setup".
    auto s = text.replaceCharacter ('\\', '/')
                 .trimCharactersAtStart ("0123456789 ")
                 .removeCharacters ("()[]");

    return toSlug (s);
}

} // namespace kobu
