/*
 * Writes values into a list of properties on one or more script components when a broadcaster
 * message arrives. The static add resolves components and ids, reports what does not fit and
 * registers the target. After that, callSync takes one of two routes: without a function the
 * message's own value is copied, with one the function's return value is used. Both routes end in
 * setProperties, whose result decides whether the walk over the components goes on.
 */
#include "scripting/api/broadcaster/ComponentPropertyItem.h"

#include "scripting/api/broadcaster/ComponentTargetHelpers.h"
#include "scripting/components/ScriptComponent.h"

namespace kobu::ScriptingObjects
{

// The function value goes to the base class as well as into the holder. The holder is null when
// the value is no script function, and that null is what selects the plain copy in callSync.
ScriptBroadcaster::ComponentPropertyItem::ComponentPropertyItem (ScriptBroadcaster& owner, const juce::var& components,
                                                                 const juce::Array<juce::Identifier>& ids,
                                                                 const juce::var& metadataValue, const juce::var& f)
    : TargetBase (components, f, metadataValue), propertyIds (ids),
      function (ComponentTargetHelpers::makeFunctionHolder (owner, f))
{
}

// Goes component by component, then id by id. If the first component lacks only the second id and
// the second component lacks the first id, the second id is returned.
juce::Identifier ScriptBroadcaster::ComponentPropertyItem::findIllegalId (const juce::Array<ScriptingApi::Content::ScriptComponent*>& components,
                                                                          const juce::Array<juce::Identifier>& ids)
{
    // With nothing to check there is nothing illegal; the empty identifier is not valid, so add
    // reports no error.
    if (components.isEmpty() || ids.isEmpty())
        return {};

    for (auto* c : components)
    {
        if (c->getNumIds() == 0)
            return ids.getFirst();

        for (auto& id : ids)
            if (c->getIndexFor (id) < 0)
                return id;
    }

    return {};
}

bool ScriptBroadcaster::ComponentPropertyItem::add (ScriptBroadcaster& owner, const juce::var& componentIds, const juce::var& propertyIdList,
                                                    const juce::var& metadataValue, const juce::var& f)
{
    const auto components = resolveComponentList (owner.getContent(), componentIds);
    const auto ids = toIdentifierList (propertyIdList);

    if (const auto illegal = findIllegalId (components, ids); illegal.isValid())
        owner.reportScriptFailure ("illegal property: " + illegal.toString());

    auto* item = new ComponentPropertyItem (owner, ComponentTargetHelpers::toTargetObject (components), ids, metadataValue, f);

    // The count matters only without a function, because callSync then reads the sender from slot
    // 0 and the value from slot 2.
    if (item->function == nullptr && owner.getNumArguments() != 3)
        owner.reportScriptFailure ("A Component property target must be added to a broadcaster with three arguments (component, property, value)");

    owner.addTargetWithState (item);
    return true;
}

juce::Array<juce::var> ScriptBroadcaster::ComponentPropertyItem::createChildArray() const
{
    juce::Array<juce::var> children;

    // A single component yields one child and an empty array none. Returning true keeps the walk
    // going.
    ComponentTargetHelpers::forEachComponent (obj, [&] (const juce::var& c, int)
    {
        auto* d = new juce::DynamicObject();
        d->setProperty ("component", c);
        d->setProperty ("properties", toVarArray (propertyIds));
        children.add (juce::var (d));
        return true;
    });

    return children;
}

juce::Result ScriptBroadcaster::ComponentPropertyItem::setProperties (ScriptingApi::Content::ScriptComponent& c, const juce::var& value) const
{
    for (auto& id : propertyIds)
    {
        // Ids are written in list order, so when the second of two ids is missing, the first has
        // already been set on this component.
        if (c.getIndexFor (id) < 0)
            return juce::Result::fail ("illegal property " + id.toString());

        c.setScriptObjectPropertyWithChangeMessage (id, value, juce::sendNotification);
    }

    return juce::Result::ok();
}

juce::Result ScriptBroadcaster::ComponentPropertyItem::callSync (const juce::Array<juce::var>& arguments)
{
    if (! enabled)
        return juce::Result::ok();

    auto result = juce::Result::ok();

    if (function == nullptr)
    {
        const auto sender = arguments[0];
        const auto value = arguments[2];

        // For targets A, B and C and a message sent by B, A and C are written and B is passed
        // over. Returning true there skips just that element.
        ComponentTargetHelpers::forEachComponent (obj, [&] (const juce::var& element, int)
        {
            if (element.getObject() != nullptr && element.getObject() == sender.getObject())
                return true;

            // An element that is not a script component is skipped and leaves the result ok.
            if (auto* c = dynamic_cast<ScriptingApi::Content::ScriptComponent*> (element.getObject()))
                result = setProperties (*c, value);

            // A failure returns false, which ends the walk, so components after the failing one
            // keep their values.
            return result.wasOk();
        });

        return result;
    }

    // The sender is not left out on this route: the function also runs for the component that sent
    // the message.
    return ComponentTargetHelpers::callForEachComponent (*function, obj, arguments,
                                                         [this] (ScriptingApi::Content::ScriptComponent& c, const juce::var& returned)
    {
        return setProperties (c, returned);
    });
}

} // namespace kobu::ScriptingObjects
