#pragma once

#include "core/synth/ModulatorSynthVoice.h"

namespace kobu
{

/** A voice that produces silence: it hands its generator's voice effects an empty buffer to
    render into. Its buffer has as many channels as its generator's routing matrix has source
    channels.

    It clears its buffer only while the buffer may hold data, and ends at its first release
    check unless a voice effect's tail still rings.
*/
class SilentVoice : public ModulatorSynthVoice
{
public:
    explicit SilentVoice (ModulatorSynth* ownerSynth);
    ~SilentVoice() override;

    bool canPlaySound (juce::SynthesiserSound*) override        { return true; }

    /** Clears the span (unless the buffer is known to be clear), then lets the voice effects
        render it.
    */
    void calculateBlock (int startSample, int numSamples) override;

    /** Gives the buffer the generator's channel count, then prepares as every voice does. */
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    /** Ends a faded-out killed voice, keeps a voice whose voice effects ring, ends every other
        one. A silent voice has no gain envelope to wait for.
    */
    void checkRelease() override;
};

} // namespace kobu
