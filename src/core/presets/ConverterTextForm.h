#pragma once

#include "ui/complexdata/ValueToTextConverter.h"

namespace kobu
{

/** The stored text of a value-to-text converter, as MIDI mappings and macro targets keep it
    in presets ("Converter", "converter").

    A converter of a named mode is stored as its mode name ("Frequency", ...); an inactive
    converter without items as the empty text; any other as a one-line JSON object with the
    keys "active", "items", "stepSize" and "suffix". Custom functions and custom converter
    objects cannot be stored: such a converter comes back as a plain active one.

    Reading never fails: an empty, unknown or damaged text gives the default converter.
*/
struct ConverterTextForm
{
    /** The stored text of a converter. */
    static juce::String toText (const ValueToTextConverter& converter);

    /** The converter of a stored text. */
    static ValueToTextConverter fromText (const juce::String& text);
};

} // namespace kobu
