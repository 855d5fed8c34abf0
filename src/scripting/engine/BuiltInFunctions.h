#pragma once

#include "scripting/engine/RootObject.h"

namespace kobu
{

/** The native functions that every script can call by name: exec, eval, trace, charToInt,
    parseInt, parseFloat, typeof and Rectangle, which addTo() stores as root properties (the
    Integer and JSON objects share parseInt, parseFloat and trace).

    Each takes the native argument record; a missing argument reads as void, arguments beyond
    those it reads are ignored, and none keeps state between calls. Failures are thrown as
    texts, which the call node raises as script errors at the call.
*/
struct KobuJavascriptEngine::RootObject::BuiltInFunctions
{
    using Args = juce::var::NativeFunctionArgs;

    /** Stores the eight functions as properties of the root, in this order: "exec", "eval",
        "trace", "charToInt", "parseInt", "parseFloat", "typeof", "Rectangle".
    */
    static void addTo (RootObject& root);

    /** Runs the text as statements in the root's scope, without the declaration pre-pass;
        undefined. Reached through anything but the root (the this-value), it does nothing.
    */
    static juce::var exec (const Args&);

    /** The value of the text as an expression in the root's scope; undefined when the
        this-value is not the root.
    */
    static juce::var eval (const Args&);

    /** The value as JSON text, indented, with at most 15 decimal places. A value too deeply
        nested to write (a cycle, say), or whose text would pass GrowthLimits::maxTextBytes,
        is an error.
    */
    static juce::var trace (const Args&);

    /** The code point of the first character of the text; 0 for the empty text. */
    static juce::var charToInt (const Args&);

    /** A double truncated toward zero as an int; otherwise the trimmed text read as "0x" and
        hexadecimal, as "0" and octal (non-octal characters skipped, the low 63 bits kept) or
        as a signed decimal, as a 64-bit integer.
    */
    static juce::var parseInt (const Args&);

    /** A number as a double; otherwise the double at the start of the trimmed text. */
    static juce::var parseFloat (const Args&);

    /** The type name of the value (see RootObject::getTypeName()). */
    static juce::var typeOf (const Args&);

    /** A new Rectangle from no, two or four numbers, or an array of four (read as a float
        area: an infinite, NaN or denormal element becomes 0; the numbers are taken as they are).
    */
    static juce::var rectangle (const Args&);
};

} // namespace kobu
