#pragma once

#include "core/json/ObjectWithJSONConverter.h"

namespace kobu
{

/** Writes values as JSON text, letting objects that implement juce::ObjectWithJSONConverter
    write themselves (a script function object writes "function " and its source text).

    Texts are written with JSON escapes; integers as decimals; doubles as juce::JSON writes
    them, always with a point or an exponent ("3.0", "0.25", "1.0e40"), so that they read back
    as doubles, and as null when they are not finite (JSON has no infinity); undefined, void and
    native methods as null; arrays and dynamic objects with their elements and properties,
    indented unless written on one line. The number of decimal places is handed to the objects
    that write themselves (juce::JSON does not apply it to doubles either).

    Values nest at most maxDepth levels: a deeper (or cyclic) value stops the writer with a
    failed result instead of recursing without end.
*/
class JSONWriter
{
public:
    static constexpr int maxDepth = 256;

    /** Writes the value; a failure says why the text is incomplete. */
    static juce::Result write (juce::OutputStream& out, const juce::var& value,
                               bool allOnOneLine = false, int maximumDecimalPlaces = 15);

    /** The value as JSON text; a failure is reported through the result pointer. */
    static juce::String toString (const juce::var& value, bool allOnOneLine = false,
                                  int maximumDecimalPlaces = 15, juce::Result* result = nullptr);

private:
    struct DepthExceeded {};

    static void writeValue (juce::OutputStream&, const juce::var&, int indent, bool allOnOneLine, int decimals, int depth);
    static void writeString (juce::OutputStream&, const juce::String&);
    static void writeNewLine (juce::OutputStream&, int indent, bool allOnOneLine);
};

} // namespace kobu
