#pragma once

#include "core/synth/ModulatorSynth.h"

namespace kobu
{

/** A voice of the noise generator: white noise, uniform between -1 and 1, through the
    generator's gain modulation and voice effects.
*/
class NoiseVoice : public ModulatorSynthVoice
{
public:
    explicit NoiseVoice (ModulatorSynth* ownerSynth);

    bool canPlaySound (juce::SynthesiserSound*) override        { return true; }

    /** Resets the voice: position 0, increment 1. */
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheelPosition) override;

    void calculateBlock (int startSample, int numSamples) override;

    /** The next value of the process-wide noise source, 0 to 2^31 - 1. Every voice of every
        noise generator draws from this one sequence. Lock-free.
    */
    static uint32_t getNextRandomValue() noexcept;
};

//==============================================================================
/** "Noise": a simple noise generator. It has no attributes beyond the four of every sound
    generator and no state of its own; its pitch chain is bypassed.
*/
class NoiseSynth : public ModulatorSynth
{
public:
    NoiseSynth (MainController* mc, const juce::String& id, int numVoices);

    juce::Identifier getType() const override                   { return "Noise"; }
    juce::String getName() const override                       { return "Noise Generator"; }
    juce::String getDescription() const override                { return "A simple noise generator."; }

private:
    JUCE_DECLARE_NON_COPYABLE (NoiseSynth)
};

} // namespace kobu
