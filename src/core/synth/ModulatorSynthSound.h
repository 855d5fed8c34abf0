#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace kobu
{

/** The base of every sound that a sound generator plays.

    A sound answers whether a note event may start a voice with it: JUCE's note and channel
    tests, and a velocity test (0 to 127) that the sampler's sounds use for their velocity
    ranges. Sounds are reference counted; a voice holds its sound while it plays.
*/
class ModulatorSynthSound : public juce::SynthesiserSound
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ModulatorSynthSound>;

    ~ModulatorSynthSound() override = default;

    /** True when a note of this velocity (0 to 127) may play the sound. */
    virtual bool appliesToVelocity (int velocity) = 0;
};

//==============================================================================
/** A sound that accepts every note, channel and velocity: the one sound of the generators
    that play whatever they are given (sine, noise, silence, ...). Whether a voice starts is
    then left to the generator's voice handling alone.
*/
class SimpleSound : public ModulatorSynthSound
{
public:
    bool appliesToNote (int) override           { return true; }
    bool appliesToChannel (int) override        { return true; }
    bool appliesToVelocity (int) override       { return true; }
};

/** The sound of the sine wave generator. */
class SineWaveSound : public SimpleSound {};

/** The sound of the noise generator. */
class NoiseSound : public SimpleSound {};

/** The sound of the silent generator. */
class SilentSound : public SimpleSound {};

/** The one sound of a synth group: every note starts one group voice, which starts the
    sounds of the group's children.
*/
class ModulatorSynthGroupSound : public SimpleSound {};

} // namespace kobu
