#include "complexdata/VersionNumber.h"

#include <limits>

namespace kobu
{

namespace
{
    /** Leading spaces, an optional sign, then the digits up to the first other character. */
    int leadingNumber (const juce::String& token)
    {
        auto t = token.trimStart();
        bool negative = false;

        if (t.startsWithChar ('-') || t.startsWithChar ('+'))
        {
            negative = t[0] == '-';
            t = t.substring (1);
        }

        // Every digit counts while the number fits in 32 bits; a longer run stays at the
        // largest number (or the smallest, with a minus), so that it still compares as larger.
        const juce::int64 limit = negative ? -(juce::int64) std::numeric_limits<int>::min()
                                           : (juce::int64) std::numeric_limits<int>::max();
        juce::int64 value = 0;

        for (auto p = t.getCharPointer(); *p >= '0' && *p <= '9'; ++p)
            value = juce::jmin (limit, value * 10 + (juce::int64) (*p - '0'));

        return (int) (negative ? -value : value);
    }
} // namespace

void VersionNumber::fromText (const juce::String& text)
{
    const auto parts = juce::StringArray::fromTokens (text.removeCharacters ("vV"), ".", "");

    if (parts.size() != 3)
    {
        isValid = false;
        return;
    }

    isValid = true;
    major = leadingNumber (parts[0]);
    minor = leadingNumber (parts[1]);
    patch = leadingNumber (parts[2]);
}

} // namespace kobu
