#pragma once

#include "scripting/api/ScriptBroadcaster.h"

namespace kobu { class ComponentWithPreferredSize; }

namespace kobu::ScriptingObjects
{

/** A source that sends (sample rate, block size) whenever the engine is prepared with new
    processing specifications, and once when it is attached.
*/
struct ScriptBroadcaster::ProcessingSpecSource : public ListenerBase
{
    ProcessingSpecSource (ScriptBroadcaster& owner, const juce::var& metadata);
    ~ProcessingSpecSource() override;

    static void attach (ScriptBroadcaster& owner, const juce::var& metadata);

    /** Stores the specs and sends them asynchronously. */
    static void onSpecChange (ProcessingSpecSource& source, double sampleRate, int blockSize);

    juce::Identifier getItemTypeId() const override         { return "ProcessingSpecs"; }
    juce::Array<juce::var> createChildArray() const override { return arguments; }

    /** The broadcaster map's body item for a child of this item, whatever its value; made by
        the interface side.
    */
    static ComponentWithPreferredSize* createSpecViewer (juce::Component* parent, const juce::var& child);

    juce::Result sendStateToTarget (TargetBase* target) override { return target->callSync (arguments); }

    juce::Array<juce::var> arguments;
    juce::WeakReference<ScriptBroadcaster> broadcaster;
    MainController* mc = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ProcessingSpecSource)
};

} // namespace kobu::ScriptingObjects
