#include "scripting/api/DebugableObjectInformation.h"

namespace kobu
{

DebugableObjectInformation::DebugableObjectInformation (DebugableObjectBase* o, const juce::Identifier& entryId, int kind,
                                                        const juce::Identifier& nsId, const juce::String& descriptionText)
    : DebugInformation (kind), object (o), id (entryId), namespaceId (nsId),
      description (makeDescription (descriptionText))
{
}

juce::String DebugableObjectInformation::getNameText() const
{
    auto* o = object.get();

    if (o == nullptr)
        return {};

    return namespaceId.isNull() ? o->getDisplayName() : namespaceId.toString() + "." + o->getDisplayName();
}

juce::String DebugableObjectInformation::getTypeText() const
{
    if (auto* o = object.get())
        return o->getCategory();

    return {};
}

juce::String DebugableObjectInformation::getValueText() const
{
    if (auto* o = object.get())
        return o->getValueText();

    return {};
}

bool DebugableObjectInformation::isWatchEntry() const
{
    if (auto* o = object.get())
        return o->isWatchEntry();

    return false;
}

} // namespace kobu
