#pragma once

#include "scripting/api/DebugInformation.h"

namespace kobu
{

/** A watch-table entry for one property of a plain object: a top-level variable of the root or
    a global. The property's value is read live on every question; the entry keeps the object
    alive while it exists.
*/
class DynamicObjectDebugInformation : public DebugInformation
{
public:
    DynamicObjectDebugInformation (juce::DynamicObject* o, const juce::Identifier& property, int kind)
        : DebugInformation (kind), object (o), propertyName (property) {}

    juce::String getNameText() const override       { return propertyName.toString(); }
    juce::String getTypeText() const override;
    juce::String getValueText() const override;

    /** False for the built-in class objects "Array", "String", "Buffer" and "Libraries". */
    bool isWatchEntry() const override;

    juce::var getValueCopy() const override;

    juce::DynamicObject::Ptr object;
    const juce::Identifier propertyName;
};

} // namespace kobu
