#pragma once

#include "scripting/api/ScriptBroadcaster.h"

namespace kobu { class ComponentWithPreferredSize; }

namespace kobu::ScriptingObjects
{

/** A source that shows another script object which uses the broadcaster as one of its
    callbacks (a timer object's "timerCallback", say). It sends nothing of its own.
*/
struct ScriptBroadcaster::DebugableObjectListener : public ListenerBase
{
    DebugableObjectListener (ScriptBroadcaster& owner, DebugableObjectBase* owningObject, const juce::Identifier& callbackId);

    /** The callback id. */
    juce::Identifier getItemTypeId() const override                 { return callbackId; }

    /** [the owner] while it lives. */
    juce::Array<juce::var> createChildArray() const override;

    /** The broadcaster map's body item for a child of this item (a script object: its name in
        the watch list and a goto button), null for any other child; made by the interface side.
    */
    static ComponentWithPreferredSize* createObjectItem (juce::Component* parent, const juce::var& child);


    /** The broadcaster's last values, unless one of them is void or undefined. */
    juce::Result sendStateToTarget (TargetBase* target) override;

    /** The entry below (or at) the entry whose object is the object, or null. */
    static juce::ReferenceCountedObjectPtr<DebugInformationBase> findDebugInformation (juce::ReferenceCountedObjectPtr<DebugInformationBase> entry,
                                                                                   DebugableObjectBase* object);

    juce::WeakReference<DebugableObjectBase> owner;
    juce::Identifier callbackId;
    juce::WeakReference<ScriptBroadcaster> broadcaster;
};

} // namespace kobu::ScriptingObjects
