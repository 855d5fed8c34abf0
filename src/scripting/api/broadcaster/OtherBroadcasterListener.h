#pragma once

#include "scripting/api/ScriptBroadcaster.h"

namespace kobu::ScriptingObjects
{

/** The source side of a chain of broadcasters: it lists the broadcasters whose messages reach
    this one (each holds a forwarding target) and offers their last values as initial messages.
*/
struct ScriptBroadcaster::OtherBroadcasterListener : public ListenerBase
{
    OtherBroadcasterListener (const juce::Array<juce::WeakReference<ScriptBroadcaster>>& others, const juce::var& metadata);

    /** Adds a forwarding target to each broadcaster of the value (one or an array; anything else
        is reported as "not a broadcaster" and skipped), then attaches the source.
    */
    static void attach (ScriptBroadcaster& owner, const juce::var& otherBroadcasters, const juce::var& transform,
                        bool sync, const juce::var& metadata);

    juce::Identifier getItemTypeId() const override         { return "BroadcasterSource"; }
    juce::Array<juce::var> createChildArray() const override;
    int getNumInitialMessages() const override              { return others.size(); }
    juce::Array<juce::var> getInitialMessageArgs (int index) const override;
    juce::Result sendStateToTarget (TargetBase*) override   { return juce::Result::ok(); }

    juce::Array<juce::WeakReference<ScriptBroadcaster>> others;
};

} // namespace kobu::ScriptingObjects
