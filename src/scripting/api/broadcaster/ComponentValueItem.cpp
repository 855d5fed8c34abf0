/*
 * Writes values into script components when a broadcaster sends a message. Registration resolves
 * the component ids once and stores the resulting object in the target, and each later message
 * walks that object. Whether a function holder was made at construction decides if the message's
 * last argument or the function's return value is written.
 */
#include "scripting/api/broadcaster/ComponentValueItem.h"

#include "scripting/api/broadcaster/ComponentTargetHelpers.h"
#include "scripting/components/ScriptComponent.h"

namespace kobu::ScriptingObjects
{

ScriptBroadcaster::ComponentValueItem::ComponentValueItem (ScriptBroadcaster& owner, const juce::var& components,
                                                           const juce::var& metadataValue, const juce::var& f)
    : TargetBase (components, f, metadataValue), function (ComponentTargetHelpers::makeFunctionHolder (owner, f))
{
}

bool ScriptBroadcaster::ComponentValueItem::add (ScriptBroadcaster& owner, const juce::var& componentIds,
                                                 const juce::var& metadataValue, const juce::var& f)
{
    const auto components = resolveComponentList (owner.getContent(), componentIds);
    owner.addTargetWithState (new ComponentValueItem (owner, ComponentTargetHelpers::toTargetObject (components), metadataValue, f));
    return true;
}

juce::Array<juce::var> ScriptBroadcaster::ComponentValueItem::createChildArray() const
{
    juce::Array<juce::var> children;

    ComponentTargetHelpers::forEachComponent (obj, [&] (const juce::var& c, int)
    {
        children.add (c);
        return true;
    });

    return children;
}

juce::Result ScriptBroadcaster::ComponentValueItem::callSync (const juce::Array<juce::var>& arguments)
{
    // Switched off in the map: like every other target, it then changes nothing.
    if (! enabled)
        return juce::Result::ok();

    if (function == nullptr)
    {
        // In a [component, value] message the last argument is the value: for (knob, 0.5) the
        // components are set to 0.5. An empty message sets a void value.
        const auto value = arguments.isEmpty() ? juce::var() : arguments.getLast();

        ComponentTargetHelpers::forEachComponent (obj, [&] (const juce::var& element, int)
        {
            // An element that is no script component fails the cast and is skipped without an
            // error.
            if (auto* c = dynamic_cast<ScriptingApi::Content::ScriptComponent*> (element.getObject()))
                c->setValue (value);

            return true;
        });

        return juce::Result::ok();
    }

    // The setter below reports ok for each component, so a failed result can only come from the
    // helper's own handling of the call.
    return ComponentTargetHelpers::callForEachComponent (*function, obj, arguments,
                                                         [] (ScriptingApi::Content::ScriptComponent& c, const juce::var& returned)
    {
        c.setValue (returned);
        return juce::Result::ok();
    });
}

} // namespace kobu::ScriptingObjects
