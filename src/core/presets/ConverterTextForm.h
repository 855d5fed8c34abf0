#pragma once

#include "complexdata/ValueToTextConverter.h"

namespace kobu
{

/** The stored text of a value-to-text converter, as MIDI mappings, macro targets and
    automation data keep it in presets ("Converter", "converter").

    A converter of a named mode without items or suffix is stored as its mode name
    ("Frequency", ...). Any other is a value tree "ValueConverter" with the properties "items"
    (the items, one a line; only when there are some), "active", "suffix" (only when not empty)
    and "function" (the mode name of "Frequency", "Time", "TempoSync", "Pan" and
    "NormalizedPercentage"), compressed with zstd without dictionary and written in
    MemoryBlock Base64. The step size and custom converters are not stored, and the suffix is
    not read back.

    Reading never fails: an empty, unknown or damaged text gives the default (inactive)
    converter. The one-line JSON objects that earlier versions wrote ("active", "items",
    "stepSize", "suffix") are still read.
*/
struct ConverterTextForm
{
    /** The stored text of a converter. */
    static juce::String toText (const ValueToTextConverter& converter);

    /** The converter of a stored text. */
    static ValueToTextConverter fromText (const juce::String& text);

    /** The compressed value-tree form alone (without the mode-name shortcut). */
    static juce::String toCompressedText (const ValueToTextConverter& converter);

private:
    static ValueToTextConverter fromCompressedText (const juce::String& text);
    static ValueToTextConverter fromJson (const juce::String& text);
};

} // namespace kobu
