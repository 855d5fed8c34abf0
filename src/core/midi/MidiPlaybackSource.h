#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

/** The playback of a MIDI player as a metronome follows it: the play state, the position
    within the current sequence, and that sequence's time signature and length.

    The MIDI player module implements it; the metronome effect finds the module by id and
    reads it on the audio thread, so every call must answer at once, without allocating,
    locking or freeing (a sequence that another thread replaces is read under a try-lock or a
    copy of its few numbers).

    Held by weak reference: a player that is gone reads as not connected.
*/
class MidiPlaybackSource
{
public:
    /** The play states, numbered as the player stores them. */
    enum class PlayState : int
    {
        Stop = 0,
        Play,
        Record
    };

    /** The numbers of the current sequence that a metronome needs. */
    struct SequenceInfo
    {
        bool hasSequence = false;       ///< false: no sequence is loaded (the rest is unused)
        double numerator = 4.0;         ///< beats per bar of the time signature
        double denominator = 4.0;       ///< the beat unit of the time signature
        double lengthInQuarters = 0.0;  ///< the sequence's length in quarter notes
    };

    virtual ~MidiPlaybackSource()                                   { masterReference.clear(); }

    virtual PlayState getPlayState() const noexcept = 0;

    /** The playback position as a fraction of the current sequence's length (it may run past
        1 while looping: its fractional part is the position in the loop).
    */
    virtual double getPlaybackPosition() const noexcept = 0;

    virtual SequenceInfo getCurrentSequenceInfo() const noexcept = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiPlaybackSource)
};

} // namespace kobu
