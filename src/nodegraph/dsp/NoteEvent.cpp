/*
 * Gives node code access to events through plain functions, so that only this source needs the
 * complete event class. Most functions forward to the event and return its answer unchanged; the
 * kind and the note frequency are worked out here. Compile-time checks tie the local enum and the
 * raw storage to the event class. Storage has an order of use: an event must be constructed in it
 * by copying or clearing before it is read back.
 */
#include "nodegraph/dsp/NoteEvent.h"

#include "update/events/KobuEvent.h"

#include <cmath>
#include <new>

namespace vantra
{

bool NoteEvent::isNoteOn (const kobu::KobuEvent& e) noexcept
{
    return e.isNoteOn();
}

static_assert ((int) NoteEvent::Kind::NoteOn == (int) kobu::KobuEvent::Type::NoteOn
               && (int) NoteEvent::Kind::NoteOff == (int) kobu::KobuEvent::Type::NoteOff
               && (int) NoteEvent::Kind::Controller == (int) kobu::KobuEvent::Type::Controller
               && (int) NoteEvent::Kind::PitchBend == (int) kobu::KobuEvent::Type::PitchBend
               && (int) NoteEvent::Kind::Aftertouch == (int) kobu::KobuEvent::Type::Aftertouch,
               "the kinds carry the values of the event types");

// The cast relies on the kinds from NoteOn to Aftertouch being the unbroken range 1 to 5, matched
// to the event types by the assertion above. Type 3 gives Controller, type 13 falls outside and
// gives Other.
NoteEvent::Kind NoteEvent::getKind (const kobu::KobuEvent& e) noexcept
{
    const auto t = (int) e.getType();
    return t >= (int) Kind::NoteOn && t <= (int) Kind::Aftertouch ? (Kind) t : Kind::Other;
}

int NoteEvent::getNumber (const kobu::KobuEvent& e) noexcept               { return e.getNumber(); }
int NoteEvent::getValue (const kobu::KobuEvent& e) noexcept                { return e.getValue(); }
int NoteEvent::getTypeValue (const kobu::KobuEvent& e) noexcept            { return (int) e.getType(); }
const char* NoteEvent::getTypeName (int typeValue) noexcept                 { return kobu::KobuEvent::getTypeName (typeValue); }
int NoteEvent::getChannel (const kobu::KobuEvent& e) noexcept              { return e.getChannel(); }
int NoteEvent::getTransposedNoteNumber (const kobu::KobuEvent& e) noexcept { return e.getTransposedNoteNumber(); }

bool NoteEvent::isNoteOff (const kobu::KobuEvent& e) noexcept        { return e.isNoteOff(); }
bool NoteEvent::isController (const kobu::KobuEvent& e) noexcept     { return e.isController(); }
bool NoteEvent::isAllNotesOff (const kobu::KobuEvent& e) noexcept    { return e.isAllNotesOff(); }
int NoteEvent::getVelocity (const kobu::KobuEvent& e) noexcept       { return e.getVelocity(); }
int NoteEvent::getControllerNumber (const kobu::KobuEvent& e) noexcept { return e.getControllerNumber(); }
int NoteEvent::getControllerValue (const kobu::KobuEvent& e) noexcept { return e.getControllerValue(); }
bool NoteEvent::equals (const kobu::KobuEvent& a, const kobu::KobuEvent& b) noexcept { return a == b; }

// Note 57 with transpose 12 counts as 69 and gives 440 Hz. A fine detune of 50 then adds half a
// semitone, about 452.9 Hz. Without detune the second power is skipped.
double NoteEvent::getNoteOnFrequency (const kobu::KobuEvent& e) noexcept
{
    const auto note = (double) (e.getNoteNumber() + e.getTransposeAmount());
    auto f = 440.0 * std::pow (2.0, (note - 69.0) / 12.0);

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

// The index is not checked, so the caller keeps it within the list.
kobu::KobuEvent* NoteEvent::at (kobu::KobuEvent* events, int index) noexcept
{
    return events + index;
}

static_assert (sizeof (kobu::KobuEvent) <= sizeof (NoteEvent::Storage) && alignof (kobu::KobuEvent) <= 16,
               "an event copy fits its storage");

// The copy is built inside the caller's bytes, so the returned reference holds only while that
// storage lives and is not filled again.
kobu::KobuEvent& NoteEvent::copyInto (const kobu::KobuEvent& e, Storage& storage) noexcept
{
    return *new (storage.bytes) kobu::KobuEvent (e);
}

// Leaves a valid default event behind, so reading the storage afterwards is allowed.
void NoteEvent::clear (Storage& storage) noexcept
{
    new (storage.bytes) kobu::KobuEvent();
}

const kobu::KobuEvent& NoteEvent::get (const Storage& storage) noexcept
{
    // The bytes are declared as an unsigned char array; launder turns their address into a usable
    // pointer to the event constructed there.
    return *std::launder (reinterpret_cast<const kobu::KobuEvent*> (storage.bytes));
}

} // namespace vantra
