/*
 * Gives each note-on an id and finds that id again for its note-off. Notes from the event buffer
 * are held in a table by channel and key; a note-on for an occupied key goes to an overlap list,
 * which note-offs search after the table. Artificial notes draw from the same id counter but are
 * kept in a table of their own, found by id. Choke messages are independent of all this and pass
 * between the registered listeners.
 */
#include "frontend/controller/EventIdHandler.h"

namespace kobu
{

EventIdHandler::EventIdHandler()
    : artificialNoteOns (std::make_unique<KobuEvent[]> ((size_t) artificialTableSize))
{
    chokeListeners.ensureStorageAllocated (chokeListenerCapacity);
    reset();
}

//==============================================================================
void EventIdHandler::addChokeListener (ChokeListener* l)
{
    // Staying within the storage reserved by the constructor keeps the array from reallocating.
    // Entries whose listener is gone still count until removeChokeListener() sweeps them out.
    if (l == nullptr || chokeListeners.size() >= chokeListenerCapacity)
        return;

    for (auto& existing : chokeListeners)
        if (existing.get() == l)
            return;

    chokeListeners.add (l);
}

void EventIdHandler::removeChokeListener (ChokeListener* l)
{
    // Runs backwards because a removal shifts the entries after it.
    for (int i = chokeListeners.size(); --i >= 0;)
    {
        auto* existing = chokeListeners.getReference (i).get();

        if (existing == nullptr || existing == l)
            chokeListeners.remove (i);
    }
}

void EventIdHandler::sendChokeMessage (const ChokeListener* source) noexcept
{
    if (source == nullptr)
        return;

    const auto group = source->getChokeGroup();

    if (group == 0)
        return;

    // A listener must not remove entries from within its callback, since this loop is walking the
    // array.
    for (auto& entry : chokeListeners)
        if (auto* l = entry.get(); l != nullptr && l != source && l->getChokeGroup() == group)
            l->chokeMessageSent();
}

// Forgets the notes of the event buffer only: the id counter runs on and the artificial notes
// stay.
void EventIdHandler::reset() noexcept
{
    for (auto& row : sounding)
        for (auto& e : row)
            e = KobuEvent();

    numOverlapping = 0;
}

int EventIdHandler::getRow (int channel) noexcept
{
    // Channel 0 (system events) shares the first row; channels above 16 the last.
    return juce::jlimit (1, numChannels, channel) - 1;
}

void EventIdHandler::handleEventIds (KobuEventBuffer& events) noexcept
{
    for (auto& e : events)
    {
        switch (e.getType())
        {
            case KobuEvent::Type::NoteOn:       handleNoteOn (e); break;
            case KobuEvent::Type::NoteOff:      handleNoteOff (e); break;
            case KobuEvent::Type::AllNotesOff:  handleAllNotesOff(); break;
            default: break;
        }
    }
}

bool EventIdHandler::addOverlapping (const KobuEvent& e) noexcept
{
    if (numOverlapping >= overlapCapacity)
        return false;

    overlapping[numOverlapping++] = e;
    return true;
}

uint16_t EventIdHandler::takeNextId() noexcept
{
    auto id = nextId.fetch_add (1, std::memory_order_relaxed);

    // Id 0 means "no event" to the tables that refer to notes by id.
    if (id == 0)
        id = nextId.fetch_add (1, std::memory_order_relaxed);

    return id;
}

void EventIdHandler::handleNoteOn (KobuEvent& e) noexcept
{
    e.setEventId (takeNextId());

    auto& slot = sounding[getRow (e.getChannel())][e.getNoteNumber() & 0x7F];

    // The first note keeps the slot. With ids 5 and 6 on one key, the first note-off takes 5 from
    // the slot and the second takes 6 from the list.
    if (slot.isEmpty())
        slot = e;
    else
        addOverlapping (e);
}

void EventIdHandler::handleNoteOff (KobuEvent& e) noexcept
{
    auto& slot = sounding[getRow (e.getChannel())][e.getNoteNumber() & 0x7F];

    if (slot.isNoteOn())
    {
        e.setEventId (slot.getEventId());
        // The note-off takes over the note-on's transposition too, so that both refer to the same
        // pitch.
        e.setTransposeAmount (slot.getTransposeAmount());
        slot = KobuEvent();
        return;
    }

    for (int i = 0; i < numOverlapping; ++i)
    {
        const auto& candidate = overlapping[i];

        if (candidate.getChannel() == e.getChannel() && candidate.getNoteNumber() == e.getNoteNumber())
        {
            e.setEventId (candidate.getEventId());
            e.setTransposeAmount (candidate.getTransposeAmount());
            // The last entry fills the gap, which avoids shifting but changes the order: taking 6
            // from 6, 7, 8 leaves 8, 7.
            overlapping[i] = overlapping[--numOverlapping];
            return;
        }
    }

    // Without a partner, the note-off gets a fresh id, so it can't be taken for the end of another
    // note, and is marked as ignored.
    e.setEventId (takeNextId());
    e.ignoreEvent (true);
}

// Moves the sounding notes to the overlap list instead of forgetting them: their slots are free
// for new notes, and note-offs that arrive later still find their ids.
void EventIdHandler::handleAllNotesOff() noexcept
{
    for (auto& row : sounding)
    {
        for (auto& slot : row)
        {
            if (! slot.isNoteOn())
                continue;

            bool present = false;

            for (int i = 0; i < numOverlapping && ! present; ++i)
                present = overlapping[i] == slot;

            if (! present)
                addOverlapping (slot);

            slot = KobuEvent();
        }
    }
}

//==============================================================================
uint16_t EventIdHandler::registerArtificialNoteOn (KobuEvent& noteOn) noexcept
{
    const auto id = takeNextId();
    noteOn.setEventId (id);
    // Replaces whatever note was left in this slot, so an old note that was never taken gives way
    // to the new one.
    artificialNoteOns[(size_t) getArtificialSlot (id)] = noteOn;

    // The row is the channel's remainder, not getRow(); getLastArtificialNoteOnId() has to use the
    // same mapping to find the entry.
    if (noteOn.getNoteNumber() < numNotes)
        lastArtificialIds[noteOn.getChannel() % numChannels][noteOn.getNoteNumber()].store (id, std::memory_order_relaxed);

    return id;
}

KobuEvent EventIdHandler::takeArtificialNoteOn (uint16_t eventId) noexcept
{
    auto& slot = artificialNoteOns[(size_t) getArtificialSlot (eventId)];

    // Ids that share a slot are 16384 apart: the slot's note belongs to another id.
    if (slot.isEmpty() || slot.getEventId() != eventId)
        return {};

    const auto stored = slot;
    // Emptying the slot means a second take of the same id returns an empty event. The last id of
    // the key is not cleared, so it may name a note that is no longer active.
    slot = KobuEvent();
    return stored;
}

void EventIdHandler::restoreArtificialNoteOn (const KobuEvent& noteOn) noexcept
{
    // Keeps the id the note already has, and makes it the last one of its key again.
    const auto id = noteOn.getEventId();
    artificialNoteOns[(size_t) getArtificialSlot (id)] = noteOn;

    if (noteOn.getNoteNumber() < numNotes)
        lastArtificialIds[noteOn.getChannel() % numChannels][noteOn.getNoteNumber()].store (id, std::memory_order_relaxed);
}

bool EventIdHandler::isArtificialNoteOnActive (uint16_t eventId) const noexcept
{
    const auto& slot = artificialNoteOns[(size_t) getArtificialSlot (eventId)];
    return ! slot.isEmpty() && slot.getEventId() == eventId;
}

uint16_t EventIdHandler::getLastArtificialNoteOnId (int channel, int noteNumber) const noexcept
{
    if (! juce::isPositiveAndBelow (noteNumber, numNotes))
        return 0;

    // The mask keeps the remainder from being negative.
    return lastArtificialIds[(channel & 0xFF) % numChannels][noteNumber].load (std::memory_order_relaxed);
}

} // namespace kobu
