#include "update/ClassicNumberText.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace kobu
{

namespace
{
    /** The process's one "C" locale object, made on first use and never freed. */
    locale_t getClassicLocale() noexcept
    {
        static const locale_t classic = newlocale (LC_ALL_MASK, "C", (locale_t) nullptr);
        return classic;
    }

    /** Switches the calling thread to the "C" locale for its lifetime. */
    struct ScopedClassicLocale
    {
        ScopedClassicLocale() noexcept
            : previous (getClassicLocale() != (locale_t) nullptr ? uselocale (getClassicLocale()) : (locale_t) nullptr)
        {
        }

        ~ScopedClassicLocale()
        {
            if (previous != (locale_t) nullptr)
                uselocale (previous);
        }

        const locale_t previous;
    };
}

juce::String ClassicNumberText::toGeneral (double value)
{
    char text[64] = {};

    {
        const ScopedClassicLocale classic;
        std::snprintf (text, sizeof (text), "%g", value);
    }

    return juce::String (text);
}

juce::String ClassicNumberText::toWholeDigits (double value)
{
    // The largest double has 309 digits.
    char text[400] = {};

    {
        const ScopedClassicLocale classic;
        std::snprintf (text, sizeof (text), "%.0f", value);
    }

    return juce::String (text);
}

bool ClassicNumberText::parseWhole (const char* text, double& result)
{
    if (text == nullptr)
        return false;

    char* end = nullptr;

    {
        const ScopedClassicLocale classic;
        result = std::strtod (text, &end);
    }

    return end != nullptr && end != text && *end == 0;
}

} // namespace kobu
