#pragma once

#include "networks/hosts/VoiceEventStack.h"

#include <juce_core/juce_core.h>

namespace brel::Types
{

/** The events that reached a host while a network change held its network, kept until the
    audio thread next reaches the network.

    The audio thread never waits for a change, so an event that meets one cannot be handed to
    the network at once. What it carried is kept here and forwarded, in the order it came, by
    the next call that holds the network, before anything else reaches it.

    A host that drives voices (keep(), forward()) keeps:

    - a voice's end (a NoteOff of a voice of the stack or of a kept start, an all-notes-off):
      a voice whose network never hears its end never ends (the host keeps its tail, the
      generator the voice);
    - a controller, pitch bend or aftertouch: the network would otherwise keep the value from
      before (a sustain pedal released during the change stays down). Of the values of one
      channel and controller number (pitch bend: of one channel) only the latest is kept, as
      long as no other event came after the older one: the voices that a later end or start
      concerns hear the value they would have heard;
    - a voice's start (keepStart()), for a host whose voices the network hears of only when
      they start: the voice enters the stack when the start is forwarded;
    - every other event but a NoteOn (a program change, a fade, a timer event), which reaches
      the voices it would have reached.

    A NoteOff that concerns no voice of the stack and no kept start is not kept (it reaches
    nobody), nor an all-notes-off without voices; a kept all-notes-off stands for every NoteOff
    before it.

    A host without voices (keepForNetwork(), forwardToNetwork()) keeps every event, NoteOns
    included, and hands each to the network as it is; controller values are kept as above.

    The table is fixed: it holds a value of every controller, aftertouch and pitch bend of the
    16 MIDI channels beside maxNumRepeats older values that a later event keeps apart from the
    latest, a start per voice, an end per stored or kept voice and maxNumOtherEvents other
    events (for a host without voices, notes and ends included). A further older value then
    replaces the latest one of its controller; only an event beyond the other events' room, or
    a controller outside the MIDI channels once those are taken, is not kept.

    Threads: the audio thread only, like the stack.

    @code
    if (! lock.isLocked())  deferred.keep (stack, e);                 // the change holds the network
    else                    deferred.forward (stack, node, handler);  // before anything else reaches it
    @endcode
*/
class DeferredVoiceEvents
{
public:
    /** The controllers whose latest values are always kept: 128 controller numbers and 128
        aftertouch numbers per MIDI channel, and a pitch bend per channel.
    */
    static constexpr int numControllerKinds = 16 * (128 + 128 + 1);

    /** The most values kept beside the latest value of each controller. */
    static constexpr int maxNumRepeats = 512;

    /** The most events kept that are neither a voice's start or end nor a controller value. */
    static constexpr int maxNumOtherEvents = 512;

    DeferredVoiceEvents() = default;

    /** Keeps an event for the voices of a host (see the class; a NoteOn is never kept here);
        returns whether it is (now or already) kept.
    */
    bool keep (const VoiceEventStack& stack, const kobu::KobuEvent& e) noexcept;

    /** Keeps an event for a network without voices; returns whether it is kept. */
    bool keepForNetwork (const kobu::KobuEvent& e) noexcept;

    /** Keeps the start of a voice; an earlier kept start of the same voice is dropped. */
    void keepStart (int voiceIndex, const kobu::KobuEvent& noteOn) noexcept;

    /** Drops the kept start of a voice (the host reset the voice before the network heard of
        it).
    */
    void forgetStart (int voiceIndex) noexcept;

    /** Hands every kept event to the network, oldest first (a start enters the stack), and
        forgets them.
    */
    void forward (VoiceEventStack& stack, vantra::OpaqueNode& node, PolyHandler& handler) noexcept;

    /** Hands every kept event to a network without voices, oldest first, and forgets them. */
    void forwardToNetwork (vantra::OpaqueNode& node) noexcept;

    /** Forgets everything kept. */
    void clear() noexcept;

    bool isEmpty() const noexcept                       { return numKept == 0; }
    bool hasStarts() const noexcept                     { return numStarts > 0; }

    /** True when the start of the voice is kept. */
    bool hasStart (int voiceIndex) const noexcept;

private:
    /** A kept event; voiceIndex is the voice of a start, -1 for every other event. */
    struct Kept
    {
        kobu::KobuEvent event;
        int voiceIndex = -1;
    };

    static bool isControllerValue (const kobu::KobuEvent& e) noexcept;

    /** The controller's place among the numControllerKinds, or -1 for one outside the MIDI
        channels.
    */
    static int getKindIndex (const kobu::KobuEvent& e) noexcept;

    bool hasValueOfKind (int kindIndex) const noexcept
    {
        return (keptKinds[kindIndex >> 5] & (1u << (kindIndex & 31))) != 0;
    }

    static bool isEnd (const kobu::KobuEvent& e) noexcept      { return e.isNoteOff() || e.isAllNotesOff(); }
    static bool isSameController (const kobu::KobuEvent& a, const kobu::KobuEvent& b) noexcept;

    bool concernsAVoice (const VoiceEventStack& stack, int eventId) const noexcept;
    void append (const Kept& k) noexcept;
    void removeAt (int index) noexcept;

    bool keepEnd (const VoiceEventStack& stack, const kobu::KobuEvent& e) noexcept;
    bool keepControllerValue (const kobu::KobuEvent& e) noexcept;
    bool keepOtherEvent (const kobu::KobuEvent& e, int numInItsRoom) noexcept;

    static constexpr int capacity = numControllerKinds + maxNumRepeats + 3 * VoiceEventStack::numEntries + maxNumOtherEvents;

    // numControllers counts the kept values, numKinds the controllers they belong to. Only
    // the first numKept entries are ever read, each written before: the 118 KB are taken
    // without being cleared, so that a host costs nothing for them until it keeps events.
    juce::HeapBlock<Kept> kept { (size_t) capacity };
    int numKept = 0, numStarts = 0, numControllers = 0, numKinds = 0, numOthers = 0;

    // A bit per controller with a kept value: the value of a controller without one is kept
    // without a look through the table, so that a flood of different controllers costs a step
    // each, not a walk through everything kept before it. A kept value only ever leaves for a
    // newer one of its controller, or with everything.
    juce::uint32 keptKinds[(numControllerKinds + 31) / 32] = {};

    // The next entry that forward() hands on, -1 when it does not run.
    int forwardPosition = -1;

    JUCE_DECLARE_NON_COPYABLE (DeferredVoiceEvents)
};

} // namespace brel::Types
