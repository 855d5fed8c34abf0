#pragma once

#include "update/events/KobuEvent.h"
#include "scripting/api/PlaceholderApiObject.h"

#include <atomic>
#include <cstdint>

namespace kobu
{
class EventIdHandler;
class MainController;
class MidiProcessor;
class MidiProcessorChain;
class ModulatorChain;
class ModulatorSynth;
class Processor;
}

namespace kobu::ScriptingApi
{

class Message;

/** The script object "Synth": the events, timer and key state of the sound generator that
    owns the script's processor.

    Its table holds all 61 methods:

    - Events. "playNote", "playNoteWithStartOffset", "addNoteOn", "noteOff", "addNoteOff",
      "noteOffByEventId", "noteOffDelayedByEventId", "addVolumeFade", "addPitchFade",
      "addController", "sendController" (also as "sendControllerToChildSynths") and
      "addMessageFromHolder" make events and hand them to the owner's MIDI processor chain,
      which plays them like the host's events. Timestamps that a script gives count from the
      event of the running callback; events made on another thread than the one that renders
      the chain (deferred and control callbacks on the script thread) wait in a lock-free
      queue for the chain's next block. Note-ons that scripts make are artificial: they get an
      id of the main controller's EventIdHandler and are registered there (and in the
      "Message" object, per note), so that "noteOffByEventId" ends each of them once. These
      methods work only in a script MIDI processor.
    - "playNoteFromUI" and "noteOffFromUI" play a key as the interface's keyboard does: the
      MIDI reaches the next block as incoming MIDI.
    - "setFixNoteOnAfterNoteOff" and "attachNote" use the MIDI processor chain's note-on fix
      and attached notes; "setVoiceGainValue" and "setVoicePitchValue" set a voice's script
      values; "isArtificialEventActive" (id) whether an artificial note-on is still
      registered.
    - Timers. "startTimer" (seconds), "stopTimer", "isTimerRunning" and "getTimerInterval"
      run the processor's timer through its TimerHost face: one of the owner's four timer
      slots, or the processor's own message-thread timer in deferred mode
      ("deferCallbacks").
    - Keys. The host reports every note-on and note-off that is not artificial
      (noteWasPressed(), noteWasReleased()), all-notes-off events and the sustain pedal;
      "getNumPressedKeys" gives the count of held keys (never below 0), "isKeyDown" (note)
      whether a key is held, "isLegatoInterval" whether the count is not 1 and
      "isSustainPedalDown" the pedal.
    - "addToFront" marks the processor as the front interface; "setClockSpeed" and
      "setShouldKillRetriggeredNote" set the owner's transport grid and retrigger mode.

    - Module look-ups. "getEffect", "getSlotFX", "getModulator", "getMidiProcessor",
      "getChildSynth" and "getChildSynthByIndex" give a new handle (ScriptingObjects) to the
      first module of the kind whose id is the name, in a depth-first walk of the owner's
      subtree (the owner first; the walk collects weak references under the IteratorLock and
      matches after it). They work only while the script runs its onInit; after it, and for
      a name that nothing has, the handle has no module and no error is raised (the call is
      reported silently: "Call of getEffect() outside of onInit callback", "Gain was not
      found. ").
      "getSlotFX" looks at hot-swappable slots first and only then at network holders.
      "getAllEffects" (owner's subtree, onInit only, else a void value) and "getAllModulators"
      (whole tree) give handles to the modules whose id contains a match of the regular
      expression (a search that passes its bound is a script error, see ScriptRegex);
      "getIdList" (onInit only, else a void value) the ids of the subtree's modules
      of a type name; "getNumChildSynths" the owner chain's child count, -1 for no chain;
      "getRoutingMatrix" a routing-matrix handle for the module of the whole tree with the id,
      "getMidiPlayer" likewise a "MidiPlayer" object (without a player for any other module),
      "getWavetableController" a wavetable-controller handle the same way, and
      "getAudioSampleProcessor" (at any time) a handle to the first module of the subtree with
      the id that holds an audio file.
    - "setAttribute" and "getAttribute" reach the owner's attributes. "addEffect" and
      "addModulator" add a module to the owner's effect chain, or its gain (1) or pitch (2)
      chain, through the module handler (ApiHelpers::ModuleHandler); "getModulatorIndex"
      finds a direct child of one of those chains; "setMacroControl" sets macro 1 ... 8 of an
      owner that is a synth chain; "removeEffect" and "removeModulator" hand the module of an
      "Effect" or "Modulator" handle to it and give true, anything else gives false. On an
      audio thread the handler refuses both with a script error and the tree stays.
      "createBuilder" gives a new module builder (ScriptingObjects::ScriptBuilder).

    A method that meets a bad argument, or that does not work in this kind of processor,
    changes nothing and returns its fallback (-1 for the note-on methods, 0 for
    "addMessageFromHolder", false for "attachNote", undefined otherwise); it stops no
    script. The reason of a refusal that the event, timer and key methods meet is kept as a
    constant text (getLastRefusal()), so that a refusal on the audio thread allocates nothing;
    the reports of the look-ups and module edits, which name modules, are the object's silent
    reports (ConstScriptingObject::getLastSilentReport()). Everything the event, timer and key methods do runs on
    the audio thread without allocating or locking.
*/
class Synth : public PlaceholderApiObject
{
public:
    /** What a script MIDI processor does for the timer and mode methods. */
    class TimerHost
    {
    public:
        virtual ~TimerHost() = default;

