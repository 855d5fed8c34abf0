#pragma once

#include "scripting/api/ScriptBroadcaster.h"

namespace kobu { class ComponentWithPreferredSize; }

namespace kobu::ScriptingObjects
{

/** A source made of the buttons of a radio group (their "radioGroup" property): switching one
    on sends [its position]; every delivered message then switches the button at the position
    of its first value on and the others off, so a script can also choose the button by
    sending a position.
*/
struct ScriptBroadcaster::RadioGroupListener : public ListenerBase
{
    RadioGroupListener (ScriptBroadcaster& owner, int radioGroup, const juce::var& metadata);

    /** attachToRadioGroup. */
    static void attach (ScriptBroadcaster& owner, const juce::var& radioGroupIndex, const juce::var& metadata);

    /** The position of the button, or -1 when it is none of the group's. */
    int indexOf (const ScriptingApi::Content::ScriptComponent* button) const;

    /** Switches the buttons to the delivered position. */
    void followDeliveredValues (const juce::Array<juce::var>& lastValues) override;

    juce::Identifier getItemTypeId() const override                 { return "RadioGroup"; }
    juce::Array<juce::var> createChildArray() const override;

    /** The broadcaster map's body item for a child of this item (a button: its text and whether
        it is on), null for any other child; made by the interface side.
    */
    static ComponentWithPreferredSize* createRadioButtonItem (juce::Component* parent, const juce::var& child);

    int getNumInitialMessages() const override                      { return 1; }
    juce::Array<juce::var> getInitialMessageArgs (int) const override { return { currentIndex }; }
    juce::Result sendStateToTarget (TargetBase* target) override;

    int currentIndex = -1;
    int radioGroup = 0;
    ScriptBroadcaster* broadcaster = nullptr;
    juce::Array<juce::WeakReference<ScriptingApi::Content::ScriptComponent>> buttons;
};

} // namespace kobu::ScriptingObjects
