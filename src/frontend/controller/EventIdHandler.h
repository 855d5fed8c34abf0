#pragma once

#include "update/events/KobuEventBuffer.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace kobu
{

/** Gives the events of a block their ids before any module sees them.

    Every note-on gets the next value of a 16-bit counter. The handler remembers the sounding
    note-on of each key (channel and note number); a note-off takes the id and the transpose
    amount of the note-on it ends, so that modules can match the two. Note-ons of a key that
    already sounds wait in an overlap list (at most 255), from which their note-offs take them
    in turn. A note-off that matches no note-on gets a fresh id and is marked ignored: modules
    skip it and it never reaches the MIDI output. An "AllNotesOff" moves every sounding note-on
    into the overlap list, so that the note-offs that follow it still find their ids.

    It also keeps the note-ons that scripts make (artificial note-ons, see
    registerArtificialNoteOn()): a table of artificialTableSize records indexed by event id
    modulo artificialTableSize, and the id of the last artificial note-on of each key. A
    script's note-off by id takes its note-on out of the table, so that every id is ended once.
    Artificial ids come from the same counter as the ids of incoming notes, so the two never
    meet while they sound.

    handleEventIds() runs on the audio thread; the artificial table is used by script code on
    the thread of its callback. The counter and the last ids of the keys are atomic; the table
    of note-ons is a plain fixed array (two threads only meet in one of its records when both
    use the same id), made once with the handler, and nothing here allocates afterwards.
*/
class EventIdHandler
{
public:
    static constexpr int numChannels = 16;
    static constexpr int numNotes = 128;
    static constexpr int overlapCapacity = 255;
    static constexpr int artificialTableSize = 16384;

    //==============================================================================
    /** A module that silences its notes when another module of its choke group lets a note-on
        through (the choke group processors). Group 0 is no group.
    */
    class ChokeListener
    {
    public:
        virtual ~ChokeListener()                                { masterReference.clear(); }

        /** Another listener of the same group let a note-on through (audio thread). */
        virtual void chokeMessageSent() noexcept = 0;

        int getChokeGroup() const noexcept                      { return chokeGroup.load (std::memory_order_relaxed); }
        void setChokeGroup (int newGroup) noexcept              { chokeGroup.store (newGroup, std::memory_order_relaxed); }

    private:
        std::atomic<int> chokeGroup { 0 };

        JUCE_DECLARE_WEAK_REFERENCEABLE (ChokeListener)
    };

    /** The listeners the registry holds without allocating. */
    static constexpr int chokeListenerCapacity = 256;

    EventIdHandler();

    /** Gives every event of the buffer its id, in order. */
    void handleEventIds (KobuEventBuffer& events) noexcept;

    /** The id the next note-on will get. */
    uint16_t getNextId() const noexcept             { return nextId.load (std::memory_order_relaxed); }

    /** Forgets every sounding note (the counter keeps running). */
    void reset() noexcept;

    int getNumOverlappingNotes() const noexcept     { return numOverlapping; }

    //==============================================================================
    /** Adds a choke listener once (nothing when the registry is full). The audio thread walks
        the registry: call it under the main controller's audio lock.
    */
    void addChokeListener (ChokeListener* l);

    /** Removes every entry of the listener (and entries whose listener is gone); under the
        audio lock, as addChokeListener().
    */
    void removeChokeListener (ChokeListener* l);

    int getNumChokeListeners() const noexcept       { return chokeListeners.size(); }

    /** Tells every other living listener of the source's group, in registry order (audio
        thread). Nothing for group 0.
    */
    void sendChokeMessage (const ChokeListener* source) noexcept;

    //==============================================================================
    /** Gives an artificial note-on the next id and stores it under that id; the id becomes the
        last artificial id of its key (channel modulo 16 and note number; a number above 127
        belongs to no key). Returns the id.
    */
    uint16_t registerArtificialNoteOn (KobuEvent& noteOn) noexcept;

    /** Takes the artificial note-on of the id out of the table (an Empty event when none of
        that id is stored), so that its id cannot be ended twice.
    */
    KobuEvent takeArtificialNoteOn (uint16_t eventId) noexcept;

    /** Puts a note-on that takeArtificialNoteOn() gave back into the table, as the last
        artificial note-on of its key.
    */
    void restoreArtificialNoteOn (const KobuEvent& noteOn) noexcept;

    /** True while an artificial note-on is stored under the id. */
    bool isArtificialNoteOnActive (uint16_t eventId) const noexcept;

    /** The id of the last artificial note-on of a key (0 for none, and for numbers above 127). */
    uint16_t getLastArtificialNoteOnId (int channel, int noteNumber) const noexcept;

private:
    static int getRow (int channel) noexcept;
    static int getArtificialSlot (uint16_t eventId) noexcept  { return (int) eventId % artificialTableSize; }

    /** The next value of the counter, never 0. */
    uint16_t takeNextId() noexcept;

    void handleNoteOn (KobuEvent& e) noexcept;
    void handleNoteOff (KobuEvent& e) noexcept;
    void handleAllNotesOff() noexcept;
    bool addOverlapping (const KobuEvent& e) noexcept;

    KobuEvent sounding[numChannels][numNotes];
    KobuEvent overlapping[overlapCapacity];
    int numOverlapping = 0;
    std::atomic<uint16_t> nextId { 1 };

    std::unique_ptr<KobuEvent[]> artificialNoteOns;
    std::atomic<uint16_t> lastArtificialIds[numChannels][numNotes] {};

    juce::Array<juce::WeakReference<ChokeListener>> chokeListeners;
};

} // namespace kobu