        /** Runs the MIDI callbacks on the script thread (true) or on the audio thread. */
        virtual void setDeferredCallbacks (bool shouldBeDeferred) = 0;

        /** Starts the timer at that interval, its first tick one interval after the delay
            (seconds). Returns the reason when it could not (all four slots in use), else
            null.
        */
        virtual const char* startScriptTimer (double seconds, double startDelaySeconds) = 0;
        virtual void stopScriptTimer() = 0;
        virtual bool isScriptTimerRunning() const = 0;

        /** The interval in seconds; 0 without a timer. */
        virtual double getScriptTimerInterval() const = 0;
    };

    /** The numbers of methods of 0 to 4 arguments. */
    static constexpr int numMethodsByArguments[] = { 8, 31, 12, 5, 5 };

    Synth (ProcessorWithScriptingContent* processor, Message* messageObject, Processor* ownerSoundGenerator);
    ~Synth() override;

    juce::Identifier getObjectName() const override;

    //==============================================================================
    // Events (see the class comment); every refusal is kept in getLastRefusal().

    /** internalAddNoteOn() at the running event, refusing a velocity of 0. */
    int playNote (int channel, int noteNumber, int velocity, int startOffset) noexcept;

    /** Registers and plays an artificial note-on; its id, or -1. */
    int internalAddNoteOn (int channel, int noteNumber, int velocity, int timestamp, int startOffset) noexcept;

    /** A note-off of the key's last artificial note-on; a timestamp of 0 gives 1. */
    void addNoteOff (int channel, int noteNumber, int timestamp) noexcept;

    /** Ends the artificial note-on of the id, or moves a pending note-off of the id. */
    void noteOffDelayedByEventId (int eventId, int timestamp) noexcept;

    void addVolumeFade (int eventId, int fadeTimeMilliseconds, int targetDecibels) noexcept;
    void addPitchFade (int eventId, int fadeTimeMilliseconds, int targetCoarsePitch, int targetFinePitch) noexcept;
    void addController (int channel, int number, int value, int timestamp) noexcept;
    void sendController (int number, int value) noexcept;

    /** Plays the holder's event; the new id of a note-on, the timestamp of a note-off, else 0. */
    int addMessageFromHolder (const juce::var& holder) noexcept;

    void playNoteFromUI (int channel, int noteNumber, int velocity) noexcept;
    void noteOffFromUI (int channel, int noteNumber) noexcept;

    void setFixNoteOnAfterNoteOff (bool shouldBeEnabled);
    bool attachNote (int noteEventId, int attachedEventId);

