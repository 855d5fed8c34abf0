/*
 * Keeps an effect's attribute values, defaults and texts side by side under one index, and turns
 * gain factors into decibel text.
 */
#include "modules/effects/BuiltInEffect.h"

#include <cmath>

namespace kobu
{

void EffectAttributeSet::add (float initialValue, float defaultValue, const juce::String& text)
{
    // An effect with more attributes needs a larger set.
    jassert (numAttributes < maxNumAttributes);

    // The assertion vanishes in release builds, so this check is what keeps a surplus attribute
    // from being written past the arrays.
    if (numAttributes >= maxNumAttributes)
        return;

    values[(size_t) numAttributes].store (initialValue);
    defaults[(size_t) numAttributes] = defaultValue;
    documentation.set (numAttributes, text);
    ++numAttributes;
}

float EffectAttributeSet::get (int index) const noexcept
{
    return contains (index) ? values[(size_t) index].load (std::memory_order_relaxed) : 0.0f;
}

void EffectAttributeSet::set (int index, float value) noexcept
{
    if (contains (index))
        values[(size_t) index].store (value, std::memory_order_relaxed);
}

float EffectAttributeSet::getDefault (int index) const noexcept
{
    return contains (index) ? defaults[(size_t) index] : 0.0f;
}

juce::String effectText::gainToDecibelText (float gainFactor)
{
    // A factor of 0.5 gives about -6.0; zero and negative factors never reach the logarithm, and
    // tiny ones stop at -100.
    const float db = gainFactor > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (gainFactor)) : -100.0f;
    return juce::String (db, 1) + " dB";
}

} // namespace kobu
