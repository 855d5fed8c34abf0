#pragma once

#include "core/modules/Processor.h"
#include "scripting/api/ScriptBroadcaster.h"

namespace kobu { class ComponentWithPreferredSize; }

namespace kobu::ScriptingObjects
{

/** A source that watches parameters of modules: every change of a watched attribute, of the
    bypass state ("Bypassed", "Enabled") or of a modulator's "Intensity" sends
    [module id, parameter, value]. A parameter is named by its attribute name, or by its index
    when the script gave any index as a number. Attaching switches the broadcaster's queue on,
    so that every change reaches the targets.
*/
struct ScriptBroadcaster::ModuleParameterListener : public ListenerBase
{
    /** Watches one module for its source. */
    struct ProcessorListener : private Processor::AttributeListener,
                               private Processor::BypassListener
    {
        ProcessorListener (Processor& module, ScriptBroadcaster& broadcaster, const juce::Array<uint16_t>& indexes,
                           const juce::Identifier& specialParameter, bool numericIds);
        ~ProcessorListener() override;

        /** The value of the special parameter now: the intensity, or the bypass state as 1.0 / 0.0. */
        juce::Array<juce::var> getSpecialMessage() const;

        /** The message of the watched attribute at the position, with its current value. */
        juce::Array<juce::var> getParameterMessage (int position, bool nameByText) const;

        static void handleIntensityChange (ProcessorListener& watcher, float value);
        void sendParameterChange (const juce::var& parameter, float value);

        juce::Array<juce::var> arguments;
        juce::WeakReference<ScriptBroadcaster> broadcaster;
        juce::WeakReference<Processor> module;
        juce::Array<float> lastValues;
        juce::Array<juce::var> parameterNames;
        juce::Array<uint16_t> parameterIndexes;
        juce::Identifier specialParameter;
        juce::var specialName;
        bool numericIds = false;

        JUCE_DECLARE_WEAK_REFERENCEABLE (ProcessorListener)

    private:
        void handleAttributeChange (int attributeIndex);
        void bypassStateChanged (Processor* p, bool isBypassed) override;
    };

    explicit ModuleParameterListener (const juce::var& metadata) : ListenerBase (metadata) {}

    static void attach (ScriptBroadcaster& owner, const juce::var& moduleIds, const juce::var& parameterIds, const juce::var& metadata);

    juce::Identifier getItemTypeId() const override         { return "ModuleParameter"; }
    juce::Array<juce::var> createChildArray() const override;

    /** The broadcaster map's body item for a child of this item (an object {"processorId",
        "parameterIds"}: a row per watched attribute), null for any other child; made by the
        interface side.
    */
    static ComponentWithPreferredSize* createConnectionViewer (juce::Component* parent, const juce::var& child);

    int getNumInitialMessages() const override;
    juce::Array<juce::var> getInitialMessageArgs (int index) const override;
    juce::Result sendStateToTarget (TargetBase* target) override;

    juce::OwnedArray<ProcessorListener> watchers;
};

} // namespace kobu::ScriptingObjects
