#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

/** Numbers written and read as text with a decimal point, whatever locale the host has set.

    The C library's printf and strtod follow the process's numeric locale, and a host (or a
    toolkit it starts, as GTK does) may switch it to one with a decimal comma: "%g" then
    writes "0,5" and strtod stops reading "0.5" at the point. These functions work in the
    classic "C" locale for the calling thread only, for the length of the call, and otherwise
    behave exactly as the C library's functions do.

    @code
    auto text = ClassicNumberText::toGeneral (0.5);           // "0.5" in every locale
    double v = 0.0;
    bool whole = ClassicNumberText::parseWhole ("2.5e3", v);  // true, 2500
    @endcode
*/
struct ClassicNumberText
{
    /** The value as printf's "%g" writes it: 44100, 0.5, 1e+06, -1. */
    static juce::String toGeneral (double value);

    /** The value as printf's "%.0f" writes it: every digit before the point, none after. */
    static juce::String toWholeDigits (double value);

    /** Reads the text as strtod does (leading white space, a sign, "inf", "nan", hex and
        exponent forms), with a decimal point. True when the number takes the whole text.
    */
    static bool parseWhole (const char* text, double& result);
};

} // namespace kobu
