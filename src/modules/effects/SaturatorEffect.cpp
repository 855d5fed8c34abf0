/*
 * Applies a soft saturation curve to one or two channels, mixed with the dry signal. Setters turn
 * decibels and the wet amount into ready factors held in atomics, which applyEffect loads once per
 * block. The saturation attribute is scaled by the modulation chain, and the resulting curve
 * factor stays in a member between samples and blocks.
 */
#include "modules/effects/SaturatorEffect.h"

#include "core/effects/EffectHelpers.h"
#include "core/modulation/ModulatorFactories.h"

#include <cmath>

namespace kobu
{

namespace saturatorHelpers
{
    float decibelsToFactor (float decibels) noexcept
    {
        // Gives 10 at 20 dB and 0.1 at -20 dB; from -100 dB down the result is exactly 0, so the
        // signal is fully muted.
        return decibels > -100.0f ? std::pow (10.0f, decibels * 0.05f) : 0.0f;
    }

    float factorToDecibels (float factor) noexcept
    {
        // The test keeps zero away from the logarithm, and the floor matches the point where
        // decibelsToFactor becomes 0.
        return factor > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (factor)) : -100.0f;
    }
}

SaturatorEffect::SaturatorEffect (MainController* mc, const juce::String& id)
    : BuiltInEffect<MasterEffectProcessor> (mc, id)
{
    // The chain is declared before createChains, and only then fetched by its index 0.
    modChains.addDeclaration (this, "Saturation Modulation", ModulatorChainList::Kind::Normal, Modulation::Gain);
    modChains.createChains();

    saturationChain = modChains.getChain (0);

    auto& record = modChains[0];
    record.expandToAudioRate = true;
    record.alwaysCopyMonophonicValues = true;

    addAttribute ("Saturation", 0.0f);
    addAttribute ("WetAmount", 1.0f);
    addAttribute ("PreGain", 0.0f);
    addAttribute ("PostGain", 0.0f);

    addEditorStateId ("SaturationChainShown");

    // Only time-variant modulators shape the saturation.
    saturationChain->setFactoryType (new TimeVariantModulatorFactoryType (Modulation::Gain, this));
}

SaturatorEffect::~SaturatorEffect() = default;

float SaturatorEffect::getSaturationFactor (float amount) noexcept
{
    const float k = juce::jmin (maxSaturation, amount);
    // An amount of 0.5 gives 2 and the limit 0.999 gives about 1998; at 1 the divisor would be 0.
    return 2.0f * k / (1.0f - k);
}

float SaturatorEffect::getAttribute (int index) const
{
    switch (index)
    {
        // Converted back from the factor, so a gain set to -120 dB reads as -100.
        case PreGain:   return saturatorHelpers::factorToDecibels (preGain.load());
        case PostGain:  return saturatorHelpers::factorToDecibels (postGain.load());
        default:        return BuiltInEffect<MasterEffectProcessor>::getAttribute (index);
    }
}

void SaturatorEffect::setInternalAttribute (int index, float value)
{
    BuiltInEffect<MasterEffectProcessor>::setInternalAttribute (index, value);

    switch (index)
    {
        case WetAmount:     dryAmount.store (1.0f - value); break;
        case PreGain:       preGain.store (saturatorHelpers::decibelsToFactor (value)); break;
        case PostGain:      postGain.store (saturatorHelpers::decibelsToFactor (value)); break;
        default:            break;
    }
}

void SaturatorEffect::applyEffect (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    const float saturation = getAttribute (Saturation);
    const float dry = dryAmount.load (std::memory_order_relaxed);
    const float wet = getAttribute (WetAmount);
    const float pre = preGain.load (std::memory_order_relaxed);
    const float post = postGain.load (std::memory_order_relaxed);

    const auto& record = modChains[0];
    const float* values = record.getValues();

    // Without values per sample one factor serves the whole block.
    if (values == nullptr)
        currentFactor = getSaturationFactor (record.constantValue * saturation);

    const int numChannels = effectHelpers::hasSeparateRightChannel (buffer) ? 2 : 1;
    float* channels[2] = { buffer.getWritePointer (0, startSample), numChannels > 1 ? buffer.getWritePointer (1, startSample) : nullptr };

    // Sample 8 reuses the factor of sample 7, and sample 0 the last one of the block before. The
    // values are indexed from the buffer's start, while the channel pointers already include
    // startSample.
    for (int i = 0; i < numSamples; ++i)
    {
        // The factor follows the modulation between the control-rate points.
        if (values != nullptr && (i & 7) != 0)
            currentFactor = getSaturationFactor (values[startSample + i] * saturation);

        const float s = currentFactor;

        for (int c = 0; c < numChannels; ++c)
        {
            const float x = channels[c][i];
            const float driven = pre * x;
            // With s = 2, unit gains and no dry signal, 0.5 becomes 1.5 / 2 = 0.75, while 1 stays
            // 1.
            channels[c][i] = dry * x + wet * post * (1.0f + s) * driven / (1.0f + s * std::abs (driven));
        }
    }
}

} // namespace kobu
