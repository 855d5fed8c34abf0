#pragma once

#include "update/events/KobuEvent.h"
#include "scripting/api/ConstScriptingObject.h"
#include "scripting/api/WeakCallbackHolder.h"

#include <cstdint>
#include <memory>

namespace kobu
{
class EventIdHandler;
class MainController;
}

namespace kobu::ScriptingApi
{

/** The script object "Message": the event that a MIDI callback handles.

    The host points the object at the event before it runs an event callback and back at
    what it pointed at before afterwards (setEvents()): a writable reference, through which
    the script may change the event, and a read-only one. In the deferred mode of a script
    processor, and in the callbacks of script modulators, only the read-only one is set: the
    script reads a copy of the event, which has passed on already, and the setters change
    nothing.

    The constants are the controller numbers that "getControllerNumber" gives for pitch bend
    ("PITCH_BEND_CC" 128) and aftertouch ("AFTERTOUC_CC" 129, so spelled: scripts use that
    name), and the event types "Empty" 0 to "AllNotesOff" 6, "VolumeFade" 10 and
    "PitchFade" 11.

    The setters write the low 8 bits of their argument into the event's field, without a
    range check, except "setNoteNumber" (the low 8 bits, then at most 127), "setGain" (-100 to
    36 dB), "setStartOffset" (the low 16 bits) and "delayEvent" (the timestamp stays within
    0 and 2^30 - 1, the flags are kept). No method reports an error: outside an event
    callback the setters change nothing and the getters read an empty event (0, -1 for
    "getProgramChangeNumber", undefined for "getControllerValue", false for the tests).

    "makeArtificial" turns the event into one that the script made: a note-on gets an id of
    the main controller's EventIdHandler and is registered there, so that a later note-off
    of the same key finds it; "makeArtificialOrLocal" does so even for an event that is
    artificial already. "sendToMidiOut" makes the event artificial and queues a copy for the
    plug-in's MIDI output (dropped while 256 events wait there).

    The object remembers, per note number, the id of the last artificial note-on that it or
    the "Synth" object made (getArtificialNoteOnId()).

    Everything except setAllNotesOffCallback() works on the audio thread without allocating.
*/
class Message : public ConstScriptingObject
{
public:
    static constexpr int numConstants = 11;
    static constexpr int numNotes = 128;

    explicit Message (ProcessorWithScriptingContent* processor);
    ~Message() override;

    juce::Identifier getObjectName() const override;

    //==============================================================================
    /** Points the object at the event of the callback that runs now (nulls outside one).
        Audio thread, no lock.
    */
    void setEvents (KobuEvent* writable, const KobuEvent* readOnly) noexcept
    {
        writableEvent = writable;
        readOnlyEvent = readOnly;
    }

    /** Both references at the same event. */
    void setCurrentEvent (KobuEvent* e) noexcept                { setEvents (e, e); }

    KobuEvent* getWritableEvent() const noexcept                { return writableEvent; }
    const KobuEvent* getReadOnlyEvent() const noexcept          { return readOnlyEvent; }

    //==============================================================================
    /** Makes the writable event artificial and returns its id (0 without one). With local
        false an event that is artificial already keeps its id; with local true it gets a
        new one.
    */
    int makeArtificial (bool local) noexcept;

    /** Sets or clears the ignored flag of the writable event. Ignoring the artificial
        note-off that makeArtificial() just paired with its note-on puts the note-on back, so
        that it can still be ended.
    */
    void ignoreEvent (bool shouldBeIgnored) noexcept;

    /** Makes the event artificial and queues a copy for the MIDI output. */
    void sendToMidiOut() noexcept;

    /** Copies the read-only event into a message holder (nothing for another value). */
    void store (const juce::var& messageHolder) const noexcept;

    //==============================================================================
    /** The id of the last artificial note-on of the note number (0 for none). */
    uint16_t getArtificialNoteOnId (int noteNumber) const noexcept;
    void setArtificialNoteOnId (int noteNumber, uint16_t eventId) noexcept;

    //==============================================================================
    /** Keeps the function that all-notes-off events call (any other value drops it). */
    void setAllNotesOffCallback (const juce::var& f);

    /** Calls the all-notes-off function, when one is set and its script still lives; the
        outcome is dropped. True when one was called.
    */
    bool callAllNotesOffCallback();

private:
    MainController* getMainController() const noexcept;
    EventIdHandler* getEventIdHandler() const noexcept;

    KobuEvent* writableEvent = nullptr;
    const KobuEvent* readOnlyEvent = nullptr;
    uint16_t artificialNoteOnIds[numNotes] {};
    KobuEvent lastTakenBackNoteOn;
    std::unique_ptr<WeakCallbackHolder> allNotesOffCallback;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Message)
    JUCE_DECLARE_NON_COPYABLE (Message)
};

} // namespace kobu::ScriptingApi
