#include "frontend/controller/EventIdHandler.h"

namespace kobu
{

EventIdHandler::EventIdHandler()
    : artificialNoteOns (std::make_unique<KobuEvent[]> ((size_t) artificialTableSize))
{
    reset();
}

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

void EventIdHandler::handleNoteOn (KobuEvent& e) noexcept
{
    e.setEventId (nextId++);

    if (nextId == 0)
        nextId = 1;

    auto& slot = sounding[getRow (e.getChannel())][e.getNoteNumber() & 0x7F];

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
            overlapping[i] = overlapping[--numOverlapping];
            return;
        }
    }

    e.setEventId (nextId++);

    if (nextId == 0)
        nextId = 1;

    e.ignoreEvent (true);
}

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
    const auto id = nextId++;

    if (nextId == 0)
        nextId = 1;

    noteOn.setEventId (id);
    artificialNoteOns[(size_t) (id % artificialTableSize)] = noteOn;

    return id;
}

} // namespace kobu
