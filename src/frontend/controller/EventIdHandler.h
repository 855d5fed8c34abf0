#pragma once

#include "core/events/KobuEventBuffer.h"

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

    It also keeps the note-ons that the system makes (artificial note-ons, see
    registerArtificialNoteOn()) in a table of artificialTableSize records indexed by event id
    modulo artificialTableSize. Their ids come from the same counter as the ids of incoming
    notes.

    Audio thread only; everything is a fixed array, made once with the handler.
*/
class EventIdHandler
{
public:
    static constexpr int numChannels = 16;
    static constexpr int numNotes = 128;
    static constexpr int overlapCapacity = 255;
    static constexpr int artificialTableSize = 16384;

    EventIdHandler();

    /** Gives every event of the buffer its id, in order. */
    void handleEventIds (KobuEventBuffer& events) noexcept;

    /** The id the next note-on will get. */
    uint16_t getNextId() const noexcept             { return nextId; }

    /** Forgets every sounding note (the counter keeps running). */
    void reset() noexcept;

    int getNumOverlappingNotes() const noexcept     { return numOverlapping; }

    //==============================================================================
    /** Gives an artificial note-on the next id and stores it under that id. Returns the id. */
    uint16_t registerArtificialNoteOn (KobuEvent& noteOn) noexcept;

private:
    static int getRow (int channel) noexcept;

    void handleNoteOn (KobuEvent& e) noexcept;
    void handleNoteOff (KobuEvent& e) noexcept;
    void handleAllNotesOff() noexcept;
    bool addOverlapping (const KobuEvent& e) noexcept;

    KobuEvent sounding[numChannels][numNotes];
    KobuEvent overlapping[overlapCapacity];
    int numOverlapping = 0;
    uint16_t nextId = 1;

    std::unique_ptr<KobuEvent[]> artificialNoteOns;
};

} // namespace kobu
