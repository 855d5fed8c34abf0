#pragma once

#include "core/effects/ProcessorFilterStatistics.h"
#include "scripting/api/ScriptBroadcaster.h"

namespace kobu::ScriptingObjects
{

/** A source that sends [event type, value] for the band and analyser events of equalisers:
    modules that hand out filter statistics (ProcessorFilterStatistics::Holder).

    The event types are "BandAdded", "BandRemoved" and "BandSelected" (the band's index) and
    "FFTEnabled" (the analyser's new state). Each equaliser gets one InternalListener on its
    statistics' event broadcaster, which forwards the events of the chosen types on the thread
    that delivers them, asynchronously to the broadcaster's targets. The source sends nothing
    when it is attached and hands no state to targets added later.
*/
struct ScriptBroadcaster::EqListener : public ListenerBase
{
    /** Follows the event broadcaster of one equaliser's statistics, which it keeps alive. */
    struct InternalListener
    {
        InternalListener (ScriptBroadcaster& owner, ProcessorFilterStatistics::Ptr statistics, const juce::StringArray& eventTypes);
        ~InternalListener();

        /** Forwards an event of one of the listener's types to the broadcaster. */
        static void onEqEvent (InternalListener& listener, const juce::String& type, const juce::var& value);

        juce::Array<juce::var> args;
        ProcessorFilterStatistics::Ptr statistics;
        juce::WeakReference<ScriptBroadcaster> broadcaster;
        juce::StringArray eventTypes;

        JUCE_DECLARE_WEAK_REFERENCEABLE (InternalListener)
        JUCE_DECLARE_NON_COPYABLE (InternalListener)
    };

    explicit EqListener (const juce::var& metadata) : ListenerBase (metadata) {}

    /** The event types a source forwards, in this order. */
    static const juce::StringArray& getSupportedEventTypes();

    /** attachToEqEvents (moduleIds, eventTypes, metadata): a module id or an array of them; an
        event type, an array of them or anything else for all four. Modules that are no
        equalisers and unknown event types are reported; the source is attached with the rest.
    */
    static void attach (ScriptBroadcaster& owner, const juce::var& moduleIds, const juce::var& eventTypes, const juce::var& metadata);

    juce::Identifier getItemTypeId() const override                 { return "EqListener"; }
    juce::Result sendStateToTarget (TargetBase*) override           { return juce::Result::ok(); }

    juce::OwnedArray<InternalListener> listeners;
};

} // namespace kobu::ScriptingObjects
