/*
 * Renders a voice with no sound of its own by passing cleared spans to the voice effects, whose
 * tails then decide how long it lives.
 */
#include "core/synth/SilentVoice.h"

#include "core/effects/EffectProcessorChain.h"
#include "core/synth/ModulatorSynth.h"

namespace kobu
{

SilentVoice::SilentVoice (ModulatorSynth* ownerSynth)
    : ModulatorSynthVoice (ownerSynth)
{
    voiceBuffer.setSize (ownerSynth->getMatrix().getNumSourceChannels(), 0);
}

SilentVoice::~SilentVoice() = default;

void SilentVoice::calculateBlock (int startSample, int numSamples)
{
    if (! voiceBuffer.hasBeenCleared())
    {
        // Only a whole-buffer clear sets the flag tested above: with 512 samples, a span of 0 to
        // 512 sets it, while 256 to 512 leaves it unset, so later spans are cleared too.
        if (startSample == 0 && numSamples == voiceBuffer.getNumSamples())
        {
            voiceBuffer.clear();
        }
        else
        {
            for (int c = 0; c < voiceBuffer.getNumChannels(); ++c)
                juce::FloatVectorOperations::clear (voiceBuffer.getWritePointer (c, startSample), numSamples);
        }
    }

    renderPolyphonicEffects (startSample, numSamples);
}

void SilentVoice::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const int numChannels = getOwnerSynth()->getMatrix().getNumSourceChannels();

    if (voiceBuffer.getNumChannels() != numChannels)
    {
        voiceBuffer.setSize (numChannels, juce::jmax (0, samplesPerBlock), false, false, false);
        // The resize above does not zero the samples.
        voiceBuffer.clear();
    }

    ModulatorSynthVoice::prepareToPlay (sampleRate, samplesPerBlock);
}

void SilentVoice::checkRelease()
{
    const float killValue = getKillFadeValue();

    // Comes before the tail check, so a ringing effect cannot hold a killed voice: a fade value of
    // 0.0005 ends it here, 0.5 goes on below.
    if (isKilled() && killValue > -0.001f && killValue < 0.001f)
    {
        resetVoice();
        return;
    }

    if (auto* fx = getOwnerSynth()->getEffectChain(); fx != nullptr && fx->hasTailingVoiceEffects())
        return;

    resetVoice();
}

} // namespace kobu
