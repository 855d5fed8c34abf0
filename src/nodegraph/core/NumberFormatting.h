#pragma once

#include <juce_core/juce_core.h>

namespace vantra
{

/** Numbers written as code literals (for generated code, record JSON and value displays). */
struct NumberFormatting
{
    /** The type codes that choose the literal form. */
    enum TypeCode
    {
        FloatType = 16,
        DoubleType = 32
    };

    /** Appends the value as a literal of the type code to the text.

        Double and float: a value without a fractional part (or with one below 0.001 when its
        magnitude is above 10) is written as its integer part and a point ("1.", "12."); any
        other as the general form with six significant digits ("0.25", "1.5e-07"); trailing
        zeros after the point are dropped. A float literal ends in "f" ("2.f", "0.25f"). Any
        other type code writes the value as a decimal integer.
    */
    static void toStringWithDecimals (juce::String& text, const juce::var& value, int typeCode);

    /** The same, as a new text. */
    static juce::String toStringWithDecimals (const juce::var& value, int typeCode);
};

} // namespace vantra
