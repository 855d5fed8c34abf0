#pragma once

#include "core/synth/ModulatorSynth.h"

namespace kobu
{

/** A sound generator without voices that receives the signal of send effects.

    Its internal buffer is the bus: send effects (SendEffect) add their copies into it during
    the block. Once per block the container runs its own effect chain over the bus (a shared
    reverb, for example), mixes the result into its parent's buffer through its routing matrix
    and clears the bus. Sends that render after the container in the same block therefore
    reach it in the next block.

    The bus has as many channels as the matrix has source channels and the prepared block size
    as its length; it follows every change of the channel count. The container has no
    attributes of its own, ignores gain and balance, and gets no default envelope. Having no
    voices, its effect chain renders polyphonic effects once over the bus and refuses effects
    that need notes.
*/
class SendContainer : public ModulatorSynth
{
public:
    SendContainer (MainController* mc, const juce::String& id);
    ~SendContainer() override;

    //==============================================================================
    juce::Identifier getType() const override;
    juce::String getName() const override                       { return "Send Container"; }
    juce::String getDescription() const override                { return "A signal chain tool that allows to receive the signal from a Send FX"; }

    float getAttribute (int) const override                     { return 1.0f; }
    void setInternalAttribute (int, float) override             {}

    //==============================================================================
    /** Runs the block's events through the generator, the effect chain over the bus, mixes
        the bus into the output through the matrix and clears it.
    */
    void renderWithModulators (juce::AudioBuffer<float>& outputAudio, KobuEventBuffer& inputEvents) override;

    /** The generator's preparation, then the bus is sized to the matrix's channels and the
        block size. Nothing happens for a block size of 0 or less.
    */
    void prepareToPlay (double newSampleRate, int samplesPerBlock) override;

    /** Prepares again, so that the bus follows the channel count. */
    void numSourceChannelsChanged() override;

    /** A container gets no default envelope. */
    void addDefaultEnvelope() override                          {}

    /** The buffer that send effects add into. */
    juce::AudioBuffer<float>& getBus() noexcept                 { return internalBuffer; }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (SendContainer)
    JUCE_DECLARE_NON_COPYABLE (SendContainer)
};

} // namespace kobu
