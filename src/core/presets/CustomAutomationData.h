#pragma once

#include "core/presets/UserPresetHandler.h"
#include "complexdata/ValueToTextConverter.h"
#include "nodegraph/routing/GlobalRoutingManager.h"

#include <functional>
#include <memory>

namespace kobu
{

/** A custom automation slot: one named, ranged float value that a script defines for the
    custom data model, with a default, a display text and the connections through which every
    new value is passed on (module attributes, other slots, global cables).

    The slots stand between the sources of automation (host parameters, MIDI mappings, macro
    controls, the interface script) and what they drive. Each slot publishes its value through
    its dispatch source, keyed by its id, so that interface components and host parameters can
    follow it.

    The script side builds the whole list at once from an array of JSON objects, one slot per
    element, and hands it to the user preset handler; a slot's position in that list is its
    index. The JSON description of one slot:

    | key                    | default     | meaning                                          |
    |------------------------|-------------|--------------------------------------------------|
    | "ID"                   | empty       | the id (an empty one sets the error "No ID")     |
    | "allowMidiAutomation"  | true        | the slot may be a MIDI learn target              |
    | "allowHostAutomation"  | true        | a host parameter is made from the slot           |
    | "min", "max"           | 0, 1        | the range                                        |
    | "middlePosition"       | none        | the value in the middle (sets the skew)          |
    | "stepSize"             | 0           | the interval                                     |
    | "pluginParameterGroup" | empty       | the group of the host parameter                  |
    | "mode"                 | none        | a converter mode ("Frequency", ...)              |
    | "options"              | none        | item texts (when there is no mode)               |
    | "suffix"               | empty       | a suffix (when there are neither)                |
    | "defaultValue"         | range start | limited to the range                             |
    | "connections"          | none        | the targets; an error "No connections" without   |

    A connection names "processorId" and "parameterId" (a module attribute), "automationId" (a
    slot earlier in the list) or "cableId" (a global cable).
*/
class MainController::UserPresetHandler::CustomAutomationData : public juce::ReferenceCountedObject,
                                                                 public dispatch::SourceOwner,
                                                                 public ControlledObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<CustomAutomationData>;
    using List = juce::ReferenceCountedArray<CustomAutomationData>;

    //==============================================================================
    /** One target of the slot. */
    class ConnectionBase : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<ConnectionBase>;

        ~ConnectionBase() override = default;

        virtual bool isValid() const = 0;

        /** Passes a new value on, with the dispatch type of the change. */
        virtual void applyValue (float value, dispatch::DispatchType type) = 0;

        virtual juce::String getDisplayString() const = 0;

