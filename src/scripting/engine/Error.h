#pragma once

#include "scripting/engine/RootObject.h"

namespace kobu
{

/** A script error: the message and where it happened. Thrown as an exception by the parser
    and by the nodes; the code that started the parse or the run catches it.

    `offset` counts bytes from the start of the program text; `line` and `column` are 1-based,
    the column counted in characters (a UTF-8 sequence is one character). All three are -1 for
    an error that was not made from a location.
*/
struct KobuJavascriptEngine::RootObject::Error
{
    static Error fromLocation (const ScriptLocation& location, const juce::String& message);

    /** The record that reports a hit breakpoint: its location and "Breakpoint n was hit",
        where n counts from 1.
    */
    static Error makeBreakpointHitError (const Breakpoint& b);

    /** "file: " (when there is one), "Line l, column c: " and the message. */
    juce::String toString() const;

    /** Where the error is, as error texts give it: "Line l, column c" in the main script (or
        when the file names a callback, "onNoteOn()"), "file (l)" in an included file.
    */
    juce::String getLocationText() const;

    int offset = -1;
    int line = -1;
    int column = -1;
    juce::String message;
    juce::String file;

    /** The program text that the location lies in (empty for an error not made from one): it
        tells an error of one text from an error of code that the text called.
    */
    juce::String programText;
};

} // namespace kobu
