/*
 * Fills a generator with silent voices, passes each rendered span on to the voice effects of its
 * effect chain, and carries a new source channel count through to the voices, the internal buffer
 * and the effects' matrices.
 */
#include "modules/generators/SilentSynth.h"

#include "core/effects/EffectProcessorChain.h"
#include "core/synth/SilentVoice.h"

namespace kobu
{

SilentSynth::SilentSynth (MainController* mc, const juce::String& id, int numVoices)
    : ModulatorSynth (mc, id, numVoices)
{
    finaliseModChains();

    getGainChain()->setBypassed (true, dispatch::dontDispatch);
    getPitchChain()->setBypassed (true, dispatch::dontDispatch);

    for (int i = 0; i < numVoices; ++i)
        addModulatorSynthVoice (new SilentVoice (this));

    addModulatorSynthSound (new SilentSound());
}

void SilentSynth::preVoiceRendering (int startSample, int numSamples)
{
    getEffectChain()->renderVoiceEffectModulation (startSample, numSamples);
}

void SilentSynth::numSourceChannelsChanged()
{
    const int numChannels = getMatrix().getNumSourceChannels();

    ScopedAudioLock sl (*this);

    // Without a valid sample rate the voices are skipped, while the buffer and the effect matrices
    // below still take the new count.
    if (getSampleRate() > 0.0)
        for (int i = 0; i < getNumVoices(); ++i)
            if (auto* v = getVoiceAt (i))
                v->prepareToPlay (getSampleRate(), getLargestBlockSize());

    internalBuffer.setSize (numChannels, internalBuffer.getNumSamples());

    auto* fx = getEffectChain();

    for (int i = 0; i < fx->getNumChildProcessors(); ++i)
    {
        // An effect that is not a RoutableProcessor has no matrix to adapt and is passed over.
        if (auto* routable = dynamic_cast<RoutableProcessor*> (fx->getChildProcessor (i)))
        {
            routable->getMatrix().setNumSourceChannels (numChannels);
            routable->getMatrix().setNumDestinationChannels (numChannels);
        }
    }
}

} // namespace kobu
