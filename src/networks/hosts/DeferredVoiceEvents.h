#pragma once

#include "networks/hosts/VoiceEventStack.h"

#include <array>

namespace brel::Types
{

/** The events that reached a host while a network change held its network, kept until the
    audio thread next reaches the network.

    The audio thread never waits for a change, so an event that meets one cannot be handed to
    the network at once. What it carried is kept here and forwarded, in the order it came, by
    the next call that holds the network, before anything else reaches it:

    - a voice's end (a NoteOff of a voice of the stack or of a kept start, an all-notes-off):
      a voice whose network never hears its end never ends (the host keeps its tail, the
      generator the voice);
    - a controller, pitch bend or aftertouch: the network would otherwise keep the value from
      before (a sustain pedal released during the change stays down). Of the values of one
      channel and controller number (pitch bend: of one channel) only the latest is kept, as
      long as no voice end or start came after the older one: the voices that a later end or
      start concerns hear the value they would have heard;
    - a voice's start (keepStart()), for a host whose voices the network hears of only when
      they start: the voice enters the stack when the start is forwarded.

    A NoteOff that concerns no voice of the stack and no kept start is not kept (it reaches
    nobody), nor an all-notes-off without voices; a kept all-notes-off stands for every NoteOff
    before it. The table is fixed: it holds a start per voice and an end per stored or kept
    voice beside maxNumControllers controller values; a further value of a controller that is
    kept already then replaces the latest one, and only a new controller beyond them is not
    kept.

    Threads: the audio thread only, like the stack.

    @code
    if (! lock.isLocked())  deferred.keep (stack, e);                 // the change holds the network
    else                    deferred.forward (stack, node, handler);  // before anything else reaches it
    @endcode
*/
class DeferredVoiceEvents
{
public:
    /** The most controller, pitch-bend and aftertouch values kept at once. */
    static constexpr int maxNumControllers = 512;

    DeferredVoiceEvents() = default;

    /** Keeps a voice's end or a controller value (see the class); returns whether it is (now
        or already) kept.
    */
    bool keep (const VoiceEventStack& stack, const kobu::KobuEvent& e) noexcept;

    /** Keeps the start of a voice; an earlier kept start of the same voice is dropped. */
    void keepStart (int voiceIndex, const kobu::KobuEvent& noteOn) noexcept;

    /** Drops the kept start of a voice (the host reset the voice before the network heard of
        it).
    */
    void forgetStart (int voiceIndex) noexcept;

    /** Drops the kept starts that an end concerns (a NoteOff's event id, or all of them for an
        all-notes-off), for an end that no network hears.
    */
    void forgetStartsEndedBy (const kobu::KobuEvent& e) noexcept;

    /** Hands every kept event to the network, oldest first (a start enters the stack), and
        forgets them.
    */
    void forward (VoiceEventStack& stack, vantra::OpaqueNode& node, PolyHandler& handler) noexcept;

    bool isEmpty() const noexcept                       { return numKept == 0; }
    bool hasStarts() const noexcept                     { return numStarts > 0; }

private:
    /** A kept event; voiceIndex is the voice of a start, -1 for every other event. */
    struct Kept
    {
        kobu::KobuEvent event;
        int voiceIndex = -1;
    };

    static bool isControllerValue (const kobu::KobuEvent& e) noexcept;
    static bool isSameController (const kobu::KobuEvent& a, const kobu::KobuEvent& b) noexcept;

    bool concernsAVoice (const VoiceEventStack& stack, int eventId) const noexcept;
    void append (const Kept& k) noexcept;
    void removeAt (int index) noexcept;

    bool keepEnd (const VoiceEventStack& stack, const kobu::KobuEvent& e) noexcept;
    bool keepControllerValue (const kobu::KobuEvent& e) noexcept;

    static constexpr int capacity = maxNumControllers + 3 * VoiceEventStack::numEntries;

    std::array<Kept, capacity> kept {};
    int numKept = 0, numStarts = 0, numControllers = 0;

    JUCE_DECLARE_NON_COPYABLE (DeferredVoiceEvents)
};

} // namespace brel::Types
