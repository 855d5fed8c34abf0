#pragma once

#include "core/modules/Processor.h"
#include "update/ReadWriteSpinLock.h"
#include "complexdata/ValueToTextConverter.h"

namespace kobu
{

/** The eight macro controls of the root synth chain.

    A macro is a value from 0 to 127 that drives any number of targets at once: module
    attributes or custom automation slots. Each target maps the macro into a part of its own
    range (macroRange, a part of fullRange), optionally inverted. Listeners learn on the
    message thread when a target is connected to a macro or disconnected from it.

    The macros are stored as the "macro_controls" tree of the module state, of user presets and
    of the host state:

    @code
    <macro_controls>
      <macro name="Macro 1" value="64.0" midi_cc="-1">
        <controlled_parameter id="Sine" parameter="0" parameter_name="Gain" min="0.0" max="1.0"
                              low="0.0" high="1.0" skew="1.0" step="0.0" inverted="0"
                              readonly="1" converter=""/>
      </macro>
      ...
    </macro_controls>
    @endcode

    Threads: setValue() runs on any thread, the audio thread included (MIDI mappings drive the
    macros). Each slot guards its target list with a ReadWriteSpinLock: readers take its read
    side, and the list is changed only under its write side, for the swap alone; removed
    targets are deleted after the lock is released.
*/
class MacroControlBroadcaster
{
public:
    static constexpr int numMacroControls = 8;

    //==============================================================================
    /** Told when a target is connected to a macro or disconnected from it. */
    class MacroConnectionListener
    {
    public:
        virtual ~MacroConnectionListener()          { masterReference.clear(); }

        virtual void macroConnectionChanged (int macroIndex, Processor* p, int parameterIndex, bool wasAdded) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (MacroConnectionListener)
    };

    //==============================================================================
    /** One target of a macro: a module attribute or a custom automation slot. */
    class MacroControlledParameterData : public RestorableObject,
                                        public ControlledObject
    {
    public:
        /** An empty target, as made for a restore. */
        explicit MacroControlledParameterData (MainController* mc);

        /** A target of the module's attribute (or custom automation slot) with both ranges
            set to the given one.
        */
        MacroControlledParameterData (MainController* mc, Processor* p, int parameterIndex,
                                      const juce::String& parameterName, const ValueToTextConverter& converter,
                                      juce::NormalisableRange<double> range, bool readOnly, bool customAutomation);

        ~MacroControlledParameterData() override;

        /** The "controlled_parameter" tree. */
        juce::ValueTree exportAsValueTree() const override;

        /** Reads a "controlled_parameter" tree and finds the module again, by id and then by
            the attribute's name when the index no longer names it.
        */
        void restoreFromValueTree (const juce::ValueTree& v) override;

        /** The target's value for a macro position of 0 ... 1 (before inversion). */
        double getParameterRangeValue (double normalisedMacroValue) const;

        Processor* getProcessor() const noexcept            { return processor.get(); }
        const juce::String& getProcessorId() const noexcept { return processorId; }
        int getParameter() const noexcept                   { return parameterIndex; }
        const juce::String& getParameterName() const noexcept { return parameterName; }
        const ValueToTextConverter& getConverter() const noexcept { return converter; }

        juce::NormalisableRange<double> getFullRange() const noexcept  { return fullRange; }
        juce::NormalisableRange<double> getMacroRange() const noexcept { return macroRange; }

        /** Sets the part of the full range that the macro sweeps (its own step and skew). */
        void setMacroRange (juce::NormalisableRange<double> newRange) noexcept { macroRange = newRange; }

        bool isInverted() const noexcept                    { return inverted; }
        void setInverted (bool shouldBeInverted) noexcept   { inverted = shouldBeInverted; }

        bool isReadOnly() const noexcept                    { return readOnly; }
        bool isCustomAutomation() const noexcept            { return customAutomation; }

    private:
        juce::String processorId;
        int parameterIndex = -1;
        juce::String parameterName;
        ValueToTextConverter converter;
        juce::WeakReference<Processor> processor;
        juce::NormalisableRange<double> fullRange { 0.0, 1.0 };
        juce::NormalisableRange<double> macroRange { 0.0, 1.0 };
        bool inverted = false;
        bool readOnly = true;
        bool customAutomation = false;

        JUCE_DECLARE_WEAK_REFERENCEABLE (MacroControlledParameterData)
        JUCE_DECLARE_NON_COPYABLE (MacroControlledParameterData)
    };

