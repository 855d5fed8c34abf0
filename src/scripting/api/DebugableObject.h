#pragma once

#include "update/ObjectWithJSONConverter.h"
#include "tools/debug/DebugableObjectBase.h"

namespace kobu
{

/** A debuggable object that can also write itself as JSON.

    Objects of the script runtime that a value can hold (function objects, callbacks,
    namespaces) derive from this, so that the JSON writer meets them as objects that know their
    own form. Unless a class says otherwise, the JSON form is the object's display name, " - "
    and its value text, and the object has no binary form.
*/
class DebugableObject : public DebugableObjectBase,
                        public juce::ObjectWithJSONConverter
{
public:
    ~DebugableObject() override = default;

    /** Writes the display name, " - " and the value text. */
    void writeAsJSON (juce::OutputStream& out, int indentLevel, bool allOnOneLine, int maximumDecimalPlaces) override;

    /** Writes nothing: the object has no binary form unless a class gives it one. */
    bool writeToStream (juce::OutputStream&) override     { return false; }
};

} // namespace kobu
