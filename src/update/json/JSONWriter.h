#pragma once

#include "update/ObjectWithJSONConverter.h"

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

    A maximum length (in bytes, 0 or more) stops the writer with a failed result once the text
    would pass it: a value that shares its parts (an array holding the same array twice, forty
    levels deep) is small in memory but would write a text of 2^40 elements. A text is checked
    before it is written, so the writer goes past the maximum by a small margin at most (a
    self-writing object's text is checked once it is written).
*/
class JSONWriter
{
public:
    static constexpr int maxDepth = 256;

    /** Writes the value; a failure says why the text is incomplete. A negative maximum
        length is no limit. The indent level is the column at which the lines of a value that
        spans several lines begin (an object that writes itself inside another value passes
        the level that it was given, so that its lines line up with those around it).
    */
    static juce::Result write (juce::OutputStream& out, const juce::var& value,
                               bool allOnOneLine = false, int maximumDecimalPlaces = 15,
                               juce::int64 maximumLength = -1, int indentLevel = 0);

    /** The value as JSON text; a failure is reported through the result pointer (the text is
        then incomplete).
    */
    static juce::String toString (const juce::var& value, bool allOnOneLine = false,
                                  int maximumDecimalPlaces = 15, juce::Result* result = nullptr,
                                  juce::int64 maximumLength = -1);

private:
    struct DepthExceeded {};
    struct LengthExceeded {};
    struct Writer;
};

} // namespace kobu
