#include "modules/effects/SaturatorEffect.h"

#include "core/modulation/ModulatorFactories.h"

namespace kobu
{

SaturatorEffect::SaturatorEffect (MainController* mc, const juce::String& id)
    : BuiltInEffect<MasterEffectProcessor> (mc, id)
{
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

void SaturatorEffect::setInternalAttribute (int index, float value)
{
    BuiltInEffect<MasterEffectProcessor>::setInternalAttribute (index, value);

    if (index == WetAmount)
        dryAmount.store (1.0f - value);
}

} // namespace kobu
