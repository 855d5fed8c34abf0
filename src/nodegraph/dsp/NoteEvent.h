#pragma once

namespace kobu
{
class KobuEvent;
}

namespace vantra
{

/** What nodes read of the events they are given.

    The event class sits in a folder that includes the node graph, so node code cannot include
    it; these functions are defined beside the event class (core/events/NoteEvent.cpp).
*/
struct NoteEvent
{
    /** The kinds of event that nodes tell apart, with the values of the event's type. */
    enum class Kind : int
    {
        Other = 0,
        NoteOn = 1,
        NoteOff = 2,
        Controller = 3,
        PitchBend = 4,
        Aftertouch = 5
    };

    static bool isNoteOn (const kobu::KobuEvent& e) noexcept;
    static bool isNoteOff (const kobu::KobuEvent& e) noexcept;
    static bool isController (const kobu::KobuEvent& e) noexcept;
    static bool isAllNotesOff (const kobu::KobuEvent& e) noexcept;

    /** The note number plus the transpose amount: the note an event plays. */
    static int getTransposedNoteNumber (const kobu::KobuEvent& e) noexcept;
    static int getVelocity (const kobu::KobuEvent& e) noexcept;
    static int getControllerNumber (const kobu::KobuEvent& e) noexcept;
    static int getControllerValue (const kobu::KobuEvent& e) noexcept;

    /** True when every field of the two events is equal. */
    static bool equals (const kobu::KobuEvent& a, const kobu::KobuEvent& b) noexcept;

    /** The kind of the event (Other for every type not listed). */
    static Kind getKind (const kobu::KobuEvent& e) noexcept;

    /** The raw number field: the note, controller number, the low 7 bits of a pitch bend or
        the pressure of aftertouch.
    */
    static int getNumber (const kobu::KobuEvent& e) noexcept;

    /** The raw value field: the velocity, controller value or the high 7 bits of a pitch bend. */
    static int getValue (const kobu::KobuEvent& e) noexcept;

    /** The event's type as its number (1 "NoteOn" to 13 "ProgramChange", 0 for an empty
        event) and the name of such a number ("Undefined" above 13).
    */
    static int getTypeValue (const kobu::KobuEvent& e) noexcept;
    static const char* getTypeName (int typeValue) noexcept;

    /** The MIDI channel field (1 ... 16 for events that came in as MIDI). */
    static int getChannel (const kobu::KobuEvent& e) noexcept;

    /** The id the engine gave the note (0 for events without one). */
    static unsigned short getEventId (const kobu::KobuEvent& e) noexcept;

    /** The frequency of a note-on: 440 × 2^((note + transpose − 69) / 12), times
        2^((coarse + fine / 100) / 12) when the event is detuned.
    */
    static double getNoteOnFrequency (const kobu::KobuEvent& e) noexcept;

    //==============================================================================
    /** The sample position of the event within its block. */
    static int getTimestamp (const kobu::KobuEvent& e) noexcept;

    /** Moves the sample position by delta samples (the flags are kept). */
    static void addToTimestamp (kobu::KobuEvent& e, int delta) noexcept;

    /** True for an event that stays in its buffer but is to be passed over. */
    static bool isIgnored (const kobu::KobuEvent& e) noexcept;

    /** The event at an index of an event list (node code cannot do the pointer arithmetic on
        the incomplete type).
    */
    static kobu::KobuEvent* at (kobu::KobuEvent* events, int index) noexcept;

    /** Room for one copy of an event (the record is 128 bits of plain data). */
    struct Storage
    {
        alignas (16) unsigned char bytes[16];
    };

    /** Copies the event into the storage and gives the copy. */
    static kobu::KobuEvent& copyInto (const kobu::KobuEvent& e, Storage& storage) noexcept;

    /** Puts an empty (default) event into the storage. */
    static void clear (Storage& storage) noexcept;

    /** The event that copyInto() or clear() put into the storage. */
    static const kobu::KobuEvent& get (const Storage& storage) noexcept;
};

} // namespace vantra
