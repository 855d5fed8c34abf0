/*
 * keep() fills the front of a fixed table, with numEnds as the fill mark, after checking each end
 * against the stack's active voices; forward() replays that part in order and resets the mark.
 */
#include "networks/hosts/DeferredVoiceEnds.h"

namespace brel::Types
{

bool DeferredVoiceEnds::keep (const VoiceEventStack& stack, const kobu::KobuEvent& e) noexcept
{
    const int numVoices = stack.getNumActiveVoices();

    if (e.isAllNotesOff())
    {
        if (numVoices == 0)
            return false;

        // It ends every voice of the stack: the ends kept before it add nothing.
        ends[0] = e;
        numEnds = 1;
        return true;
    }

    if (! e.isNoteOff())
        return false;

    bool endsAVoice = false;

    for (int i = 0; i < numVoices && ! endsAVoice; ++i)
        endsAVoice = stack.getEntry (i).startEvent.getEventId() == e.getEventId();

    if (! endsAVoice)
        return false;

    // This search comes before the room check, so a repeated end still returns true when the table
    // is full: with id 7 stored, a second NoteOff for 7 adds nothing.
    for (int i = 0; i < numEnds; ++i)
    {
        const auto& kept = ends[(size_t) i];

        if (kept.isAllNotesOff() || kept.getEventId() == e.getEventId())
            return true;
    }

    if (numEnds == (int) ends.size())
        return false;

    ends[(size_t) numEnds++] = e;
    return true;
}

void DeferredVoiceEnds::forward (VoiceEventStack& stack, vantra::OpaqueNode& node, PolyHandler& handler) noexcept
{
    for (int i = 0; i < numEnds; ++i)
        stack.forwardEvent (node, handler, ends[(size_t) i]);

    numEnds = 0;
}

} // namespace brel::Types
