#pragma once

#include "scripting/api/ScriptBroadcaster.h"

namespace kobu::ScriptingObjects
{

/** A source that registers the broadcaster with the components' widgets at a callback level
    ("Clicks Only", "Clicks & Hover", ...): each forwarded mouse event becomes the message
    [component, event]. Repeated events are all delivered, equal or not.
*/
struct ScriptBroadcaster::MouseEventListener : public ListenerBase
{
    explicit MouseEventListener (const juce::var& metadata) : ListenerBase (metadata) {}

    /** attachToComponentMouseEvents. */
    static void attach (ScriptBroadcaster& owner, const juce::var& componentIds, const juce::var& callbackLevel, const juce::var& metadata);

    /** The level names, by index ("No Callbacks" ... "All Callbacks"). */
    static const juce::StringArray& getCallbackLevelNames();

    juce::Identifier getItemTypeId() const override                 { return "MouseEvents"; }
    juce::Array<juce::var> createChildArray() const override;
    juce::Result sendStateToTarget (TargetBase*) override           { return juce::Result::ok(); }

    juce::Array<juce::WeakReference<ScriptingApi::Content::ScriptComponent>> components;
};

} // namespace kobu::ScriptingObjects