    //==============================================================================
    /** One macro slot: its name, value, MIDI controller and targets. */
    class MacroControlData : public RestorableObject,
                             public ControlledObject
    {
    public:
        MacroControlData (int index, MacroControlBroadcaster& owner, MainController* mc);
        ~MacroControlData() override;

        /** Stores the value (0 ... 127) and drives every target whose module exists. Any
            thread; takes only the read side of the slot's lock.
        */
        void setValue (float newValue);

        float getCurrentValue() const noexcept              { return currentValue.load(); }

        /** Adds a target; with the main controller's exclusive macro mode, the slot's targets
            from the second one on are removed first. Connection listeners are told with the
            notification type.
        */
        void addParameter (Processor* p, int parameterIndex, const juce::String& parameterName,
                           const ValueToTextConverter& converter, juce::NormalisableRange<double> range,
                           bool readOnly = true, bool customAutomation = false,
                           juce::NotificationType n = juce::sendNotificationAsync);

        /** Removes the targets at the indexes (indexes outside the list are skipped). */
        void removeParametersByIndex (juce::Array<int> indexes, juce::NotificationType n = juce::sendNotificationAsync);

        /** Removes the first target that matches: a custom automation target whose slot has the
            id, or a target whose attribute name is the name (and whose module is p, when p is
            given).
        */
        void removeParameter (const juce::String& parameterName, Processor* p = nullptr,
                              juce::NotificationType n = juce::sendNotificationAsync);

        /** Removes every target of the module (a module that is being destroyed calls this for
            every slot). The targets are matched and taken out under the write side of the
            lock in one step, so no other change of the list can come in between.
        */
        void removeAllParametersWithProcessor (Processor* p);

        /** The "macro" tree; targets whose module is gone are left out. */
        juce::ValueTree exportAsValueTree() const override;

        /** Reads a "macro" tree: name (unless the interface names the macros), value (applied
            to the targets the slot had so far), MIDI controller and targets.
        */
        void restoreFromValueTree (const juce::ValueTree& v) override;

        int getMacroIndex() const noexcept                  { return macroIndex; }

        juce::String getMacroName() const;
        void setMacroName (const juce::String& newName);

        int getMidiController() const noexcept              { return midiController.load(); }
        void setMidiController (int controllerNumber) noexcept { midiController.store (controllerNumber); }

        int getNumParameters() const;

        /** The first target of the module's attribute, or null when the slot drives no such
            attribute. A target whose module is gone counts as one of a null module. A custom
            automation target is never one of an attribute: its index counts the custom
            automation slots, so the same number would name another control.

            The target lives while the slot's list of targets is unchanged (the message thread
            adds and removes them).
        */
        MacroControlledParameterData* findParameter (const Processor* p, int attributeIndex) const;

        /** Calls the function for every target, under the read side of the lock. */
        void forEachParameter (const std::function<void (const MacroControlledParameterData&)>& f) const;

        /** Calls the function for the target at the index under the read side of the lock;
            false when there is no such target.
        */
        bool withParameter (int index, const std::function<void (MacroControlledParameterData&)>& f);

    private:
        friend class MacroControlBroadcaster;

        MacroControlBroadcaster& owner;
        const int macroIndex;
        mutable ReadWriteSpinLock parameterLock;

        mutable juce::CriticalSection nameLock;
        juce::String macroName;

        std::atomic<float> currentValue { 0.0f };
        std::atomic<int> midiController { -1 };
        juce::OwnedArray<MacroControlledParameterData> controlledParameters;

        JUCE_DECLARE_WEAK_REFERENCEABLE (MacroControlData)
        JUCE_DECLARE_NON_COPYABLE (MacroControlData)
    };

