#pragma once

#include "networks/hosts/VoiceEventStack.h"

#include <array>

namespace brel::Types
{

/** The voice ends (NoteOffs and all-notes-offs) that reached a host while a network change
    held its network, kept until the audio thread next reaches the network.

    The audio thread never waits for a change, so an event that meets one cannot be handed to
    the network at once. Most events may go (a later one of their kind follows), but a voice
    whose network never hears its end never ends: the host keeps its tail, and the generator
    keeps the voice. Its end is therefore kept here and forwarded, in the order it came, by the
    next call that holds the network.

    An end is kept only when it concerns a voice of the stack; at most one per event id, and a
    kept all-notes-off stands for every end before it. So the store, a fixed table, never
    overflows the stack's voices.

    Threads: the audio thread only, like the stack.

    @code
    if (! lock.isLocked())  ends.keep (stack, e);                 // the change holds the network
    else                    ends.forward (stack, node, handler);  // before anything else reaches it
    @endcode
*/
class DeferredVoiceEnds
{
public:
    DeferredVoiceEnds() = default;

    /** Keeps the event when it ends a voice of the stack; returns whether it is (now or
        already) kept.
    */
    bool keep (const VoiceEventStack& stack, const kobu::KobuEvent& e) noexcept;

    /** Hands every kept end to the stack's voices, oldest first, and forgets them. */
    void forward (VoiceEventStack& stack, vantra::OpaqueNode& node, PolyHandler& handler) noexcept;

    /** Forgets the kept ends (their voices left with the network). */
    void clear() noexcept                               { numEnds = 0; }

    bool isEmpty() const noexcept                       { return numEnds == 0; }

private:
    std::array<kobu::KobuEvent, VoiceEventStack::numEntries> ends {};
    int numEnds = 0;

    JUCE_DECLARE_NON_COPYABLE (DeferredVoiceEnds)
};

} // namespace brel::Types
