/*
 * Turns script integers and texts into 32-bit colours by keeping the low 32 bits, with a lenient
 * hexadecimal reader for "0x" texts.
 */
#include "scripting/engine/ColourValueFromVar.h"

#include <cstdlib>

namespace kobu
{

juce::uint64 readHexadecimalBits (juce::StringRef text) noexcept
{
    juce::uint64 value = 0;

    for (auto p = text.text; ! p.isEmpty(); ++p)
    {
        const auto digit = juce::CharacterFunctions::getHexDigitValue (*p);
        // For "0x12" the x sets all bits and the digits shift in behind it, giving FFFFFF12 in the
        // low half; eight digits push those ones out.
        value = (value << 4) | (digit >= 0 ? (juce::uint64) digit : ~(juce::uint64) 0);
    }

    return value;
}

juce::uint32 getColourValueFromVar (const juce::var& value) noexcept
{
    if (value.isInt() || value.isInt64())
        return (juce::uint32) (juce::int64) value;

    if (value.isString())
    {
        const auto text = value.toString();

        if (text.startsWith ("0x"))
            return (juce::uint32) readHexadecimalBits (text);

        // As atoll reads it, but without undefined behaviour beyond 64 bits.
        return (juce::uint32) std::strtoll (text.toRawUTF8(), nullptr, 10);
    }

    return 0;
}

} // namespace kobu
