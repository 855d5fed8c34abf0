/*
 * Sets up the state of two reverbs that leave the audio untouched. The first mirrors its
 * attributes into one juce::Reverb parameter set and hands the whole set over on each change. The
 * second registers itself as a listener on its audio file slot when it is built and signs off when
 * it is destroyed.
 */
#include "modules/effects/ReverbEffects.h"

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

    // Runs after all six attributes exist, because the update reads every one of them back.
    updateReverbParameters();
}

SimpleReverbEffect::~SimpleReverbEffect() = default;

void SimpleReverbEffect::setInternalAttribute (int index, float value)
{
    // The value must be stored first: updateReverbParameters takes no arguments and rebuilds the
    // set from getAttribute.
    BuiltInEffect<MasterEffectProcessor>::setInternalAttribute (index, value);

    if (attributes.contains (index))
        updateReverbParameters();
}

void SimpleReverbEffect::updateReverbParameters()
{
    parameters.roomSize = getAttribute (RoomSize);
    parameters.damping = getAttribute (Damping);
    parameters.wetLevel = getAttribute (WetLevel);
    parameters.dryLevel = getAttribute (DryLevel);
    parameters.width = getAttribute (Width);
    parameters.freezeMode = getAttribute (FreezeMode);
    reverb.setParameters (parameters);
}

//==============================================================================
ConvolutionEffect::ConvolutionEffect (MainController* mc, const juce::String& id)
    : BuiltInEffect<MasterEffectProcessor> (mc, id),
      ProcessorWithSingleStaticExternalData (mc, DataType::AudioFile, 1)
{
    if (auto* impulse = getAudioFile (0))
        impulse->addEventListener (this);

    modChains.createChains();

    addAttribute ("DryGain", -100.0f);
    addAttribute ("WetGain", 0.0f);
    addAttribute ("Latency", 0.0f);
    addAttribute ("ImpulseLength", 1.0f);
    addAttribute ("ProcessInput", 1.0f);
    addAttribute ("UseBackgroundThread", 0.0f);
    addAttribute ("Predelay", 0.0f);
    addAttribute ("HiCut", 20000.0f);
    addAttribute ("Damping", 0.0f);
    addAttribute ("FFTType", 5.0f);
}

ConvolutionEffect::~ConvolutionEffect()
{
    // The base that holds the file slot is still alive in this body, so the listener can leave
    // before the object goes and no event reaches a destroyed effect.
    if (auto* impulse = getAudioFile (0))
        impulse->removeEventListener (this);
}

float ConvolutionEffect::getAttribute (int index) const
{
    return index == ImpulseLength ? 1.0f : BuiltInEffect<MasterEffectProcessor>::getAttribute (index);
}

} // namespace kobu
