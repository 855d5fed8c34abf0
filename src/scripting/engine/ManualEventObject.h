#pragma once

#include "tools/debug/DebugableObjectBase.h"

namespace kobu
{

/** The documentation object of the "event" object that mouse callbacks receive; it is no
    watch entry of its own. Its children document the event's properties, in the order in
    which mouse callbacks set them.
*/
class ManualEventObject : public DebugableObjectBase
{
public:
    juce::Identifier getObjectName() const override     { return "event"; }
    juce::Identifier getInstanceName() const override   { return "event"; }
    int getTypeNumber() const override                  { return 2; }
    bool isWatchEntry() const override                  { return false; }

    int getNumChildElements() const override;

    /** The documentation of the property at that index; null outside the list. */
    juce::ReferenceCountedObjectPtr<DebugInformationBase> getChildElement (int index) override;

    /** An entry named "event." + name, with the property's type text and help text; null for
        a name that is no property of the event.
    */
    juce::ReferenceCountedObjectPtr<DebugInformationBase> getMemberDescription (const juce::Identifier& memberName) const override;

    void addConstantNames (juce::Array<juce::Identifier>& names) const override;

    /** The properties of the event object of mouse callbacks, in order. */
    static const juce::Array<juce::Identifier>& getPropertyNames();
};

} // namespace kobu
