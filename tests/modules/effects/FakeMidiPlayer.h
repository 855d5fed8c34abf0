#pragma once

// A stand-in for a MIDI player module, for the tests of the metronome.

#include "EffectModuleTestHelpers.h"

#include "core/midi/MidiPlaybackSource.h"

namespace kobu::test
{

/** A module of the tree that plays a sequence as a MIDI player would: its state, position
    and sequence are set by the test (plain members: set them while no audio runs).
*/
class FakeMidiPlayer : public TestMasterEffect,
                       public MidiPlaybackSource
{
public:
    using TestMasterEffect::TestMasterEffect;

    PlayState getPlayState() const noexcept override                { return state; }
    double getPlaybackPosition() const noexcept override            { return position; }
    SequenceInfo getCurrentSequenceInfo() const noexcept override   { return sequence; }

    PlayState state = PlayState::Play;
    double position = 0.0;
    SequenceInfo sequence { true, 4.0, 4.0, 16.0 };
};

} // namespace kobu::test
