#pragma once

#include "scripting/api/ScriptBroadcaster.h"

namespace kobu::ScriptingObjects
{

/** A context menu on components: the widgets of the components show the items, with the
    tick marks, enabled states and dynamic texts ("{DYNAMIC}" items) that a script function
    gives when it is asked with the property name ("active", "enabled", "text") and the item
    index; a chosen item becomes the message [component, index]. The states are asked again
    after every delivery that reached all targets. Removing the source removes its entries
    from the components.
*/
class ScriptBroadcaster::ContextMenuListener : public ListenerBase
{
public:
    ContextMenuListener (WeakCallbackHolder stateFunction, int numItems, const juce::var& metadata = {});
    ~ContextMenuListener() override;

    /** Registers a menu on each component (replacing this broadcaster's entries there),
        switches the queue on and asks the states. Script thread.
    */
    static void attach (ScriptBroadcaster& owner, const juce::var& componentIds, const juce::var& stateFunction,
                        const juce::var& itemList, const juce::var& metadata, bool useLeftClick);

    /** Asks the state function for every item's three states (false, false and an empty
        text when it is gone or returns nothing).
    */
    void refreshMenuState();

    void followDeliveredValues (const juce::Array<juce::var>&) override   { refreshMenuState(); }
    juce::Result sendStateToTarget (TargetBase*) override                 { return juce::Result::ok(); }
    juce::Identifier getItemTypeId() const override                       { return "ContextMenu"; }

    int numItems = 0;
    juce::Array<bool> active, enabled;
    juce::StringArray text;
    WeakCallbackHolder stateFunction;
    juce::StringArray items;
    juce::WeakReference<ScriptBroadcaster> broadcaster;
    juce::Array<juce::WeakReference<ScriptingApi::Content::ScriptComponent>> components;
};

} // namespace kobu::ScriptingObjects
