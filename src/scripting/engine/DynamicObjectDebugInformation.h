#pragma once

#include "scripting/api/DebugInformation.h"
#include "scripting/api/DynamicDebugableObjectWrapper.h"

#include <memory>

namespace kobu
{

/** A watch-table entry for one property of a plain object: a top-level variable of the root or
    a global. The property's value is read live on every question; the entry keeps the object
    alive while it exists. Arrays, objects and buffers show their members as children, so that
    the graph viewer can name the graphs it splits a value into.
*/
class DynamicObjectDebugInformation : public DebugInformation
{
public:
    DynamicObjectDebugInformation (juce::DynamicObject* o, const juce::Identifier& property, int kind)
        : DebugInformation (kind), object (o), propertyName (property) {}

    juce::String getTextForName() const override    { return propertyName.toString(); }
    juce::String getTextForTypeName() const override;
    juce::String getTextForValue() const override;

    /** False for the built-in class objects "Array", "String", "Buffer" and "Libraries". */
    bool getFirstFlag() const override;

    juce::var getValue() const override;

    /** The members of the property's current value, as the watch table expands it: those of
        a debuggable object, the samples of a buffer of up to 512 samples ("%PARENT%[i]"), the
        properties of a plain object ("name.property") and up to 128 elements of an array
        ("name[i]"). Each child reads its value live through this entry (void once it is
        gone).
    */
    int getNumChildElements() const override;
    Ptr getChildElement (int index) override;

    /** For a value that is a debuggable object (a script function): that object. For a value
        that is a plain object: a debuggable view of it named after the property, made anew on
        every call and kept until the next. Otherwise null.
    */
    DebugableObjectBase* getObject() override;

    juce::DynamicObject::Ptr object;
    const juce::Identifier propertyName;
    std::unique_ptr<DynamicDebugableObjectWrapper> cachedWrapper;
};

} // namespace kobu
