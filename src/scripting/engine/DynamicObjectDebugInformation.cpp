#include "scripting/engine/DynamicObjectDebugInformation.h"

namespace kobu
{

juce::String DynamicObjectDebugInformation::getTypeText() const
{
    if (object == nullptr)
        return "dangling";

    return getVarType (getValueCopy());
}

juce::String DynamicObjectDebugInformation::getValueText() const
{
    if (object == nullptr)
        return {};

    return getTextForValue (getValueCopy());
}

bool DynamicObjectDebugInformation::isWatchEntry() const
{
    static const juce::Identifier hidden[] = { "Array", "String", "Buffer", "Libraries" };

    for (auto& h : hidden)
        if (propertyName == h)
            return false;

    return true;
}

juce::var DynamicObjectDebugInformation::getValueCopy() const
{
    if (object == nullptr)
        return {};

    return object->getProperty (propertyName);
}

DebugableObjectBase* DynamicObjectDebugInformation::getObject()
{
    if (auto* o = getValueCopy().getDynamicObject())
    {
        cachedWrapper = std::make_unique<DynamicDebugableObjectWrapper> (o, propertyName, propertyName);
        return cachedWrapper.get();
    }

    return nullptr;
}

} // namespace kobu
