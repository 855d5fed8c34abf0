#pragma once

#include "tools/debug/DebugableObjectBase.h"

namespace kobu
{

/** Shows a plain object (one that is not debuggable itself) to the debug tools under a name
    and an id: its function properties are its methods, the others its constants. It keeps
    the object alive while it exists.
*/
class DynamicDebugableObjectWrapper : public DebugableObjectBase
{
public:
    DynamicDebugableObjectWrapper (juce::DynamicObject::Ptr object, const juce::Identifier& name,
                                   const juce::Identifier& instanceId);

    juce::Identifier getObjectName() const override     { return name; }
    juce::Identifier getInstanceName() const override   { return instanceId; }
    juce::String getValueText() const override          { return instanceId.toString(); }

    void addMethodNames (juce::Array<juce::Identifier>& names) const override;
    void addConstantNames (juce::Array<juce::Identifier>& names) const override;

    /** The value of the property at that index; void outside the property list. */
    juce::var getConstantValue (int index) const override;

    const juce::DynamicObject::Ptr object;
    const juce::Identifier name;
    const juce::Identifier instanceId;
};

} // namespace kobu
