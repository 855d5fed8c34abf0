#pragma once

#include "scripting/api/ScriptBroadcaster.h"
#include "update/ValueTreePropertyListeners.h"

namespace kobu::ScriptingObjects
{

/** A source that sends [component id, visible] whenever the "visible" property of a component
    or of one of the components that enclose it changes. A component is visible when its own
    "visible" and that of every enclosing component are true (an unset one counts as true).
*/
struct ScriptBroadcaster::ComponentVisibilityListener : public ListenerBase
{
    /** Watches the "visible" properties of the whole interface for one component. */
    struct InternalListener
    {
        InternalListener (ScriptBroadcaster& owner, ScriptingApi::Content::ScriptComponent& component);
        ~InternalListener();

        /** [the tree's "id", the effective visibility]. */
        juce::Array<juce::var> getVisibilityArgs() const;

        /** Sends the visibility when the changed tree is the component's or encloses it. */
        void onVisibilityPropertyChange (const juce::ValueTree& changedTree, const juce::Identifier& id);

        const juce::Identifier visibilityId { "visible" };
        juce::WeakReference<ScriptingApi::Content::ScriptComponent> component;
        ScriptBroadcaster* broadcaster = nullptr;
        juce::ValueTree componentTree;
        valuetree::RecursivePropertyListener propertyListener;
    };

    explicit ComponentVisibilityListener (const juce::var& metadata) : ListenerBase (metadata) {}

    /** attachToComponentVisibility. */
    static void attach (ScriptBroadcaster& owner, const juce::var& componentIds, const juce::var& metadata);

    juce::Identifier getItemTypeId() const override                 { return "ComponentVisibility"; }
    juce::Array<juce::var> createChildArray() const override;
    int getNumInitialMessages() const override                      { return internalListeners.size(); }
    juce::Array<juce::var> getInitialMessageArgs (int index) const override;
    juce::Result sendStateToTarget (TargetBase* target) override;

    juce::OwnedArray<InternalListener> internalListeners;
};

} // namespace kobu::ScriptingObjects
