#include "modules/effects/MidiMetronome.h"

namespace kobu
{

MidiMetronome::MidiMetronome (MainController* mc, const juce::String& id)
    : BuiltInEffect<MasterEffectProcessor> (mc, id)
{
    modChains.createChains();

    addAttribute ("Enabled", 0.0f);
    addAttribute ("Volume", juce::Decibels::gainToDecibels (0.25f, -100.0f));
    addAttribute ("NoiseAmount", 0.5f);
}

MidiMetronome::~MidiMetronome() = default;

float MidiMetronome::getAttribute (int index) const
{
    if (index == Volume)
        return juce::Decibels::gainToDecibels (volumeGain.load(), -100.0f);

    return BuiltInEffect<MasterEffectProcessor>::getAttribute (index);
}

void MidiMetronome::setInternalAttribute (int index, float value)
{
    if (index == Volume)
        volumeGain.store (juce::Decibels::decibelsToGain (value, -100.0f));

    BuiltInEffect<MasterEffectProcessor>::setInternalAttribute (index, value);
}

} // namespace kobu
