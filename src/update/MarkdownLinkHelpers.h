#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

/** The rules that turn names, file paths and headline texts into the path ids of the
    documentation: lower case, blanks as "-", no ".md", no punctuation that a web address
    cannot carry. Links, anchors and the named icons of the path factories all use them, so
    that the same name always gives the same id.
*/
namespace MarkdownLinkHelpers
{
    /** Removes every character of "():,;?", one trailing "/", every ".md"; blanks become "-";
        then lower case. The slug of "/" alone is empty.
    */
    juce::String toSlug (const juce::String& text);

    /** A web address as it is; anything else with backslashes as "/", leading digits and
        blanks trimmed, brackets removed, and then slugged ("3 Getting Started" gives
        "getting-started").
    */
    juce::String toPathId (const juce::String& text);
}

} // namespace kobu
