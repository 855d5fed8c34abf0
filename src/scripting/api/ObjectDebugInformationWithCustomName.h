#pragma once

#include "scripting/api/ObjectDebugInformation.h"

namespace kobu
{

/** An entry for a debuggable object held weakly, shown under a name of its own instead of
    the object's display name.
*/
class ObjectDebugInformationWithCustomName : public ObjectDebugInformation
{
public:
    ObjectDebugInformationWithCustomName (DebugableObjectBase* o, int kind, const juce::String& name)
        : ObjectDebugInformation (o, kind), customName (name) {}

    juce::String getTextForName() const override { return customName; }

    const juce::String customName;
};

} // namespace kobu
