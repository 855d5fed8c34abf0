#pragma once

#include "scripting/api/ScriptBroadcaster.h"

namespace kobu { class ComponentWithPreferredSize; }

namespace kobu::ScriptingObjects
{

/** A source that sends [component, value] whenever the value of one of the components
    changes: the broadcaster becomes each component's value listener (replacing whatever it
    had, another broadcaster too).
*/
struct ScriptBroadcaster::ComponentValueListener : public ListenerBase
{
    explicit ComponentValueListener (const juce::var& metadata) : ListenerBase (metadata) {}

    /** attachToComponentValue. */
    static void attach (ScriptBroadcaster& owner, const juce::var& componentIds, const juce::var& metadata);

    juce::Identifier getItemTypeId() const override                 { return "ComponentValue"; }
    juce::Array<juce::var> createChildArray() const override;

    /** The broadcaster map's body item for a child of this item (a component: its value, live),
        null for any other child; made by the interface side.
    */
    static ComponentWithPreferredSize* createValueDisplay (juce::Component* parent, const juce::var& child);

    int getNumInitialMessages() const override                      { return components.size(); }
    juce::Array<juce::var> getInitialMessageArgs (int index) const override;
    juce::Result sendStateToTarget (TargetBase* target) override;

    juce::Array<juce::WeakReference<ScriptingApi::Content::ScriptComponent>> components;
};

} // namespace kobu::ScriptingObjects
