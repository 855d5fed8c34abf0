#pragma once

#include "scripting/api/ScriptBroadcaster.h"

#include <memory>

namespace kobu::ScriptingObjects
{

/** A target that writes each message into properties of components.

    Without a function the value is the message's third argument and the component that sent
    the message (its first argument) is left out, so that components can mirror one another
    without echo. With a function, the function is called for every component with its index
    (-1 for a single component) and the message's arguments, `this` being the target's
    components, and what it returns is set. A component that lacks a property fails the
    message with "illegal property " and the id; a switched-off target changes nothing.
*/
struct ScriptBroadcaster::ComponentPropertyItem : public TargetBase
{
    ComponentPropertyItem (ScriptBroadcaster& owner, const juce::var& components, const juce::Array<juce::Identifier>& propertyIds,
                           const juce::var& metadata, const juce::var& function);

    /** addComponentPropertyListener: true (errors of the ids and the argument count are
        reported on the console and the target is added all the same).
    */
    static bool add (ScriptBroadcaster& owner, const juce::var& componentIds, const juce::var& propertyIds,
                     const juce::var& metadata, const juce::var& function);

    juce::Identifier getItemTypeId() const override                 { return "ComponentProperties"; }

    /** One object per component with "component" and "properties". */
    juce::Array<juce::var> createChildArray() const override;

    juce::Result callSync (const juce::Array<juce::var>& arguments) override;

    /** The first listed id that one of the components lacks (all ids for a component with
        none), or an empty identifier.
    */
    static juce::Identifier findIllegalId (const juce::Array<ScriptingApi::Content::ScriptComponent*>& components,
                                           const juce::Array<juce::Identifier>& ids);

    juce::Array<juce::Identifier> propertyIds;
    std::unique_ptr<WeakCallbackHolder> function;

private:
    juce::Result setProperties (ScriptingApi::Content::ScriptComponent& c, const juce::var& value) const;
};

} // namespace kobu::ScriptingObjects
