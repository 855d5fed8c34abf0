#pragma once

#include "scripting/api/DebugInformation.h"

namespace kobu
{

/** A watch-table entry for a debuggable object, held weakly: once the object is gone the
    entry answers empty texts, no children and no object. Inside a namespace its name is the
    namespace id, a point and the object's display name.
*/
class DebugableObjectInformation : public DebugInformation
{
public:
    /** The description text, when one is given, is the row's help text (see
        DebugInformation::makeDescription).
    */
    DebugableObjectInformation (DebugableObjectBase* object, const juce::Identifier& id, int kind,
                                const juce::Identifier& namespaceId = {}, const juce::String& descriptionText = {});

    DebugableObjectBase* getObject() override                     { return object.get(); }
    const DebugableObjectBase* getReadOnlyObject() const override  { return object.get(); }

    juce::String getTextForName() const override;
    juce::String getTextForTypeName() const override;
    juce::String getTextForValue() const override;
    bool getFirstFlag() const override;
    juce::AttributedString getDescription() const override      { return description; }

    juce::WeakReference<DebugableObjectBase> object;
    const juce::Identifier id;
    const juce::Identifier namespaceId;
    const juce::AttributedString description;
};

} // namespace kobu
