/*
 * Represents another script object as a source of the broadcaster and replays the broadcaster's
 * stored values to a target. Both the object and the broadcaster are held weakly, so either may go
 * first. A static search finds an object's entry in a debug information tree.
 */
#include "scripting/api/broadcaster/DebugableObjectListener.h"

#include "tools/debug/DebugInformationBase.h"

namespace kobu::ScriptingObjects
{

ScriptBroadcaster::DebugableObjectListener::DebugableObjectListener (ScriptBroadcaster& b, DebugableObjectBase* owningObject,
                                                                     const juce::Identifier& id)
    : ListenerBase ({}), owner (owningObject), callbackId (id), broadcaster (&b)
{
}

juce::Array<juce::var> ScriptBroadcaster::DebugableObjectListener::createChildArray() const
{
    // A var holds objects by reference count, hence the cast; it gives null when the owner is gone
    // or not reference-counted.
    if (auto* o = dynamic_cast<juce::ReferenceCountedObject*> (owner.get()))
        return { juce::var (o) };

    return {};
}

juce::Result ScriptBroadcaster::DebugableObjectListener::sendStateToTarget (TargetBase* target)
{
    auto* b = broadcaster.get();

    if (b == nullptr)
        return juce::Result::ok();

    const auto values = b->getLastValues();

    // One unset value is enough to skip the target: [3, undefined] sends nothing and still counts
    // as ok.
    for (auto& v : values)
        if (v.isVoid() || v.isUndefined())
            return juce::Result::ok();

    return target->callSync (values);
}

juce::ReferenceCountedObjectPtr<DebugInformationBase>
ScriptBroadcaster::DebugableObjectListener::findDebugInformation (juce::ReferenceCountedObjectPtr<DebugInformationBase> entry,
                                                                  DebugableObjectBase* object)
{
    if (entry == nullptr)
        return {};

    // The entry is tested before its children, depth first, so the first match in that order wins.
    if (entry->getObject() == object)
        return entry;

    for (int i = 0; i < entry->getNumChildElements(); ++i)
        if (auto found = findDebugInformation (entry->getChildElement (i), object))
            return found;

    return {};
}

} // namespace kobu::ScriptingObjects
