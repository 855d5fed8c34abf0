#pragma once

#include "scripting/api/ScriptBroadcaster.h"

#include <memory>

namespace kobu::ScriptingObjects
{

/** A target that sets the value of components: to the message's last argument, or to what a
    function returns for each component when called with its index (-1 for a single
    component) and the message's arguments. A switched-off target changes nothing.
*/
struct ScriptBroadcaster::ComponentValueItem : public TargetBase
{
    ComponentValueItem (ScriptBroadcaster& owner, const juce::var& components, const juce::var& metadata, const juce::var& function);

    /** addComponentValueListener: true. */
    static bool add (ScriptBroadcaster& owner, const juce::var& componentIds, const juce::var& metadata, const juce::var& function);

    juce::Identifier getItemTypeId() const override                 { return "ComponentValue"; }

    /** The components. */
    juce::Array<juce::var> createChildArray() const override;

    juce::Result callSync (const juce::Array<juce::var>& arguments) override;

    std::unique_ptr<WeakCallbackHolder> function;
};

} // namespace kobu::ScriptingObjects
