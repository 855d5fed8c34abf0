/*
 * Watches properties of script components and turns each change into a message of component,
 * property id and value. An internal listener per component does the live work from the moment it
 * is constructed. The source around them answers requests for the present state by reading the
 * components again, going through the components in the outer order and the ids in the inner one.
 * Both paths fall back on the component's default for a property that is not set.
 */
#include "scripting/api/broadcaster/ComponentPropertyListener.h"

#include "scripting/api/broadcaster/ComponentPropertyItem.h"
#include "scripting/components/ScriptComponent.h"

namespace kobu::ScriptingObjects
{

using ScriptComponent = ScriptingApi::Content::ScriptComponent;

// Slot 0 keeps the component for good, while slots 1 and 2 are filled in for each change.
ScriptBroadcaster::ComponentPropertyListener::InternalListener::InternalListener (ScriptBroadcaster& owner, ScriptComponent& c,
                                                                                 const juce::Array<juce::Identifier>& ids)
    : arguments ({ juce::var (&c), juce::String(), 0 }), component (&c), broadcaster (&owner)
{
    // Must be filled before the callback is set, because the registration below already runs
    // onPropertyChange, which looks up the id text here.
    for (auto& id : ids)
        idStrings.set (id, id.toString());

    // Registering reports every id at once, each as a message.
    propertyListener.setCallback (c.getPropertyValueTree(), ids, valuetree::AsyncMode::Synchronously,
                                  [this] (const juce::Identifier& id, const juce::var& v) { onPropertyChange (id, v); });
}

ScriptBroadcaster::ComponentPropertyListener::InternalListener::~InternalListener()
{
    // The callback captures this, so it is cancelled while the members it uses still exist.
    propertyListener.cancel();
}

void ScriptBroadcaster::ComponentPropertyListener::InternalListener::onPropertyChange (const juce::Identifier& id, const juce::var& newValue)
{
    auto value = newValue;

    // A property removed from the tree arrives without a value, and the default is sent in its
    // place. If the component is gone too, the void value is sent as it is.
    if (value.isVoid() || value.isUndefined())
        if (auto* c = component.get())
            value = getEffectiveValue (*c, id);

    arguments.set (1, idStrings[id]);
    arguments.set (2, value);
    broadcaster->sendMessageInternal (juce::var (arguments), false);
}

//==============================================================================
ScriptBroadcaster::ComponentPropertyListener::ComponentPropertyListener (const juce::var& metadataValue, const juce::Array<juce::Identifier>& ids)
    : ListenerBase (metadataValue), propertyIds (ids)
{
}

juce::var ScriptBroadcaster::ComponentPropertyListener::getEffectiveValue (const ScriptComponent& c, const juce::Identifier& id)
{
    const auto tree = c.getPropertyValueTree();

    // Asks whether the property exists instead of testing its value, so a stored 0 or empty text
    // wins over the default.
    if (tree.hasProperty (id))
        return tree.getProperty (id);

    return c.getDefaultValue (id);
}

void ScriptBroadcaster::ComponentPropertyListener::attach (ScriptBroadcaster& owner, const juce::var& componentIds,
                                                          const juce::var& propertyIdList, const juce::var& metadataValue)
{
    if (owner.getNumArguments() != 3)
        owner.reportScriptFailure ("If you want to attach a broadcaster to property events, it needs three parameters (component, propertyId, value)");

    const auto ids = toIdentifierList (propertyIdList);
    auto source = std::make_unique<ComponentPropertyListener> (metadataValue, ids);
    const auto components = resolveComponentList (owner.getContent(), componentIds);

    // Kept in the source as text; it is empty when all the ids fit.
    source->illegalId = ComponentPropertyItem::findIllegalId (components, ids).toString();

    // Each constructor sends its first messages at once, so these go out before the source has
    // been added to the owner's list.
    for (auto* c : components)
        source->internalListeners.add (new InternalListener (owner, *c, ids));

    // The plain pointer is kept because the error report below has to name the source after the
    // unique_ptr has given it up. A source with an illegal id is added all the same.
    auto* s = source.release();
    owner.sources.add (s);

    if (s->illegalId.isNotEmpty())
        owner.reportItemError (s, "Illegal property id: " + s->illegalId);
}

juce::Array<juce::var> ScriptBroadcaster::ComponentPropertyListener::createChildArray() const
{
    juce::Array<juce::var> children;

    for (auto* l : internalListeners)
    {
        auto* d = new juce::DynamicObject();
        // A deleted component gives a null object here, but its child stays in the list, so the
        // children keep matching the listeners.
        d->setProperty ("component", juce::var (l->component.get()));
        d->setProperty ("properties", toVarArray (propertyIds));
        children.add (juce::var (d));
    }

    return children;
}

juce::Array<juce::var> ScriptBroadcaster::ComponentPropertyListener::getInitialMessageArgs (int index) const
{
    // Keeps the index within the listeners and ids, and an empty id list never reaches the
    // division below.
    if (propertyIds.isEmpty() || ! juce::isPositiveAndBelow (index, getNumInitialMessages()))
        return {};

    // The index counts through all ids of one component before the next. With two components and
    // three ids, index 4 gives 4 / 3 = 1 and 4 % 3 = 1: the second component and its second id.
    auto* l = internalListeners[index / propertyIds.size()];
    const auto& id = propertyIds.getReference (index % propertyIds.size());
    auto* c = l != nullptr ? l->component.get() : nullptr;

    return { juce::var (c), id.toString(), c != nullptr ? getEffectiveValue (*c, id) : juce::var() };
}

juce::Result ScriptBroadcaster::ComponentPropertyListener::sendStateToTarget (TargetBase* target)
{
    juce::Array<juce::var> args;
    args.resize (3);

    // Sends the pairs in the order that getInitialMessageArgs numbers them. A deleted component is
    // not skipped: its ids are sent with a null component and a void value. The first failure ends
    // both loops.
    for (auto* l : internalListeners)
    {
        auto* c = l->component.get();
        args.set (0, juce::var (c));

        for (auto& id : propertyIds)
        {
            args.set (1, id.toString());
            args.set (2, c != nullptr ? getEffectiveValue (*c, id) : juce::var());

            const auto r = target->callSync (args);

            if (r.failed())
                return r;
        }
    }

    return juce::Result::ok();
}

} // namespace kobu::ScriptingObjects