    void setVoiceGainValue (int voiceIndex, double value) noexcept;
    void setVoicePitchValue (int voiceIndex, double value) noexcept;
    bool isArtificialEventActive (int eventId) const noexcept;

    //==============================================================================
    // Module look-ups and edits (see the class comment).

    juce::var getEffect (const juce::String& name) const;
    juce::var getSlotFX (const juce::String& name) const;
    juce::var getModulator (const juce::String& name) const;

    /** Handles to the first data holder of the id in the owner's subtree (brel::ExternalDataHolder,
        whatever data it holds, the matrix modulator too); a handle without a module when there
        is none, or outside onInit.
    */
    juce::var getTableProcessor (const juce::String& name) const;
    juce::var getSliderPackProcessor (const juce::String& name) const;

    /** A "DisplayBufferSource" for the first module of the id in the owner's subtree that
        holds a display buffer: a module of the id without one is passed over. Without one, or
        outside onInit, the source has no holder.
    */
    juce::var getDisplayBufferSource (const juce::String& name) const;
    juce::var getMidiProcessor (const juce::String& name) const;
    juce::var getChildSynth (const juce::String& name) const;

    /** The Sampler object of the sampler with the id in the owner's subtree (onInit only);
        one without a sampler otherwise.
    */
    juce::var getSampler (const juce::String& name) const;
    juce::var getChildSynthByIndex (int index) const;
    juce::var getAllEffects (const juce::String& pattern) const;
    juce::var getAllModulators (const juce::String& pattern) const;
    juce::var getIdList (const juce::String& typeName) const;
    int getNumChildSynths() const;

    /** A routing-matrix handle for the module of the whole tree with that id. */
    juce::var getRoutingMatrix (const juce::String& name) const;
    juce::var getMidiPlayer (const juce::String& name) const;

    /** An "AudioSampleProcessor" handle for the first module of the id in the owner's
        subtree that holds an audio file (without a module when there is none).
    */
    juce::var getAudioSampleProcessor (const juce::String& name) const;

    /** A "WavetableController" handle for the module of the whole tree with that id (without
        a module when that is no wavetable generator).
    */
    juce::var getWavetableController (const juce::String& name) const;

    juce::var addEffect (const juce::String& type, const juce::String& id, int index);

    /** Adds a modulator to the owner's gain (chain type 1) or pitch (2) chain (a handle
        without a module when it could not be made); an object value without an object for any
        other chain type.
    */
    juce::var addModulator (int chainType, const juce::String& type, const juce::String& id);

    /** The index of the direct child of the owner's gain (1) or pitch (2) chain with the id,
        or -1.
    */
    int getModulatorIndex (int chainType, const juce::String& id) const;

    /** Sets an attribute of the modulator at an index of the gain (1) or pitch (2) chain:
        -13 its bypass state (on for the value 1), -12 its intensity (semitones in the pitch
        chain, limited to an octave either way), any other index the attribute itself.
    */
    void setModulatorAttribute (int chainType, int modulatorIndex, int attributeIndex, double value);

    /** Sets macro 1 ... 8 (0 ... 127) of an owner that is a synth chain. */
    void setMacroControl (int macroNumber, float value);

    /** The owner's attributes; -1 from getOwnerAttribute() without an owner. */
    void setOwnerAttribute (int index, float value);
    double getOwnerAttribute (int index) const;
    bool removeEffect (const juce::var& effectHandle);

    /** Does nothing any more (the call is only reported). */
    void setUseUniformVoiceHandler (const juce::String& moduleId, bool shouldUseUniformVoiceHandler);
    bool removeModulator (const juce::var& modulatorHandle);

    //==============================================================================
    void startTimer (double seconds) noexcept;
    void stopTimer() noexcept;
    bool isTimerRunning() const noexcept;
    double getTimerInterval() const noexcept;
    void deferCallbacks (bool shouldBeDeferred) noexcept;

    void addToFront (bool shouldBeFront) noexcept;
    void setClockSpeed (int speed) noexcept;
    void setShouldKillRetriggeredNote (bool shouldKill) noexcept;

    //==============================================================================
    void noteWasPressed (int noteNumber) noexcept;
    void noteWasReleased (int noteNumber) noexcept;

