#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "update/events/KobuEventBuffer.h"
#include "frontend/controller/EventIdHandler.h"
#include "frontend/controller/MidiInputQueue.h"
#include "update/ReadWriteSpinLock.h"
#include "frontend/util/CustomKeyboardState.h"

namespace kobu
{

/** The MIDI that the main controller's audio callback works with: the events of the block
    being rendered with their ids, the keyboard state, the MIDI made outside the callback and
    the events queued for the host's MIDI output, with the callback's own event lists. A base
    of the main controller, whose audio callback fills and empties these lists.
*/
class AudioCallbackMidi
{
public:
    AudioCallbackMidi() = default;
    virtual ~AudioCallbackMidi() = default;

    /** The events of the block being rendered (valid during the render). */
    KobuEventBuffer& getMasterEventBuffer() noexcept                { return masterEventBuffer; }

    EventIdHandler& getEventIdHandler() noexcept                    { return eventIdHandler; }

    /** The keyboard state: fed with the host's notes, it injects those of the interface keyboard. */
    CustomKeyboardState& getKeyboardState() noexcept                { return keyboardState; }

    /** Queues an event for the host's MIDI output, sent with the block its timestamp falls
        into. Any thread; it waits only while a block takes the due events out (a copy of at
        most 256 events), never for a render.
    */
    void addOutgoingMidiEvent (const KobuEvent& e) noexcept;

    /** The number of events that wait for the MIDI output (at most 256). */
    int getNumOutgoingMidiEvents() noexcept;

    /** MIDI made outside the audio callback, which the next block takes as incoming MIDI. */
    MidiInputQueue& getMidiInputQueue() noexcept                    { return midiInputQueue; }

protected:
    KobuEventBuffer masterEventBuffer;
    KobuEventBuffer suspendedNoteOffs;
    KobuEventBuffer notesHeldForKill, eventScratch;
    KobuEventBuffer outgoingMidi;
    ReadWriteSpinLock outgoingMidiLock;
    EventIdHandler eventIdHandler;
    CustomKeyboardState keyboardState;

    // The audio callback's own copy of a block's MIDI, reserved by the preparation: the
    // keyboard's injected notes and the automation's filtering work on it, never on the
    // caller's list.
    juce::MidiBuffer blockMidi;
    MidiInputQueue midiInputQueue;

private:
    AudioCallbackMidi (const AudioCallbackMidi&) = delete;
    AudioCallbackMidi& operator= (const AudioCallbackMidi&) = delete;
};

} // namespace kobu
