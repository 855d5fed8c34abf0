#pragma once

#include "core/synth/ScriptableSampler.h"
#include "scripting/api/ScriptBroadcaster.h"

#include <utility>

namespace kobu
{
class Processor;
}

namespace kobu::ScriptingObjects
{

/** A source that follows the sample maps of sampler modules: another map loaded
    ("SampleMapChanged", with the map's reference text), samples added or removed
    ("SamplesAddedOrRemoved", with the number of samples) and a changed sample property (a
    property number selects "SampleChanged" messages of that property, with an object of the
    sample's script object, the number and the new value). Each message is
    [event name, sampler id, data].

    At attach, and to a new target, every sampler offers its current map reference and number
    of samples for the map-level events it watches; property changes have no such state.
*/
struct ScriptBroadcaster::SamplemapListener : public ListenerBase
{
    enum EventKind
    {
        SampleMapChanged = 0,
        SamplesAddedOrRemoved,
        SampleChanged,
        numEventKinds,
        UnknownEvent = numEventKinds
    };

    /** What one sampler reports, and to which broadcaster. */
    struct SamplemapListenerItem : public ScriptableSampler::SampleMapObserver,
                                   public juce::ReferenceCountedObject
    {
        using Ptr = juce::ReferenceCountedObjectPtr<SamplemapListenerItem>;

        SamplemapListenerItem (ScriptBroadcaster& owner, ScriptableSampler& sampler);
        ~SamplemapListenerItem() override;

        /** The sampler while it exists. */
        ScriptableSampler* getSampler() const;

        /** The state data of a map-level kind, read now. */
        juce::var getCurrentData (int kind) const;

        /** Sends [event name, sampler id, data] when the kind is watched and the broadcaster exists. */
        void sendSampleMapEvent (int kind, const juce::var& data);

        void onSampleMapChange (const juce::String& referenceText) override;
        void onSamplePropertyChange (ModulatorSynthSound* sound, const juce::Identifier& id, const juce::var& newValue) override;
        void onSampleCountChange() override;
        void onSampleMapCleared() override;

        juce::var eventNames[numEventKinds];
        juce::var samplerId;
        juce::WeakReference<Processor> samplerModule;
        bool enabled[numEventKinds] = { false, false, false };
        juce::WeakReference<ScriptBroadcaster> broadcaster;
        juce::Array<juce::Identifier> propertyIds;
        juce::Array<juce::var> propertyNumbers;
    };

    explicit SamplemapListener (const juce::var& metadata) : ListenerBase (metadata) {}

    /** The kind of an event entry, and the property of a property number (a whole number
        below the number of sample properties; see the class).
    */
    static std::pair<int, juce::Identifier> parseEventType (const juce::var& entry, const juce::Array<juce::Identifier>& propertyIdList);

    static void attach (ScriptBroadcaster& owner, const juce::var& samplerIds, const juce::var& eventTypes, const juce::var& metadata);

    juce::Identifier getItemTypeId() const override         { return "SampleMap"; }
    juce::Array<juce::var> createChildArray() const override;
    int getNumInitialMessages() const override;
    juce::Array<juce::var> getInitialMessageArgs (int index) const override;
    juce::Result sendStateToTarget (TargetBase* target) override;

    juce::ReferenceCountedArray<SamplemapListenerItem> items;
};

} // namespace kobu::ScriptingObjects
