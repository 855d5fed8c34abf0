#pragma once

#include "scripting/api/ScriptBroadcaster.h"

namespace kobu::ScriptingObjects
{

/** A target of one broadcaster (the sender) that passes each message on to another one (the
    receiver), optionally through a script function that rewrites the arguments: an array it
    returns is sent instead of the message, anything else leaves the message as it is.
*/
struct ScriptBroadcaster::OtherBroadcasterTarget : public TargetBase
{
    OtherBroadcasterTarget (ScriptBroadcaster& sender, ScriptBroadcaster& receiver, const juce::var& transform,
                            bool sync, const juce::var& metadata);

    juce::Identifier getItemTypeId() const override         { return "Other Broadcaster"; }

    /** The receiver while it exists. The target holds it weakly (its obj stays void), so that
        the receiver can go while the sender lives.
    */
    juce::Array<juce::var> createChildArray() const override;

    /** Fails with "no broadcaster" once the receiver is gone; else the receiver's last result. */
    juce::Result callSync (const juce::Array<juce::var>& arguments) override;

    bool sync = false;
    juce::WeakReference<ScriptBroadcaster> sender, receiver;
    WeakCallbackHolder transform;
};

} // namespace kobu::ScriptingObjects
