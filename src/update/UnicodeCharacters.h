#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

/** What a character is and its other case, by Unicode, whatever locale the host process runs in.

    The C library's character functions follow the process's locale, which a host sets (or
    leaves at "C", where only A to Z are letters with a case): a script and its editor must see
    the same letters in every host. These ask a Unicode character-type locale, made once, and
    fall back on JUCE's own tables on a system that has none.
*/
struct UnicodeCharacters
{
    static bool isLetter (juce::juce_wchar c) noexcept;
    static juce::juce_wchar toUpperCase (juce::juce_wchar c) noexcept;
    static juce::juce_wchar toLowerCase (juce::juce_wchar c) noexcept;
};

} // namespace kobu
