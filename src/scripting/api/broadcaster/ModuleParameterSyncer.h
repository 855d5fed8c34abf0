#pragma once

#include "scripting/api/ScriptBroadcaster.h"

namespace kobu
{
class Processor;
}

namespace kobu::ScriptingObjects
{

/** A target that writes the last argument of every message into one attribute of a module,
    and announces the change asynchronously. Adding one makes the broadcaster deliver
    synchronously, so that the attribute follows each message at once.
*/
struct ScriptBroadcaster::ModuleParameterSyncer : public TargetBase
{
    ModuleParameterSyncer (Processor& module, int parameterIndex, const juce::var& metadata);

    /** Finds the module and its attribute (a name or an index); false when either is unknown. */
    static bool add (ScriptBroadcaster& owner, const juce::String& moduleId, const juce::var& parameter, const juce::var& metadata);

    juce::Identifier getItemTypeId() const override         { return "ModuleParameterSyncer"; }
    juce::Array<juce::var> createChildArray() const override { return {}; }

    /** Never fails; a value that is not finite (or is denormal) is written as 0. */
    juce::Result callSync (const juce::Array<juce::var>& arguments) override;

    juce::WeakReference<Processor> module;
    int parameterIndex = 0;
};

} // namespace kobu::ScriptingObjects
