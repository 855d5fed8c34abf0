/*
 * Classifies and converts characters without consulting the process's locale. ASCII is settled by
 * plain comparisons; anything else goes to the C library with an explicit locale object or, where
 * there is none, to JUCE's functions. isLetter() does this itself, the two case functions through
 * withCase().
 */
#include "update/UnicodeCharacters.h"

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
 #include <locale.h>
 #include <wctype.h>
 #define KOBU_CHARACTERS_USE_UNICODE_LOCALE 1
#endif

#if JUCE_MAC
 #include <xlocale.h>
#endif

namespace kobu
{

namespace
{
   #if KOBU_CHARACTERS_USE_UNICODE_LOCALE
    /** A character-type locale that knows Unicode, made once; null when the system has none. */
    locale_t getUnicodeLocale() noexcept
    {
        // Initialised once, even when threads race for the first call, and never freed; a null
        // result is kept too, so the names aren't tried again.
        static const locale_t unicode = []
        {
            for (const char* name : { "C.UTF-8", "C.utf8", "en_US.UTF-8" })
                if (auto l = newlocale (LC_CTYPE_MASK, name, (locale_t) 0); l != (locale_t) 0)
                    return l;

            return (locale_t) 0;
        }();

        return unicode;
    }
   #endif

    juce::juce_wchar withCase (juce::juce_wchar c, bool upper) noexcept
    {
        if (c < 0x80)
        {
            // For 'b' this is 0x62 - 0x61 + 0x41 = 0x42, 'B'.
            if (upper && c >= 'a' && c <= 'z')   return c - 'a' + 'A';
            if (! upper && c >= 'A' && c <= 'Z') return c - 'A' + 'a';
            return c;
        }

       #if KOBU_CHARACTERS_USE_UNICODE_LOCALE
        if (auto l = getUnicodeLocale(); l != (locale_t) 0)
        {
            const auto mapped = upper ? towupper_l ((wint_t) c, l) : towlower_l ((wint_t) c, l);
            // A mapping to 0 would end a string that holds the result, so the character is kept
            // unchanged instead.
            return mapped != 0 ? (juce::juce_wchar) mapped : c;
        }
       #endif

        return upper ? juce::CharacterFunctions::toUpperCase (c) : juce::CharacterFunctions::toLowerCase (c);
    }
}

bool UnicodeCharacters::isLetter (juce::juce_wchar c) noexcept
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');

   #if KOBU_CHARACTERS_USE_UNICODE_LOCALE
    if (auto l = getUnicodeLocale(); l != (locale_t) 0)
        return iswalpha_l ((wint_t) c, l) != 0;
   #endif

    return juce::CharacterFunctions::isLetter (c);
}

juce::juce_wchar UnicodeCharacters::toUpperCase (juce::juce_wchar c) noexcept    { return withCase (c, true); }
juce::juce_wchar UnicodeCharacters::toLowerCase (juce::juce_wchar c) noexcept    { return withCase (c, false); }

} // namespace kobu
