/*
 * Connects the broadcaster to the mouse callbacks of script components. attach turns the level
 * name into its index and registers the owner itself with each resolved component, so events do
 * not pass through this source. The source keeps weak references to the components for
 * createChildArray.
 */
#include "scripting/api/broadcaster/MouseEventListener.h"

#include "scripting/components/ScriptComponent.h"

namespace kobu::ScriptingObjects
{

const juce::StringArray& ScriptBroadcaster::MouseEventListener::getCallbackLevelNames()
{
    // The position in this list is the level given to addMouseListenerEntry, so reordering the
    // names would change what a script's level means.
    static const juce::StringArray names { "No Callbacks", "Context Menu", "Clicks Only", "Clicks & Hover",
                                           "Clicks, Hover & Dragging", "All Callbacks" };
    return names;
}

void ScriptBroadcaster::MouseEventListener::attach (ScriptBroadcaster& owner, const juce::var& componentIds,
                                                   const juce::var& callbackLevel, const juce::var& metadataValue)
{
    if (owner.getNumArguments() != 2)
        owner.reportScriptFailure ("If you want to attach a broadcaster to mouse events, it needs two parameters (component, event)");

    const auto levelName = callbackLevel.toString();
    // The comparison is case-sensitive: "clicks only" gives -1 and is reported.
    const auto level = getCallbackLevelNames().indexOf (levelName);

    if (level < 0)
        owner.reportScriptFailure ("illegal callback level: " + levelName);

    // Two clicks on the same component are two messages with equal values.
    owner.resendInProgress = true;

    auto* source = new MouseEventListener (metadataValue);

    for (auto* c : resolveComponentList (owner.getContent(), componentIds))
    {
        source->components.add (c);
        c->addMouseListenerEntry (&owner, level, {}, {}, {}, {}, 32, 0);
    }

    owner.sources.add (source);
    owner.announceNewItem (source, true);
}

juce::Array<juce::var> ScriptBroadcaster::MouseEventListener::createChildArray() const
{
    juce::Array<juce::var> children;

    for (auto& c : components)
        children.add (juce::var (c.get()));

    return children;
}

} // namespace kobu::ScriptingObjects
