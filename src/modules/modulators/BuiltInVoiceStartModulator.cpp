/*
 * Appends the stored attributes to the state that VoiceStartModulator saves and reads them back
 * after it.
 */
#include "modules/modulators/BuiltInVoiceStartModulator.h"

namespace kobu
{

BuiltInVoiceStartModulator::BuiltInVoiceStartModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
    : Modulation (m),
      VoiceStartModulator (mc, id, numVoices, m)
{
}

void BuiltInVoiceStartModulator::addAttribute (const juce::Identifier& id, float initialValue, float defaultValue, bool isStored)
{
    // Values and ids are added in step, so an attribute's index is its place in the order of
    // addAttribute calls.
    attributes.add (initialValue, defaultValue, isStored);
    addAttributeIds ({ id });
}

juce::ValueTree BuiltInVoiceStartModulator::storeAsValueTree() const
{
    auto v = VoiceStartModulator::storeAsValueTree();
    attributes.store (v, *this, 0);
    return v;
}

void BuiltInVoiceStartModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    VoiceStartModulator::restoreFromValueTree (v);
    attributes.restore (v, *this, 0);
}

} // namespace kobu
