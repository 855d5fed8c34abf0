#include "complexdata/VersionNumber.h"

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

        // At most nine digits: a longer run cannot overflow the number.
        const auto digits = t.initialSectionContainingOnly ("0123456789").substring (0, 9);
        const int value = digits.getIntValue();
        return negative ? -value : value;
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
