/*
 * Gives node code access to events through static functions, so that it can handle a KobuEvent by
 * reference without needing its definition; most of them simply forward to the event.
 */
#include "nodegraph/dsp/NoteEvent.h"

#include "core/events/KobuEvent.h"

#include <cmath>
#include <new>

namespace vantra
{

bool NoteEvent::isNoteOn (const kobu::KobuEvent& e) noexcept
{
    return e.isNoteOn();
}

double NoteEvent::getNoteOnFrequency (const kobu::KobuEvent& e) noexcept
{
    const auto note = (double) (e.getNoteNumber() + e.getTransposeAmount());
    // Equal temperament around note 69 at 440 Hz: note 57 transposed by 12 gives 440, note 81
    // gives 880.
    auto f = 440.0 * std::pow (2.0, (note - 69.0) / 12.0);

    // Fine detune counts hundredths of a coarse step, so coarse 1 and fine -100 cancel out.
    if (e.getCoarseDetune() != 0 || e.getFineDetune() != 0)
        f *= std::pow (2.0, ((double) e.getFineDetune() / 100.0 + (double) e.getCoarseDetune()) / 12.0);

    return f;
}

unsigned short NoteEvent::getEventId (const kobu::KobuEvent& e) noexcept
{
    return e.getEventId();
}

int NoteEvent::getTimestamp (const kobu::KobuEvent& e) noexcept
{
    return e.getTimestamp();
}

void NoteEvent::addToTimestamp (kobu::KobuEvent& e, int delta) noexcept
{
    e.addToTimestamp (delta);
}

bool NoteEvent::isIgnored (const kobu::KobuEvent& e) noexcept
{
    return e.isIgnored();
}

kobu::KobuEvent* NoteEvent::at (kobu::KobuEvent* events, int index) noexcept
{
    return events + index;
}

static_assert (sizeof (kobu::KobuEvent) <= sizeof (NoteEvent::Storage) && alignof (kobu::KobuEvent) <= 16,
               "an event copy fits its storage");

kobu::KobuEvent& NoteEvent::copyInto (const kobu::KobuEvent& e, Storage& storage) noexcept
{
    // Built in the caller's storage without allocating; the reference is valid only as long as
    // that storage.
    return *new (storage.bytes) kobu::KobuEvent (e);
}

} // namespace vantra
