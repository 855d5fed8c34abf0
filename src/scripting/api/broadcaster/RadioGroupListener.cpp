/*
 * Ties the buttons of a radio group to a broadcaster in both directions. attach collects the
 * matching components and makes the broadcaster their value listener, while followDeliveredValues
 * writes a delivered position back to the buttons. A position is an index into buttons, in the
 * order of the content's components, and currentIndex remembers the last one.
 */
#include "scripting/api/broadcaster/RadioGroupListener.h"

#include "scripting/components/ScriptComponent.h"

namespace kobu::ScriptingObjects
{

ScriptBroadcaster::RadioGroupListener::RadioGroupListener (ScriptBroadcaster& owner, int group, const juce::var& metadataValue)
    : ListenerBase (metadataValue), radioGroup (group), broadcaster (&owner)
{
}

void ScriptBroadcaster::RadioGroupListener::attach (ScriptBroadcaster& owner, const juce::var& radioGroupIndex, const juce::var& metadataValue)
{
    // An undefined value converts to 0 and so is reported like an explicit 0.
    const auto group = (int) radioGroupIndex;

    if (group == 0)
        owner.reportScriptFailure ("illegal radio group index " + juce::String (group));

    auto* source = new RadioGroupListener (owner, group, metadataValue);

    if (auto* content = owner.getContent())
    {
        for (auto* c : content->getComponentsSnapshot())
        {
            // A component without the property reads as void, which converts to 0 and cannot match
            // a non-zero group.
            if ((int) c->getPropertyValueTree().getProperty ("radioGroup") != group)
                continue;

            // The size is read before the button is added, so it is the position the button is
            // about to get: 2 for the third match. If several buttons are on, the last one wins.
            if ((bool) c->getValue())
                source->currentIndex = source->buttons.size();

            source->buttons.add (c);
            c->setValueListener (&owner);
        }
    }

    if (source->buttons.isEmpty())
        owner.reportScriptFailure ("No buttons with radio group " + juce::String (group) + " found");

    // With no button on, the broadcaster's first default value serves as the position, so a
    // default of 2 gives index 2. A void or undefined default leaves -1.
    if (source->currentIndex == -1 && ! owner.defaultValues.isEmpty())
    {
        const auto& first = owner.defaultValues.getReference (0);

        if (! first.isVoid() && ! first.isUndefined())
            source->currentIndex = (int) first;
    }

    owner.sources.add (source);
    owner.announceNewItem (source, true);
}

int ScriptBroadcaster::RadioGroupListener::indexOf (const ScriptingApi::Content::ScriptComponent* button) const
{
    // A deleted button leaves a null reference in the list, so without this check a null argument
    // could match that slot.
    if (button == nullptr)
        return -1;

    for (int i = 0; i < buttons.size(); ++i)
        if (buttons.getReference (i).get() == button)
            return i;

    return -1;
}

void ScriptBroadcaster::RadioGroupListener::followDeliveredValues (const juce::Array<juce::var>& lastValues)
{
    // A message without values counts as position 0.
    const auto index = lastValues.isEmpty() ? 0 : (int) lastValues.getFirst();

    if (index == currentIndex)
        return;

    // Stored before the buttons are touched, so that a message with the same position arriving
    // during the loop stops at the check above.
    currentIndex = index;

    // A position without a button, such as -1 or 5 in a group of three, switches the whole group
    // off. Deleted buttons are passed over, but keep their place.
    for (int i = 0; i < buttons.size(); ++i)
        if (auto* b = buttons.getReference (i).get())
            b->setValue (i == index);
}

juce::Array<juce::var> ScriptBroadcaster::RadioGroupListener::createChildArray() const
{
    juce::Array<juce::var> children;

    for (auto& b : buttons)
        children.add (juce::var (b.get()));

    return children;
}

juce::Result ScriptBroadcaster::RadioGroupListener::sendStateToTarget (TargetBase* target)
{
    // The index is worked out afresh from the live buttons, and the first one that is on wins. If
    // none is on, it stays -1 and the target is not called, which counts as success.
    currentIndex = -1;

    for (int i = 0; i < buttons.size(); ++i)
    {
        if (auto* b = buttons.getReference (i).get(); b != nullptr && (bool) b->getValue())
        {
            currentIndex = i;
            return target->callSync ({ i });
        }
    }

    return juce::Result::ok();
}

} // namespace kobu::ScriptingObjects