        /** The current value of what the connection drives. */
        virtual float getLastValue() const = 0;
    };

    /** A module attribute. */
    class ProcessorConnection : public ConnectionBase
    {
    public:
        ProcessorConnection (Processor* p, int attributeIndex) : processor (p), index (attributeIndex) {}

        bool isValid() const override                   { return processor.get() != nullptr && index != -1; }
        void applyValue (float value, dispatch::DispatchType type) override;
        juce::String getDisplayString() const override;
        float getLastValue() const override;

        Processor* getProcessor() const                 { return processor.get(); }
        int getAttributeIndex() const noexcept          { return index; }

    private:
        juce::WeakReference<Processor> processor;
        const int index;
    };

    /** Another slot, which receives every value with the same dispatch type. */
    class MetaConnection : public ConnectionBase
    {
    public:
        explicit MetaConnection (CustomAutomationData* t) : target (t) {}

        bool isValid() const override                   { return target != nullptr; }
        void applyValue (float value, dispatch::DispatchType type) override;
        juce::String getDisplayString() const override;
        float getLastValue() const override;

        CustomAutomationData* getTarget() const noexcept { return target.get(); }

    private:
        CustomAutomationData::Ptr target;
    };

    /** A global cable of the node-graph routing (the cable of that id, made when there is
        none). The slot's values go into the cable, normalised with the connection's own range
        (0 ... 1), and the cable's values come back into the slot through its range; a value
        that the cable sends back within the same call is ignored, so it does not return to
        the cable. The connection is one of the cable's targets for as long as it lives.
    */
    class CableConnection : public ConnectionBase,
                            public vantra::routing::GlobalRoutingManager::CableTargetBase
    {
    public:
        using Cable = vantra::routing::GlobalRoutingManager::Cable;

        /** Adds the connection to the cable's targets (nothing without a cable). */
        explicit CableConnection (Cable* cableToUse);

        /** Leaves the cable's targets. */
        ~CableConnection() override;

        bool isValid() const override                   { return cable != nullptr; }
        void applyValue (float value, dispatch::DispatchType type) override;
        juce::String getDisplayString() const override;
        float getLastValue() const override;

        /** The slot that the cable's values reach (held weakly). */
        void setOwner (CustomAutomationData* owningSlot) { owner = owningSlot; }

        Cable* getCable() const noexcept                { return cable.get(); }

        //==============================================================================
        juce::String getTargetId() const override       { return "Automation"; }

        /** A value of the cable (0 ... 1): the owning slot takes it through its range. */
        void sendValue (double normalisedValue) override;

    private:
        Cable::Ptr cable;
        const juce::NormalisableRange<float> connectionRange { 0.0f, 1.0f };
        juce::WeakReference<CustomAutomationData> owner;
        bool receivingFromCable = false;
    };

    //==============================================================================
    /** Reads one slot description. The slots already built (earlier in the same array) are
        the possible targets of "automationId" connections.

        Throws a juce::String for a connection that cannot be resolved:
        "Can't find processor / parameter with ID " + processorId + "." + parameterId,
        "Can't find automation ID for meta automation: " + automationId, or
        "unknown target type: " + the connection as one line of JSON.
    */
    CustomAutomationData (const List& slotsBuiltBefore, MainController* mc, int index, const juce::var& description);

    ~CustomAutomationData() override;

    /** Builds the slots of a whole description array; throws like the constructor. */
    static List createList (MainController* mc, const juce::var& descriptions);

    //==============================================================================
    /** Sanitises, limits and snaps the value, stores it and, unless the type is dontDispatch,
        passes it to every connection that the filter accepts (all without a filter), then
        publishes it with the type. Takes no lock.
    */
    void setValue (float newValue, dispatch::DispatchType type,
                   const std::function<bool (ConnectionBase*)>& connectionFilter = {});

    /** Takes the value of a connection (the current value of what it drives) without limiting
        it and without calling any connection, and publishes it synchronously. Nothing happens
        when the connection does not exist.
    */
    void updateFromConnectionValue (int connectionIndex);

    /** The slot's value published through its dispatch source. */
    dispatch::SingleValueSource<float>& getValueSource() noexcept   { return *valueSource; }

    /** The arguments of the slot's script callbacks: the index and the current value. */
    juce::var getArgs() const                           { return juce::var (juce::Array<juce::var> { index, (double) lastValue.load() }); }

    float getLastValue() const noexcept                 { return lastValue.load(); }

    /** True when a connection targets a slot that has its own host parameter. */
    bool isMetaParameter() const;

    //==============================================================================
    ValueToTextConverter converter;
    const int index;
    juce::String id;
    juce::String pluginParameterGroup;
    bool allowMidiAutomation = true;
    bool allowHostAutomation = true;
    float defaultValue = 0.0f;
    juce::NormalisableRange<float> range { 0.0f, 1.0f };
    juce::String errorText;
    juce::ReferenceCountedArray<ConnectionBase> connections;

private:
    std::atomic<float> lastValue { 0.0f };
    std::unique_ptr<dispatch::SingleValueSource<float>> valueSource;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CustomAutomationData)
    JUCE_DECLARE_NON_COPYABLE (CustomAutomationData)
};

} // namespace kobu
