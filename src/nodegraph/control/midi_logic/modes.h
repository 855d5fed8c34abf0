#pragma once

#include "nodegraph/dsp/NoteEvent.h"

#include <juce_core/juce_core.h>

namespace vantra::midi_logic
{

/** The values that the MIDI node makes from notes, one class per mode. Each turns an event
    into a value of about 0 ... 1 and returns false for an event the mode ignores. A compiled
    network uses one of them as the MIDI node's mode; the run-time mode (dynamic) picks one by
    the node's "Mode".
*/

/** 1 at a note-on, 0 at a note-off. */
struct gate
{
    bool getMidiValue (const kobu::KobuEvent& e, double& v) noexcept
    {
        const auto kind = NoteEvent::getKind (e);

        if (kind != NoteEvent::Kind::NoteOn && kind != NoteEvent::Kind::NoteOff)
            return false;

        v = kind == NoteEvent::Kind::NoteOn ? 1.0 : 0.0;
        return true;
    }
};

/** The velocity of a note-on / 127 (in single precision). */
struct velocity
{
    bool getMidiValue (const kobu::KobuEvent& e, double& v) noexcept
    {
        if (! NoteEvent::isNoteOn (e))
            return false;

        v = (double) ((float) NoteEvent::getValue (e) / 127.0f);
        return true;
    }
};

/** The transposed note number of a note-on / 127 (above 1 for notes above 127). */
struct notenumber
{
    bool getMidiValue (const kobu::KobuEvent& e, double& v) noexcept
    {
        if (! NoteEvent::isNoteOn (e))
            return false;

        v = (double) NoteEvent::getTransposedNoteNumber (e) / 127.0;
        return true;
    }
};

/** The frequency of a note-on (transposed and detuned) / 20000: A4 gives 0.022. */
struct frequency
{
    bool getMidiValue (const kobu::KobuEvent& e, double& v) noexcept
    {
        if (! NoteEvent::isNoteOn (e))
            return false;

        v = NoteEvent::getNoteOnFrequency (e) / 20000.0;
        return true;
    }
};

/** A new uniform value in [0, 1) at every note-on, from the mode's own generator (seeded from
    the system once, when the mode is made).
*/
struct random
{
    random()                                        { generator.setSeedRandomly(); }

    bool getMidiValue (const kobu::KobuEvent& e, double& v) noexcept
    {
        if (! NoteEvent::isNoteOn (e))
            return false;

        v = generator.nextDouble();
        return true;
    }

    juce::Random generator;
};

} // namespace vantra::midi_logic
