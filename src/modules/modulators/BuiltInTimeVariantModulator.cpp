/*
 * Gives the built-in time-variant modulators a neutral output block and saves and loads their
 * stored attributes.
 */
#include "modules/modulators/BuiltInTimeVariantModulator.h"

namespace kobu
{

// Modulation is a virtual base, so a derived class that names it in its own initialisers overrides
// this Gain.
BuiltInTimeVariantModulator::BuiltInTimeVariantModulator (MainController* mc, const juce::String& id)
    : Modulation (Gain),
      TimeVariantModulator (mc, id)
{
}

void BuiltInTimeVariantModulator::calculateBlock (int startIndex, int numValues)
{
    if (auto* values = getComputedValues(); values != nullptr && numValues > 0)
        juce::FloatVectorOperations::fill (values + startIndex, getNeutralRawValue(), numValues);
}

void BuiltInTimeVariantModulator::addAttribute (const juce::Identifier& id, float initialValue, float defaultValue, bool isStored)
{
    attributes.add (initialValue, defaultValue, isStored);
    addAttributeIds ({ id });
}

juce::ValueTree BuiltInTimeVariantModulator::storeAsValueTree() const
{
    auto v = TimeVariantModulator::storeAsValueTree();
    // The offset is 0 because, unlike in the envelopes, no base attributes come before the stored
    // ones.
    attributes.store (v, *this, 0);
    return v;
}

void BuiltInTimeVariantModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    TimeVariantModulator::restoreFromValueTree (v);
    attributes.restore (v, *this, 0);
}

} // namespace kobu
