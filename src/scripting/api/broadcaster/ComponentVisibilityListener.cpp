/*
 * Sends the effective visibility of components, found by walking up the property tree from each of
 * them. Each watched component gets its own listener on the root of the tree, which narrows the
 * changes down to the component and its ancestors. The same walk yields the messages for live
 * changes and for the state given to a target.
 */
#include "scripting/api/broadcaster/ComponentVisibilityListener.h"

#include "scripting/components/ScriptComponent.h"

namespace kobu::ScriptingObjects
{

ScriptBroadcaster::ComponentVisibilityListener::InternalListener::InternalListener (ScriptBroadcaster& owner,
                                                                                   ScriptingApi::Content::ScriptComponent& c)
    : component (&c), broadcaster (&owner), componentTree (c.getPropertyValueTree())
{
    // A hidden parent hides the component too, so the listener goes on the topmost tree; on the
    // component's own tree it would miss changes further up.
    auto root = componentTree;

    while (root.getParent().isValid())
        root = root.getParent();

    propertyListener.setCallback (root, { visibilityId }, valuetree::AsyncMode::Synchronously,
                                  [this] (juce::ValueTree& t, const juce::Identifier& id) { onVisibilityPropertyChange (t, id); });
}

ScriptBroadcaster::ComponentVisibilityListener::InternalListener::~InternalListener()
{
    // The callback captures this, so it is cancelled before the object goes.
    propertyListener.cancel();
}

juce::Array<juce::var> ScriptBroadcaster::ComponentVisibilityListener::InternalListener::getVisibilityArgs() const
{
    static const juce::Identifier componentType ("Component");
    bool visible = true;

    // The walk ends at the first tree that is not a Component or at the first hidden one. For a
    // button with visible true inside a panel with visible false, the panel ends it and the result
    // is [button id, false].
    for (auto t = componentTree; t.isValid() && t.hasType (componentType); t = t.getParent())
    {
        if (! (bool) t.getProperty (visibilityId, true))
        {
            visible = false;
            break;
        }
    }

    return { componentTree.getProperty ("id"), visible };
}

void ScriptBroadcaster::ComponentVisibilityListener::InternalListener::onVisibilityPropertyChange (const juce::ValueTree& changedTree,
                                                                                                 const juce::Identifier&)
{
    // Changes of siblings and of the component's own children are dropped. A change of the
    // component inside a hidden parent still sends a message, with false as the value.
    if (changedTree != componentTree && ! componentTree.isAChildOf (changedTree))
        return;

    broadcaster->sendMessageInternal (juce::var (getVisibilityArgs()), false);
}

//==============================================================================
void ScriptBroadcaster::ComponentVisibilityListener::attach (ScriptBroadcaster& owner, const juce::var& componentIds, const juce::var& metadataValue)
{
    auto* source = new ComponentVisibilityListener (metadataValue);

    for (auto* c : resolveComponentList (owner.getContent(), componentIds))
        source->internalListeners.add (new InternalListener (owner, *c));

    owner.sources.add (source);

    if (owner.getNumArguments() != 2)
        owner.reportItemError (source, "If you want to attach a broadcaster to visibility events, it needs two parameters (id, isVisible)");

    owner.announceNewItem (source, true);
}

juce::Array<juce::var> ScriptBroadcaster::ComponentVisibilityListener::createChildArray() const
{
    juce::Array<juce::var> children;

    for (auto* l : internalListeners)
        children.add (juce::var (l->component.get()));

    return children;
}

juce::Array<juce::var> ScriptBroadcaster::ComponentVisibilityListener::getInitialMessageArgs (int index) const
{
    // OwnedArray gives null for an index out of range, which leads to the empty message below.
    if (auto* l = internalListeners[index])
        return l->getVisibilityArgs();

    return {};
}

juce::Result ScriptBroadcaster::ComponentVisibilityListener::sendStateToTarget (TargetBase* target)
{
    for (auto* l : internalListeners)
    {
        const auto r = target->callSync (l->getVisibilityArgs());

        if (r.failed())
            return r;
    }

    return juce::Result::ok();
}

} // namespace kobu::ScriptingObjects
