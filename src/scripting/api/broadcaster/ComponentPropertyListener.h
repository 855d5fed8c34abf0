#pragma once

#include "scripting/api/ScriptBroadcaster.h"
#include "update/ValueTreePropertyListeners.h"

namespace kobu { class ComponentWithPreferredSize; }

namespace kobu::ScriptingObjects
{

/** A source that sends [component, property id, value] whenever one of the watched
    properties of one of the components changes; a property never set arrives with its
    default. Attaching sends every (component, id) pair at once, components first.
*/
struct ScriptBroadcaster::ComponentPropertyListener : public ListenerBase
{
    /** Watches one component's tree. */
    struct InternalListener
    {
        InternalListener (ScriptBroadcaster& owner, ScriptingApi::Content::ScriptComponent& component,
                          const juce::Array<juce::Identifier>& ids);
        ~InternalListener();

        /** Sends the change (the effective value when the new one is void). */
        void onPropertyChange (const juce::Identifier& id, const juce::var& newValue);

        juce::NamedValueSet idStrings;
        juce::Array<juce::var> arguments;
        juce::WeakReference<ScriptingApi::Content::ScriptComponent> component;
        ScriptBroadcaster* broadcaster = nullptr;
        valuetree::PropertyListener propertyListener;
    };

    ComponentPropertyListener (const juce::var& metadata, const juce::Array<juce::Identifier>& ids);

    /** attachToComponentProperties. */
    static void attach (ScriptBroadcaster& owner, const juce::var& componentIds, const juce::var& propertyIds, const juce::var& metadata);

    /** The tree's value, else the default, else void. */
    static juce::var getEffectiveValue (const ScriptingApi::Content::ScriptComponent& c, const juce::Identifier& id);

    juce::Identifier getItemTypeId() const override                 { return "ComponentProperties"; }
    juce::Array<juce::var> createChildArray() const override;

    /** The broadcaster map's body item for a child of this item (an object {"component",
        "properties"}: the component's watched properties, live), null for any other child; made
        by the interface side.
    */
    static ComponentWithPreferredSize* createPropertyMapItem (juce::Component* parent, const juce::var& child);

    int getNumInitialMessages() const override                      { return internalListeners.size() * propertyIds.size(); }
    juce::Array<juce::var> getInitialMessageArgs (int index) const override;
    juce::Result sendStateToTarget (TargetBase* target) override;

    juce::Array<juce::Identifier> propertyIds;
    juce::String illegalId;
    juce::OwnedArray<InternalListener> internalListeners;
};

} // namespace kobu::ScriptingObjects
