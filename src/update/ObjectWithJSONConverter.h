#pragma once

#include <juce_core/juce_core.h>

namespace juce
{

/** An object that writes itself as JSON (and, optionally, into a binary value stream).

    kobu::JSONWriter asks every object it meets whether it implements this interface and, when
    it does, lets the object write itself instead of writing its properties. Script function
    objects write their source text this way, and nodes of a network their stored description.
*/
class ObjectWithJSONConverter
{
public:
    virtual ~ObjectWithJSONConverter() = default;

    /** Writes the object as JSON text. */
    virtual void writeAsJSON (OutputStream& out, int indentLevel, bool allOnOneLine, int maximumDecimalPlaces) = 0;

    /** Writes the object into a binary value stream (kobu::ValueStream): its type byte, then
        what the reader of that type takes back. False (and nothing written) for an object
        without a binary form, the default: a dynamic object is then written with its
        properties, any other object as void.
    */
    virtual bool writeToStream (OutputStream& out)      { ignoreUnused (out); return false; }
};

} // namespace juce
