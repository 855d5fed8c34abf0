/*
 * Reverberates a block in place and passes parameter edits to the reverb through one flag.
 * setInternalAttribute() writes only the attributes and then raises parametersChanged.
 * applyChangedParameters() lowers the flag and hands over the full set of values; the constructor,
 * prepareToPlay() and the start of applyEffect() call it.
 */
#include "modules/effects/SimpleReverbEffect.h"

#include "core/effects/EffectHelpers.h"

namespace kobu
{

SimpleReverbEffect::SimpleReverbEffect (MainController* mc, const juce::String& id)
    : BuiltInEffect<MasterEffectProcessor> (mc, id)
{
    reverb.setSampleRate (44100.0);

    modChains.createChains();

    addAttribute ("RoomSize", 0.8f);
    addAttribute ("Damping", 0.6f);
    addAttribute ("WetLevel", 0.2f);
    addAttribute ("DryLevel", 0.8f);
    addAttribute ("Width", 0.8f);
    addAttribute ("FreezeMode", 0.1f);

    // The flag starts out true, so this call hands the defaults above to the reverb.
    applyChangedParameters();
}

SimpleReverbEffect::~SimpleReverbEffect() = default;

float SimpleReverbEffect::getAttribute (int index) const
{
    return attributes.contains (index) ? attributes.get (index) : 1.0f;
}

void SimpleReverbEffect::setInternalAttribute (int index, float value)
{
    // Dry follows wet alone: a WetLevel of 0.3 stores a DryLevel of 0.7.
    if (index == DryLevel || ! attributes.contains (index))
        return;

    attributes.set (index, value);

    if (index == WetLevel)
        attributes.set (DryLevel, 1.0f - value);

    // Raised last, so that whoever sees the flag finds the new values already stored.
    parametersChanged.store (true);
}

juce::Reverb::Parameters SimpleReverbEffect::getReverbParameters() const noexcept
{
    juce::Reverb::Parameters p;
    p.roomSize = attributes.get (RoomSize);
    p.damping = attributes.get (Damping);
    p.wetLevel = attributes.get (WetLevel);
    p.dryLevel = attributes.get (DryLevel);
    p.width = attributes.get (Width);
    p.freezeMode = attributes.get (FreezeMode);
    return p;
}

void SimpleReverbEffect::applyChangedParameters() noexcept
{
    // The flag is cleared before the values are read; a change arriving meanwhile raises it again
    // and is picked up by the next call.
    if (parametersChanged.exchange (false))
        reverb.setParameters (getReverbParameters());
}

void SimpleReverbEffect::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    BuiltInEffect<MasterEffectProcessor>::prepareToPlay (sampleRate, samplesPerBlock);

    // A rate of zero or less keeps the previous one.
    if (sampleRate > 0.0)
        reverb.setSampleRate (sampleRate);

    applyChangedParameters();
    reverb.reset();
}

void SimpleReverbEffect::resetTail()
{
    reverb.reset();
}

void SimpleReverbEffect::applyEffect (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    applyChangedParameters();

    // One channel (a one-channel routing) is reverberated in mono.
    if (effectHelpers::hasSeparateRightChannel (buffer))
        reverb.processStereo (buffer.getWritePointer (0, startSample), buffer.getWritePointer (1, startSample), numSamples);
    else
        reverb.processMono (buffer.getWritePointer (0, startSample), numSamples);

    const int numChannels = effectHelpers::hasSeparateRightChannel (buffer) ? 2 : 1;

    // With DryLevel 0.8, a dry sample of 0.5 leaves the reverb as 0.8 and ends up as 0.4.
    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::multiply (buffer.getWritePointer (c, startSample), 0.5f, numSamples);
}

} // namespace kobu
