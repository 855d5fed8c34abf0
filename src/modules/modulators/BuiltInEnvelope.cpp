/*
 * Keeps one bit per sounding voice and fills blocks with the neutral value, so an envelope that
 * computes nothing leaves its target unchanged. Attribute indices below numEnvelopeAttributes go
 * to EnvelopeModulator, and the rest are shifted down into the stored attributes. Storing and
 * restoring pass the same offset, after the base class has handled its own state.
 */
#include "modules/modulators/BuiltInEnvelope.h"

namespace kobu
{

// Modulation is a virtual base, so a derived envelope's own initialiser for it replaces this Gain.
BuiltInEnvelope::BuiltInEnvelope (MainController* mc, const juce::String& id, int numVoices)
    : Modulation (Gain),
      EnvelopeModulator (mc, id, numVoices)
{
}

void BuiltInEnvelope::addAttribute (const juce::Identifier& id, float initialValue, float defaultValue, bool isStored)
{
    // The value and its id are added together, so the order of the calls fixes an attribute's
    // index.
    attributes.add (initialValue, defaultValue, isStored);
    addAttributeIds ({ id });
}

void BuiltInEnvelope::calculateBlock (int startIndex, int numValues)
{
    if (auto* values = getComputedValues(); values != nullptr && numValues > 0)
        juce::FloatVectorOperations::fill (values + startIndex, getNeutralRawValue(), numValues);
}

float BuiltInEnvelope::startVoice (int voiceIndex)
{
    // Bits exist for voices 0 to 255; std::bitset::set throws on a larger position, so such a
    // voice is skipped and never reads as playing.
    if (juce::isPositiveAndBelow (voiceIndex, (int) playingVoices.size()))
        playingVoices.set ((size_t) voiceIndex);

    return getNeutralRawValue();
}

void BuiltInEnvelope::stopVoice (int voiceIndex)
{
    EnvelopeModulator::stopVoice (voiceIndex);

    if (juce::isPositiveAndBelow (voiceIndex, (int) playingVoices.size()))
        playingVoices.reset ((size_t) voiceIndex);
}

void BuiltInEnvelope::reset (int voiceIndex)
{
    if (juce::isPositiveAndBelow (voiceIndex, (int) playingVoices.size()))
        playingVoices.reset ((size_t) voiceIndex);
}

bool BuiltInEnvelope::isPlaying (int voiceIndex) const
{
    // The range check must come first, as test throws outside the bitset.
    return juce::isPositiveAndBelow (voiceIndex, (int) playingVoices.size()) && playingVoices.test ((size_t) voiceIndex);
}

float BuiltInEnvelope::getAttribute (int index) const
{
    if (index < numEnvelopeAttributes)
        return EnvelopeModulator::getAttribute (index);

    // With two base attributes, index 3 reads stored attribute 1.
    return attributes.get (index - numEnvelopeAttributes);
}

float BuiltInEnvelope::getDefaultValue (int index) const
{
    if (index < numEnvelopeAttributes)
        return EnvelopeModulator::getDefaultValue (index);

    return attributes.getDefault (index - numEnvelopeAttributes);
}

void BuiltInEnvelope::setInternalAttribute (int index, float newValue)
{
    if (index < numEnvelopeAttributes)
        EnvelopeModulator::setInternalAttribute (index, newValue);
    else
        attributes.set (index - numEnvelopeAttributes, newValue);
}

juce::ValueTree BuiltInEnvelope::storeAsValueTree() const
{
    auto v = EnvelopeModulator::storeAsValueTree();
    attributes.store (v, *this, numEnvelopeAttributes);
    return v;
}

void BuiltInEnvelope::restoreFromValueTree (const juce::ValueTree& v)
{
    EnvelopeModulator::restoreFromValueTree (v);
    attributes.restore (v, *this, numEnvelopeAttributes);
}

} // namespace kobu
