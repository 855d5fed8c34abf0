#include "nodegraph/core/NumberFormatting.h"

#include <cmath>
#include <cstdio>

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

    if (fraction == 0.0 || (fraction < 0.001 && std::abs (d) > 10.0))
    {
        char buffer[400];
        std::snprintf (buffer, sizeof (buffer), "%.0f", std::trunc (d));
        literal << buffer << ".0";
    }
    else
    {
        char buffer[64];
        std::snprintf (buffer, sizeof (buffer), "%g", d);
        literal = buffer;
    }

    // Zeros after the point go; the digits of an exponent stay.
    if (literal.containsChar ('.') && ! literal.containsChar ('e'))
        literal = literal.trimCharactersAtEnd ("0");

    text << literal;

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
