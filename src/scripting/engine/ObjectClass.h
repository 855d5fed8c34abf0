#pragma once

#include "scripting/engine/RootObject.h"

namespace kobu
{

/** The methods that every script value has: the root's "Object" class object, asked after
    "String" and "Array". "clone" gives a deep copy of the this-value, "dump" does nothing.
*/
class KobuJavascriptEngine::RootObject::ObjectClass : public juce::DynamicObject
{
public:
    ObjectClass();

    /** A deep copy: objects and arrays are copied with copies of their members (a script
        function is read afresh from its text, a rectangle is copied by its own clone and
        stays a rectangle), anything else is returned as it is. A value
        nested deeper than maxNestingDepth levels, which a cycle always is, is an error thrown
        as a text: copying it would recurse without end.
    */
    static juce::var cloneValue (const juce::var& value);

private:
    static juce::var cloneValue (const juce::var& value, int depth);

    JUCE_DECLARE_NON_COPYABLE (ObjectClass)
};

} // namespace kobu
