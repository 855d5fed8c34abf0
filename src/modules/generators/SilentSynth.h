#pragma once

#include "core/synth/ModulatorSynth.h"

namespace kobu
{

/** "SilentSynth": a sound generator that produces silence. It hosts voice effects and MIDI
    processing: its voices hand the voice effects of its effect chain a silent buffer with as
    many channels as its routing matrix has source channels.

    Its gain and pitch chains are bypassed and never computed, and its voices start without a
    gain envelope.
*/
class SilentSynth : public ModulatorSynth
{
public:
    SilentSynth (MainController* mc, const juce::String& id, int numVoices);

    juce::Identifier getType() const override                   { return "SilentSynth"; }
    juce::String getName() const override                       { return "Silent Synth"; }
    juce::String getDescription() const override                { return "A sound generator that produces silence."; }

    /** Only the voice effects prepare the span; no modulation chain is computed. */
    void preVoiceRendering (int startSample, int numSamples) override;

    /** Resizes the voice buffers, the internal buffer and the matrices of the effects to the
        new channel count, under the AudioLock.
    */
    void numSourceChannelsChanged() override;
    void numDestinationChannelsChanged() override               {}

    bool soundCanBePlayed (ModulatorSynthSound*, int, int, float) override { return true; }
    void addDefaultEnvelope() override                          {}
    bool requiresEnvelope() const override                      { return false; }

private:
    JUCE_DECLARE_NON_COPYABLE (SilentSynth)
};

} // namespace kobu
