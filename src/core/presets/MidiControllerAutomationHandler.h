#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "update/events/KobuEvent.h"
#include "core/presets/UserPresetStateManager.h"
#include "frontend/controller/SafeFunctionCall.h"
#include "update/ReadWriteSpinLock.h"
#include "complexdata/ValueToTextConverter.h"
#include "update/SafeChangeBroadcaster.h"

#include <array>
#include <atomic>
#include <vector>

namespace kobu
{

class MainController;
class MPEModulator;

/** Lets incoming MIDI controllers drive module attributes, custom automation slots and macro
    controls.

    The handler keeps a table of mappings: one list per MIDI channel and controller number
    (rows 0 to 15 for channels 1 to 16) and one list per controller number for any channel
    (row 16). MIDI learn arms a pending mapping (setPendingLearnTarget()); the next controller
    message completes it (completeMidiLearn()). The audio callback hands every controller
    message of a block to handleControllerMessage(), which turns the value into a value of the
    mapped parameter's range and applies it.

    The mappings are stored as the "MidiAutomation" tree of user presets and of the module
    state:

    @code
    <MidiAutomation>
      <Controller Controller="7" Channel="-1" Processor="Sine" MacroIndex="-1" Start="0.0"
                  End="1.0" FullStart="0.0" FullEnd="1.0" Skew="1.0" Interval="0.0"
                  Converter="" Attribute="Gain" Inverted="0"/>
    </MidiAutomation>
    @endcode

    Threads: handleControllerMessage() runs on the audio thread inside the audio callback,
    which holds the audio lock; it takes no lock and allocates nothing. The operations that
    change the lists the audio thread walks (learning, removing, clearing, restoring) take the
    audio lock, so they never overlap a block. Change messages reach the listeners on the
    message thread.

    The handler also owns the MPE data (MPEData), the instrument's MPE set-up.
*/
class MidiControllerAutomationHandler : public UserPresetStateManager,
                                        public SafeChangeBroadcaster
{
public:
    static constexpr int numControllers = 128;
    static constexpr int numMidiChannels = 16;
    static constexpr int anyChannelRow = 16;

    /** Controller numbers for the events that are no controllers. */
    static constexpr int pitchBendController = 128;
    static constexpr int aftertouchController = 129;

    //==============================================================================
    /** Where a mapping sits: channel -1 any channel, 0 ... 15 channels 1 ... 16, -2 none;
        controller 0 ... 127, or 128 pitch bend and 129 aftertouch.
    */
    struct ControllerPosition
    {
        int8_t channel = -2;
        int16_t controller = 0;

        bool isEmpty() const noexcept           { return channel == -2; }
        bool operator== (const ControllerPosition& other) const noexcept { return channel == other.channel && controller == other.controller; }
    };

    //==============================================================================
    /** One mapping: what a controller drives, and how its value is mapped. */
    class AutomationData : public RestorableObject
    {
    public:
        AutomationData() = default;
        AutomationData (const AutomationData&) = default;
        AutomationData& operator= (const AutomationData&) = default;
        ~AutomationData() override = default;

        /** The "Controller" tree. */
        juce::ValueTree exportAsValueTree() const override;

        /** Reads a "Controller" tree; the module is looked up by its id. */
        void restoreFromValueTree (const juce::ValueTree& v) override;

        MainController* mainController = nullptr;
        juce::WeakReference<Processor> processor;
        int attribute = -1;
        juce::NormalisableRange<double> range { 0.0, 1.0 };
        juce::NormalisableRange<double> fullRange { 0.0, 1.0 };
        float lastValue = -1.0f;
        int macroIndex = -1;
        ControllerPosition position;
        bool inverted = false;
        bool active = false;
        ValueToTextConverter converter;
    };

    using AutomationList = std::vector<AutomationData>;

    //==============================================================================
    /** The instrument's MPE set-up: whether MPE is switched on, and the MPE modulators that
        are connected to MPE input (the gestures). Stored as the "MPEData" tree:

        @code
        <MPEData Enabled="1">
          <Processor ID="GlideMPE" Bypassed="0" ... />   (each gesture's state, without its
        </MPEData>                                        type, intensity and child trees)
        @endcode

        Listeners learn about every change on the message thread.
    */
    class MPEData : public ControlledObject,
                    public UserPresetStateManager,
                    public Dispatchable
    {
    public:
        /** The kinds of asynchronous notification. */
        enum EventType
        {
            EnabledChanged = 0,
            GestureAdded,
            GestureRemoved,
            StateRestored
        };

        /** Told about the MPE set-up. MPE modulators are listeners too. */
        class Listener
        {
        public:
            virtual ~Listener()                                             { masterReference.clear(); }

            virtual void onMpeEnabledChanged (bool isEnabled) = 0;
            virtual void onGestureAssignmentChanged (Processor* mpeModulator, bool isAssigned) = 0;
            virtual void onMpeStateRestored() = 0;
            virtual void onGestureRefreshRequested()                        {}

        private:
            JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
        };

        explicit MPEData (MainController* mc);
        ~MPEData() override;

        juce::Identifier getUserPresetStateId() const override;

        /** Resets, switches MPE off and tells the listeners. */
        void resetUserPresetState() override;

        /** Hands the restore to the kill-state handler (loading thread, voices stopped). */
        void restoreFromValueTree (const juce::ValueTree& v) override;

        juce::ValueTree exportAsValueTree() const override;

        //==============================================================================
        /** Switches MPE on or off: all notes are ended in every case, and the listeners are
            told when the state changed.
        */
        void enableMpe (bool shouldBeEnabled);
        bool isMpeEnabled() const noexcept                                  { return enabled.load(); }

        /** Adds the MPE modulator as a gesture (nothing when it is one already). With notify,
            the listeners are told on the message thread.
        */
        void addConnection (Processor* mpeModulator, bool notify = true);

        /** Removes the gesture; for a modulator that is no gesture the listeners are asked to
            refresh instead.
        */
        void removeConnection (Processor* mpeModulator);

        /** Calls onGestureRefreshRequested() of every listener, under the listener lock. An MPE
            modulator sends this when it is built, so that lists of the tree's modulators update.
        */
        void sendGestureRefreshRequest();

        /** True when the modulator is a gesture; with null, when a gesture's module is gone. */
        bool hasGesture (const Processor* mpeModulator) const;

        int getNumGestures() const                                          { return gestureData->gestures.size(); }
        Processor* getGesture (int index) const                             { return gestureData->gestures[index].get(); }

        /** Takes every gesture out (bypassing it) and resets every MPE modulator of the tree. */
        void reset();

        /** The ids of the tree's MPE modulators that are no gestures; with prettify their
            display names.
        */
        juce::StringArray collectUnassignedModulators (bool prettify) const;

        void addListener (Listener* l);

        /** Removes every entry of the listener; with null, the entries whose listener is gone. */
        void removeListener (Listener* l);

        /** Tells every listener (except the modulator itself) on the message thread. */
        void sendAsyncNotificationMessage (Processor* mpeModulator, EventType type);

        /** The module type of the MPE modulators. */
        static const juce::Identifier& getMPEModulatorType();

        /** True for a module of the MPE modulator type. */
        static bool isMPEModulator (const Processor* p);

    private:
        /** The gesture list, told when a gesture's module is deleted. */
        struct Data : public Processor::DeleteListener
        {
            explicit Data (MPEData& o) : owner (o) {}

            void processorDeleted (Processor* deletedProcessor) override;
            void rebuildRequested (bool) override                           {}

            MPEData& owner;
            juce::Array<juce::WeakReference<Processor>> gestures;
        };

        /** The restore (loading thread, voices stopped). */
        SafeFunctionCall::Status runRestore();

        /** Calls a modulator's own listener side, when it has one. */
        static void tellModulator (Processor* mpeModulator, bool isAssigned);

        juce::ValueTree pendingTree;
        std::atomic<bool> enabled { false };
        std::unique_ptr<Data> gestureData;

        juce::CriticalSection listenerLock;
        juce::Array<juce::WeakReference<Listener>> listeners;

        JUCE_DECLARE_NON_COPYABLE (MPEData)
    };

    //==============================================================================
    explicit MidiControllerAutomationHandler (MainController* mc);
    ~MidiControllerAutomationHandler() override;

    //==============================================================================
    // The audio side

    /** Applies the event's value to every mapping of its controller. Returns true when the
        event is to be taken out of the MIDI stream. Audio thread; no lock, no allocation.
    */
    bool handleControllerMessage (const KobuEvent& e);

    /** The room (bytes) of the MIDI list that processMidiBuffer() is given and of the list of
        its own that it trades storage with.
    */
    static constexpr int midiRoomBytes = 1024 * 9;

    /** The audio callback's step: completes a pending learn with the block's controller
        messages and takes the messages that drove a mapping out of the block (when mapped
        controllers are consumed). Does nothing while nothing is mapped and nothing learned.
        Audio thread. The list must have midiRoomBytes of room; when messages leave it, it
        trades storage with a list of that room reserved at construction.

        Completing a learn is the one step that may allocate, lock and post a message (it
        stores the new mapping and tells the interface); it happens once per learn gesture.
    */
    void processMidiBuffer (juce::MidiBuffer& midiMessages);

    //==============================================================================
    // MIDI learn

    /** Arms MIDI learn for the target (macroIndex -1: the module's attribute). */
    void setPendingLearnTarget (Processor* p, int attributeIndex, juce::NormalisableRange<double> range,
                                const ValueToTextConverter& converter = {}, int macroIndex = -1);

    /** Turns the pending learn into a mapping at the position. A controller that the popup
        list does not offer leaves the learn pending; returns whether the learn completed.
    */
    bool completeMidiLearn (ControllerPosition position);

    void cancelPendingLearn();

    bool isLearningActive() const noexcept                          { return learnActive.load(); }

    /** The learn's target (a copy). */
    AutomationData getPendingLearn() const;

    //==============================================================================
    // Finding, changing and removing mappings

    /** The position of the parameter's first mapping (channel -1), or the empty position. */
    ControllerPosition findControllerForParameter (const Processor* p, int attributeIndex) const;

    /** Removes the parameter's mappings; sends a change message only for sendNotification. */
    void removeMappingsForParameter (const Processor* p, int attributeIndex, juce::NotificationType n = juce::sendNotification);

    /** The index, in the order of getMappingAtIndex(), of the first mapping of the controller
        that answers to the MIDI channel (1 ... 16; -1 for any): a mapping for any channel
        answers to every one. -1 when there is none.
    */
    int getIndexOfFirstMapping (int midiChannel, int controllerNumber) const;

    /** A copy of the n-th mapping of the any-channel row; a default mapping when there is none. */
    AutomationData getMappingAtIndex (int n) const;

    bool setNewRangeForParameter (int n, juce::NormalisableRange<double> newRange);
    bool setParameterInverted (int n, bool shouldBeInverted);

    /** Removes every mapping and the pending learn. */
    void clear();

    void refreshHasMappings();
    bool hasActiveMappings() const noexcept                         { return hasMappings.load(); }

    /** The mappings at a position (a copy), empty outside the table. */
    AutomationList getMappingsAt (ControllerPosition position) const;

    //==============================================================================
    // The stored state

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;
    juce::Identifier getUserPresetStateId() const override;
    void resetUserPresetState() override                            { clear(); }

    /** While a valid tree is parked here (the module-tree load parks its "MidiAutomation"
        child until the scripts are compiled), exportAsValueTree() returns it unchanged.
    */
    void setParkedTree (const juce::ValueTree& v);

    /** Restores the handler from the parked tree (when one is parked) and empties it. */
    void restoreFromParkedTree();

    juce::ValueTree getParkedTree() const;

    //==============================================================================
    // The learn popup

    /** "Learn " + label, "Assign " + label entries and one entry per offered controller (item
        ids 400 + controller).
    */
    struct PopupEntry
    {
        int controller;
        juce::String text;
        bool enabled;
        bool ticked;
    };

    juce::Array<PopupEntry> getPopupEntries (const Processor* p, int attributeIndex) const;

    //==============================================================================
    // Settings of the script handler

    bool perChannelMode = false;
    bool oneMappingPerController = false;
    bool consumeMappedControllers = true;
    juce::StringArray controllerNameList;
    juce::String controllerLabel { "MIDI CC" };
    juce::BigInteger popupControllers;

    MPEData& getMPEData() noexcept                                  { return mpeData; }
    const MPEData& getMPEData() const noexcept                      { return mpeData; }

private:
    /** The n-th mapping in the order of the mapping list, or null. */
    AutomationData* findMapping (int n);

    /** Walks row 16 (channel 255) or rows 0 ... 15, front to back per list. */
    struct AutomationDataIterator
    {
        AutomationDataIterator (MidiControllerAutomationHandler& h, bool singleRowOnly = true);

        /** Steps to the next entry; false at the end. */
        bool next (AutomationData** entry = nullptr);

        /** Removes the entry that next() returned last; the following next() returns the
            entry after it.
        */
        void removeCurrent();

        /** The position of the list of the current entry. */
        ControllerPosition getPosition() const noexcept;

        AutomationList* getCurrentList();

        MidiControllerAutomationHandler& handler;
        bool singleRow;
        uint8_t channel = 255;
        uint16_t controller = 0;
        int index = 0;
    };

    /** The list of a position, or null outside the table. */
    AutomationList* getListFor (ControllerPosition position);
    const AutomationList* getListFor (ControllerPosition position) const;

    /** Applies one event to one mapping; true when the message is to be consumed. */
    bool applyControllerValue (const KobuEvent& e, AutomationData& a);

    MainController* mainController;
    MPEData mpeData;

    mutable ReadWriteSpinLock parkedTreeLock;
    juce::ValueTree parkedTree;

    std::atomic<bool> hasMappings { false };
    std::atomic<bool> learnActive { false };
    juce::MidiBuffer scratchMidiBuffer;

    std::array<std::array<AutomationList, numControllers>, numMidiChannels + 1> rows;
    AutomationData pendingLearn;

    JUCE_DECLARE_NON_COPYABLE (MidiControllerAutomationHandler)
};

/** The display name of an MPE modulator id: "MPE" taken out, and a blank put before every
    upper-case letter that follows a character that is not upper case ("PitchBendMPE" gives
    "Pitch Bend").
*/
juce::String getMPEDisplayName (const juce::String& moduleId);

} // namespace kobu