    //==============================================================================
    /** Makes the eight slots. The owner is the root synth chain (any module works in tests):
        it gives the main controller and receives the change messages.
    */
    explicit MacroControlBroadcaster (Processor& ownerProcessor);
    virtual ~MacroControlBroadcaster();

    MacroControlData* getMacroControlData (int index) const noexcept { return macroControls[index]; }
    int getNumMacroControls() const noexcept                { return macroControls.size(); }

    /** Appends the "macro_controls" tree to the parent as its last child. */
    void exportMacroControlsAsValueTree (juce::ValueTree parent) const;

    /** Restores the slots from the parent's "macro_controls" child (or from the tree itself
        when it is one): the targets are announced as removed, the first (at most 8) slots are
        restored, the new targets are announced as added and every slot applies its value
        again. With loadValues, loadMacroValuesFromValueTree() follows.
    */
    void loadMacrosFromValueTree (const juce::ValueTree& v, bool loadValues = true);

    /** Sets each slot's value from the matching "macro" child. */
    void loadMacroValuesFromValueTree (const juce::ValueTree& v);

    /** Restores every slot from the tree of a fresh slot of the same index: default name,
        value 0, no MIDI controller, no targets.
    */
    void resetMacros();

    /** The index of the first slot with a target (not a custom automation target) of the
        module's attribute; -1 when there is none.
    */
    int findMacroIndexForParameter (const Processor* p, int attributeIndex) const;

    /** Connects a module attribute to a macro as a learned connection (neither inverted nor
        read-only): the module is the one of that id in the owner's tree, and any connection of
        the same parameter name that another target of that attribute has in a slot goes
        first. The module and the macros then announce the change (sendMacroChangeMessage()).
        An id that names no module, or an index that names no slot, changes nothing.
    */
    void addControlledParameter (int macroIndex, const juce::String& moduleId, int attributeIndex,
                                 const juce::String& parameterName, const ValueToTextConverter& converter,
                                 juce::NormalisableRange<double> range);

    /** Announces that macro values or connections changed: slot 1 of the owner's other
        sender, delivered at the next asynchronous flush (what the macro panels and the
        module panels follow).
    */
    void sendMacroChangeMessage();

    //==============================================================================
    void addMacroConnectionListener (MacroConnectionListener* l);

    /** Removes every entry of the listener; with null, every entry whose listener is gone. */
    void removeMacroConnectionListener (MacroConnectionListener* l);

    /** Tells the listeners: nothing for dontSendNotification, on the message thread for
        sendNotificationAsync (dropped when the broadcaster or the module has gone by then), at
        once for the other types.
    */
    void sendMacroConnectionChangeMessage (int macroIndex, Processor* p, int parameterIndex, bool wasAdded,
                                           juce::NotificationType n = juce::sendNotificationAsync);

    /** Tells the listeners about every target of every slot, in one call on the message
        thread.
    */
    void sendMacroConnectionChangeMessageForAll (bool wasAdded);

    Processor& getOwnerProcessor() const noexcept           { return ownerProcessor; }

private:
    /** The owner's change message of index 1, delivered at the next asynchronous flush. */
    void sendOwnerChangeMessage (int index);

    juce::CriticalSection broadcasterLock;
    juce::Array<juce::WeakReference<MacroConnectionListener>> connectionListeners;
    juce::OwnedArray<MacroControlData> macroControls;
    Processor& ownerProcessor;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MacroControlBroadcaster)
    JUCE_DECLARE_NON_COPYABLE (MacroControlBroadcaster)
};

} // namespace kobu
