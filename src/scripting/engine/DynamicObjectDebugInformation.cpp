/*
 * Answers questions about one property by fetching it anew from the held object, so type, text and
 * children follow the latest assignment. These answers all start from getValue; the only state
 * kept between calls is the wrapper that getObject built last.
 */
#include "scripting/engine/DynamicObjectDebugInformation.h"

#include "scripting/api/LambdaValueInformation.h"
#include "scripting/processors/VariantBuffer.h"

namespace kobu
{

juce::String DynamicObjectDebugInformation::getTextForTypeName() const
{
    if (object == nullptr)
        return "dangling";

    return getVarType (getValue());
}

juce::String DynamicObjectDebugInformation::getTextForValue() const
{
    if (object == nullptr)
        return {};

    return getVarText (getValue());
}

bool DynamicObjectDebugInformation::getFirstFlag() const
{
    // Compared as identifiers, so only an exact, case-sensitive match returns false.
    static const juce::Identifier hidden[] = { "Array", "String", "Buffer", "Libraries" };

    for (auto& h : hidden)
        if (propertyName == h)
            return false;

    return true;
}

juce::var DynamicObjectDebugInformation::getValue() const
{
    if (object == nullptr)
        return {};

    return object->getProperty (propertyName);
}

DebugableObjectBase* DynamicObjectDebugInformation::getObject()
{
    const auto value = getValue();

    // An object that is debuggable itself (a script function) answers for itself; the
    // wrapper is the view of a plain object.
    if (auto* d = dynamic_cast<DebugableObjectBase*> (value.getObject()))
    {
        // Ends a view left from when the property held a plain object, and with it the pointer
        // returned then.
        cachedWrapper.reset();
        return d;
    }

    if (auto* o = value.getDynamicObject())
    {
        // Assigning the new wrapper deletes the previous one, so a caller must not keep the
        // returned pointer across calls.
        cachedWrapper = std::make_unique<DynamicDebugableObjectWrapper> (o, propertyName, propertyName);
        return cachedWrapper.get();
    }

    return nullptr;
}

int DynamicObjectDebugInformation::getNumChildElements() const
{
    return LambdaValueInformation::getNumChildrenOfValue (getValue());
}

DebugInformationBase::Ptr DynamicObjectDebugInformation::getChildElement (int index)
{
    return LambdaValueInformation::createChildOfValue (*this, getValue(), index, propertyName.toString(), {},
                                                       getType(), getLocation());
}

} // namespace kobu
