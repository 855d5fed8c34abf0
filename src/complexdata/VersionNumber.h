#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

/** A version of three numbers, read from a text such as "2.1.0" or "v2.1.0", and compared
    number by number (major, then minor, then patch).

    fromText() removes every "v" (either case), splits the rest at ".", and is valid for
    exactly three parts, each read as a whole number by its leading digits (leading spaces
    and a sign allowed, 0 without digits; a number too large for 32 bits stays at the largest
    one). Any other text makes the version invalid and leaves its numbers as they were.
*/
struct VersionNumber
{
    bool isValid = false;
    int major = 0;
    int minor = 0;
    int patch = 0;

    void fromText (const juce::String& text);

    /** A version read from a text (invalid and 0.0.0 when the text is none). */
    static VersionNumber parse (const juce::String& text)
    {
        VersionNumber v;
        v.fromText (text);
        return v;
    }

    bool operator< (const VersionNumber& other) const noexcept
    {
        if (major != other.major) return major < other.major;
        if (minor != other.minor) return minor < other.minor;
        return patch < other.patch;
    }

    bool operator> (const VersionNumber& other) const noexcept  { return other < *this; }
};

} // namespace kobu
