/*
 * Answers a watch-table row by asking the weakly held object anew at each call, so name, type,
 * value and flag follow its present state, while ids and description stay as constructed.
 */
#include "scripting/api/DebugableObjectInformation.h"

namespace kobu
{

DebugableObjectInformation::DebugableObjectInformation (DebugableObjectBase* o, const juce::Identifier& entryId, int kind,
                                                        const juce::Identifier& nsId, const juce::String& descriptionText)
    : DebugInformation (kind), object (o), id (entryId), namespaceId (nsId),
      description (makeDescription (descriptionText))
{
}

juce::String DebugableObjectInformation::getTextForName() const
{
    // Read once into a local pointer, so that the test and the use below see the same result; this
    // does not keep the object alive.
    auto* o = object.get();

    if (o == nullptr)
        return {};

    // Namespace "Lib" and display name "gain" give "Lib.gain"; a null namespace id gives "gain".
    return namespaceId.isNull() ? o->getDisplayName() : namespaceId.toString() + "." + o->getDisplayName();
}

juce::String DebugableObjectInformation::getTextForTypeName() const
{
    if (auto* o = object.get())
        return o->getCategory();

    return {};
}

juce::String DebugableObjectInformation::getTextForValue() const
{
    if (auto* o = object.get())
        return o->getValueText();

    return {};
}

bool DebugableObjectInformation::getFirstFlag() const
{
    if (auto* o = object.get())
        return o->isWatchEntry();

    return false;
}

} // namespace kobu
