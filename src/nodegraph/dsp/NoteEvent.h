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
    static bool isNoteOn (const kobu::KobuEvent& e) noexcept;

    /** The frequency of a note-on: 440 × 2^((note + transpose − 69) / 12), times
        2^((coarse + fine / 100) / 12) when the event is detuned.
    */
    static double getNoteOnFrequency (const kobu::KobuEvent& e) noexcept;
};

} // namespace vantra
