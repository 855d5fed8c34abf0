/*
 * Keeps the started voices as pairs of voice index and start event, in an array whose first count
 * places are in use. startVoice() adds a pair, then resets the node and gives it the start event
 * for that voice; forwardEvent() picks the voices that a later event concerns and hands each its
 * own copy. forwardEvent() removes no entry itself: entries leave through removeVoice(),
 * removeVoicesEndedBy() and clear(), the first of which may run while the node is handling an
 * event.
 */
#include "networks/hosts/VoiceEventStack.h"

namespace brel::Types
{

bool VoiceEventStack::startVoice (vantra::OpaqueNode& node, PolyHandler& handler, int voiceIndex,
                                  const kobu::KobuEvent& startEvent) noexcept
{
    const int n = count.load (std::memory_order_relaxed);

    // A refused start reaches neither the reset nor the node's event handling; it is only counted,
    // for takeRefusalReport().
    if (n >= maxNumVoices)
    {
        numRefusedStarts.fetch_add (1, std::memory_order_relaxed);
        return false;
    }

    // The entry is listed before the node runs, so that removeVoice() finds it if the network ends
    // the voice while handling its start event.
    entries[(size_t) n] = { voiceIndex, startEvent };
    count.store (n + 1, std::memory_order_relaxed);

    // In scope until the return, so the reset and the start event both run for this voice.
    const PolyHandler::ScopedVoiceSetter voice (handler, voiceIndex);

    // A reset message that the network sends for this voice while it is reset for the new
    // note does not end the voice.
    auto* resetter = handler.getVoiceResetter();
    const int previousVoice = resetter != nullptr ? resetter->currentVoiceIndex : -1;

    if (resetter != nullptr)
        resetter->currentVoiceIndex = voiceIndex;

    node.reset();

    // The earlier index is put back rather than -1, which keeps the mark of an outer reset if
    // starts are nested.
    if (resetter != nullptr)
        resetter->currentVoiceIndex = previousVoice;

    auto e = startEvent;
    node.handleKobuEvent (e);
    return true;
}

// The index comes by value and the event is copied, so a removal during the call, or a change the
// node makes to the event, does not disturb the caller's loop.
void VoiceEventStack::deliver (vantra::OpaqueNode& node, PolyHandler& handler, int voiceIndex, const kobu::KobuEvent& e) noexcept
{
    const PolyHandler::ScopedVoiceSetter voice (handler, voiceIndex);
    auto copy = e;
    node.handleKobuEvent (copy);
}

void VoiceEventStack::forwardEvent (vantra::OpaqueNode& node, PolyHandler& handler, const kobu::KobuEvent& e) noexcept
{
    using Type = kobu::KobuEvent::Type;

    // The network may end voices while it handles an event: the entries are walked from the
    // end, so that a removal (which moves the last entry into the gap) skips none.
    switch (e.getType())
    {
        // startVoice() has given the note-on to its own voice already; forwarding it would hand it
        // out again.
        case Type::NoteOn:
            return;

        case Type::NoteOff:
            // The index is tested against the count again because one delivery may remove several
            // entries: if the count falls from 4 to 2 at index 3, index 2 is skipped and the walk
            // goes on at 1.
            for (int i = count.load (std::memory_order_relaxed); --i >= 0;)
                if (i < count.load (std::memory_order_relaxed) && entries[(size_t) i].startEvent.getEventId() == e.getEventId())
                    deliver (node, handler, entries[(size_t) i].voiceIndex, e);
            return;

        case Type::Controller:
        case Type::PitchBend:
        case Type::Aftertouch:
        {
            // With no voice listed, the event still reaches the node once, with no voice selected
            // here, so the network can follow controllers between notes.
            if (count.load (std::memory_order_relaxed) == 0)
            {
                auto copy = e;
                node.handleKobuEvent (copy);
                return;
            }

            for (int i = count.load (std::memory_order_relaxed); --i >= 0;)
                if (i < count.load (std::memory_order_relaxed) && entries[(size_t) i].startEvent.getChannel() == e.getChannel())
                    deliver (node, handler, entries[(size_t) i].voiceIndex, e);
            return;
        }

        case Type::AllNotesOff:
            for (int i = count.load (std::memory_order_relaxed); --i >= 0;)
            {
                if (i >= count.load (std::memory_order_relaxed))
                    continue;

                // Each voice gets a note-off made from its own start event, so it carries that
                // note's event id and channel: a voice started with id 7 is released with id 7.
                auto noteOff = entries[(size_t) i].startEvent;
                noteOff.setType (Type::NoteOff);
                noteOff.setVelocity (0);
                deliver (node, handler, entries[(size_t) i].voiceIndex, noteOff);
            }
            return;

        default:
            // Other events go to each listed voice whatever its channel, and to nobody when the
            // list is empty.
            for (int i = count.load (std::memory_order_relaxed); --i >= 0;)
                if (i < count.load (std::memory_order_relaxed))
                    deliver (node, handler, entries[(size_t) i].voiceIndex, e);
            return;
    }
}

void VoiceEventStack::removeVoice (int voiceIndex) noexcept
{
    const int n = count.load (std::memory_order_relaxed);

    for (int i = 0; i < n; ++i)
    {
        if (entries[(size_t) i].voiceIndex != voiceIndex)
            continue;

        // The last entry fills the gap, so the order is not kept: removing voice 5 from 5, 2, 9
        // leaves 9, 2. If the entry is itself the last one, it is simply cleared.
        entries[(size_t) i] = entries[(size_t) (n - 1)];
        entries[(size_t) (n - 1)] = {};
        count.store (n - 1, std::memory_order_relaxed);
        return;
    }
}

// Updates the list alone and calls no node, for a note-off by event id and for all notes off by
// emptying it.
void VoiceEventStack::removeVoicesEndedBy (const kobu::KobuEvent& e) noexcept
{
    if (e.isAllNotesOff())
    {
        clear();
        return;
    }

    if (! e.isNoteOff())
        return;

    // Walking from the end, the entry that removeVoice() moves into the gap has been checked
    // already.
    for (int i = count.load (std::memory_order_relaxed); --i >= 0;)
        if (entries[(size_t) i].startEvent.getEventId() == e.getEventId())
            removeVoice (entries[(size_t) i].voiceIndex);
}

bool VoiceEventStack::containsVoice (int voiceIndex) const noexcept
{
    const int n = count.load (std::memory_order_relaxed);

    for (int i = 0; i < n; ++i)
        if (entries[(size_t) i].voiceIndex == voiceIndex)
            return true;

    return false;
}

void VoiceEventStack::clear() noexcept
{
    const int n = count.load (std::memory_order_relaxed);

    for (int i = 0; i < n; ++i)
        entries[(size_t) i] = {};

    count.store (0, std::memory_order_relaxed);
}

int VoiceEventStack::takeRefusalReport() noexcept
{
    const int n = numRefusedStarts.load (std::memory_order_relaxed);

    // The count is tested first, so a call without refusals does not use up the flag. After three
    // refusals the call that raises the flag answers 3, and later calls answer 0 while it stays
    // raised.
    if (n == 0 || refusalReported.exchange (true))
        return 0;

    return n;
}

} // namespace brel::Types
