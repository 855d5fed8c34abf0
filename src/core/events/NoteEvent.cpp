#include "nodegraph/dsp/NoteEvent.h"

#include "core/events/KobuEvent.h"

#include <cmath>

namespace vantra
{

bool NoteEvent::isNoteOn (const kobu::KobuEvent& e) noexcept
{
    return e.isNoteOn();
}

double NoteEvent::getNoteOnFrequency (const kobu::KobuEvent& e) noexcept
{
    const auto note = (double) (e.getNoteNumber() + e.getTransposeAmount());
    auto f = 440.0 * std::pow (2.0, (note - 69.0) / 12.0);

    if (e.getCoarseDetune() != 0 || e.getFineDetune() != 0)
        f *= std::pow (2.0, ((double) e.getFineDetune() / 100.0 + (double) e.getCoarseDetune()) / 12.0);

    return f;
}

} // namespace vantra