    /** No key is held any more (an all-notes-off event). */
    void resetPressedKeys() noexcept;

    /** Sets the key state at once, for key changes that were kept while the script was busy:
        the number of held keys (at least 0) and whether one key is down.
    */
    void setNumPressedKeys (int n) noexcept                     { numPressedKeys.store (juce::jmax (0, n)); }
    void setKeyDown (int noteNumber, bool isDown) noexcept;

    int getNumPressedKeys() const noexcept                      { return numPressedKeys.load(); }
    bool isKeyDown (int noteNumber) const noexcept;

    void setSustainPedal (bool isDown) noexcept                 { sustainPedal.store (isDown); }
    bool isSustainPedalDown() const noexcept                    { return sustainPedal.load(); }

    //==============================================================================
    /** The sound generator whose keys these are (null for none). */
    Processor* getOwnerSoundGenerator() const noexcept          { return owner.get(); }

    /** Why the last refused call was refused (empty before the first refusal). */
    juce::String getLastRefusal() const                         { return lastRefusal.load(); }

    /** The stamp of a note-on or a note-off by id: the requested timestamp plus the running
        event's, within 0 and 2^30 - 1, on whichever thread the script runs.
    */
    int getNoteTimestamp (int requestedTimestamp) const noexcept;

private:
    ModulatorChain* getOwnerModulatorChain (int chainType) const noexcept;

    /** True while the calling script runs its onInit (its content takes new components). */
    bool isInitialising() const noexcept;

    /** isInitialising(), reporting the call outside onInit ("Call of getEffect() outside of
        onInit callback").
    */
    bool passesInitGate (const char* callName) const;

    /** The module of the whole tree with the id (the root first), or null with the report
        "<name> was not found".
    */
    Processor* findInWholeTree (const juce::String& name) const;

    void refuse (const char* reason) const noexcept             { lastRefusal.store (reason); }

    /** The report of a module edit that found nothing. The full text names the module or the
        chain, which an audio thread may not build (a MIDI callback edits modulators there): on
        an audio thread only the constant reason is kept (getLastRefusal()), elsewhere the text
        is the object's silent report.
    */
    template <typename MakeText>
    void reportMissedEdit (const char* reason, MakeText&& makeText) const
    {
        if (isOnAudioThread())
            refuse (reason);
        else
            reportSilently (makeText());
    }

    bool isOnAudioThread() const noexcept;

    /** The script processor as a MIDI processor, or null (also once it is gone). */
    MidiProcessor* getMidiProcessor() const noexcept;
    TimerHost* getTimerHost() const noexcept;
    ModulatorSynth* getOwnerSynth() const noexcept;
    MidiProcessorChain* getOwnerChain() const noexcept;
    MainController* getMainController() const noexcept;
    EventIdHandler* getEventIdHandler() const noexcept;

    /** The event of the running callback, or null. */
    const KobuEvent* getCurrentEvent() const noexcept;
    int getCurrentTimestamp() const noexcept;

    /** True on the thread that renders the owner's chain (or for a chain that renders
        nowhere): events go straight into it; other threads queue them for its next block.
    */
    bool rendersTheOwnerChain() const noexcept;

    /** Hands the event to the owner's MIDI processor chain. */
    void addEvent (const KobuEvent& e) const noexcept;

    /** Registers an artificial note-on (id, tables, Message) and plays it; its id. */
    int registerAndPlayNoteOn (KobuEvent& noteOn) noexcept;

    juce::WeakReference<Message> message;
    juce::WeakReference<Processor> owner;
    ModulatorSynth* const ownerSynth;
    juce::WeakReference<MidiProcessor> midiProcessor;
    TimerHost* const timerHost;
    std::atomic<int> numPressedKeys { 0 };
    std::atomic<bool> keyDown[128] {};
    std::atomic<bool> sustainPedal { false };
    mutable std::atomic<const char*> lastRefusal { "" };

    JUCE_DECLARE_NON_COPYABLE (Synth)
};

} // namespace kobu::ScriptingApi
