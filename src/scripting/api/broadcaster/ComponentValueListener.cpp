/*
 * Turns value changes of script components into broadcaster messages. Attaching makes the
 * broadcaster the value listener of each resolved component and keeps weak references, from which
 * the current state can be read again for a target.
 */
#include "scripting/api/broadcaster/ComponentValueListener.h"

#include "scripting/components/ScriptComponent.h"

namespace kobu::ScriptingObjects
{

void ScriptBroadcaster::ComponentValueListener::attach (ScriptBroadcaster& owner, const juce::var& componentIds, const juce::var& metadataValue)
{
    auto* source = new ComponentValueListener (metadataValue);

    for (auto* c : resolveComponentList (owner.getContent(), componentIds))
    {
        source->components.add (c);
        c->setValueListener (&owner);
        c->notifyValueListener();
    }

    owner.sources.add (source);

    if (owner.getNumArguments() != 2)
        owner.reportItemError (source, "If you want to attach a broadcaster to value events, it needs two parameters (component, value)");

    owner.announceNewItem (source, true);
}

juce::Array<juce::var> ScriptBroadcaster::ComponentValueListener::createChildArray() const
{
    juce::Array<juce::var> children;

    for (auto& c : components)
        children.add (juce::var (c.get()));

    return children;
}

juce::Array<juce::var> ScriptBroadcaster::ComponentValueListener::getInitialMessageArgs (int index) const
{
    // With two components, index 2 gives an empty message.
    if (! juce::isPositiveAndBelow (index, components.size()))
        return {};

    // A deleted component leaves its weak reference null, so its message carries a null object and
    // a void value while the other indexes stay the same.
    auto* c = components.getReference (index).get();
    return { juce::var (c), c != nullptr ? c->getValue() : juce::var() };
}

juce::Result ScriptBroadcaster::ComponentValueListener::sendStateToTarget (TargetBase* target)
{
    for (int i = 0; i < components.size(); ++i)
    {
        const auto r = target->callSync (getInitialMessageArgs (i));

        // The first failure ends the loop, so later components are not sent.
        if (r.failed())
            return r;
    }

    return juce::Result::ok();
}

} // namespace kobu::ScriptingObjects
