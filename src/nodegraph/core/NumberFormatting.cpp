/*
 * Builds the literal in a text of its own and appends it when finished, so that trimming zeros
 * cannot touch what the caller's text already holds.
 */
#include "nodegraph/core/NumberFormatting.h"
#include "update/ClassicNumberText.h"

#include <cmath>

namespace vantra
{

void NumberFormatting::toStringWithDecimals (juce::String& text, const juce::var& value, int typeCode)
{
    if (typeCode != FloatType && typeCode != DoubleType)
    {
        text << (int) value;
        return;
    }

    const auto d = (double) value;
    const auto fraction = std::abs (std::fmod (d, 1.0));

    juce::String literal;

    // 12.0004 has a fraction of about 0.0004 and lies above 10, so it becomes "12."; 0.0004 itself
    // keeps its general form.
    if (fraction == 0.0 || (fraction < 0.001 && std::abs (d) > 10.0))
    {
        literal << kobu::ClassicNumberText::toWholeDigits (std::trunc (d)) << ".0";
    }
    else
    {
        literal = kobu::ClassicNumberText::toGeneral (d);
    }

    // Zeros after the point go; the digits of an exponent stay.
    if (literal.containsChar ('.') && ! literal.containsChar ('e'))
        literal = literal.trimCharactersAtEnd ("0");

    text << literal;

    // Added after the trimming, which an ending "f" would stop: 2.0 gives "2.0", then "2.", then
    // "2.f".
    if (typeCode == FloatType)
        text << 'f';
}

juce::String NumberFormatting::toStringWithDecimals (const juce::var& value, int typeCode)
{
    juce::String s;
    toStringWithDecimals (s, value, typeCode);
    return s;
}

} // namespace vantra
