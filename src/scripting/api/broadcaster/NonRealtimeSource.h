#pragma once

#include "scripting/api/ScriptBroadcaster.h"

namespace kobu::ScriptingObjects
{

/** A source that sends [true] when the engine switches to offline rendering and [false] when it
    switches back (one argument, whatever the number of the broadcaster's arguments),
    synchronously on the thread that applies the switch. Attaching it puts the
    broadcaster into realtime mode; a target added before that is no inline function is
    reported, and called all the same.
*/
struct ScriptBroadcaster::NonRealtimeSource : public ListenerBase
{
    NonRealtimeSource (ScriptBroadcaster& owner, const juce::var& metadata);
    ~NonRealtimeSource() override;

    static void attach (ScriptBroadcaster& owner, const juce::var& metadata);

    static void onNonRealtimeChange (NonRealtimeSource& source, bool isNonRealtime);

    juce::Identifier getItemTypeId() const override         { return "NonRealtimeChangeEvent"; }
    juce::Array<juce::var> createChildArray() const override;
    juce::Result sendStateToTarget (TargetBase* target) override;

    juce::WeakReference<ScriptBroadcaster> broadcaster;
    MainController* mc = nullptr;

    /** The two messages, [false] and [true]: made when the source is made, so that a switch
        on the audio thread sends one without allocating. Never changed afterwards.
    */
    const juce::var realtimeMessage, nonRealtimeMessage;

    JUCE_DECLARE_WEAK_REFERENCEABLE (NonRealtimeSource)
};

} // namespace kobu::ScriptingObjects
