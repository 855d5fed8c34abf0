#include "modules/effects/HarmonicMonophonicFilter.h"

namespace kobu
{

HarmonicMonophonicFilter::HarmonicMonophonicFilter (MainController* mc, const juce::String& id)
    : BuiltInEffect<MonophonicEffectProcessor> (mc, id),
      BaseHarmonicFilter (mc)
{
    modChains.addDeclaration (this, "X-Fade Modulation", ModulatorChainList::Kind::Normal, Modulation::Gain);
    modChains.createChains();

    addEditorStateId ("XFadeChainShown");

    addAttribute ("NumFilterBands", 1.0f);
    addAttribute ("QFactor", 12.0f);
    addAttribute ("Crossfade", 0.5f);
    addAttribute ("SemiToneTranspose", 0.0f);

    setupSliderPacks (0);
}

HarmonicMonophonicFilter::~HarmonicMonophonicFilter() = default;

void HarmonicMonophonicFilter::setInternalAttribute (int index, float value)
{
    if (index == NumFilterBands)
        value = applyNumFilterBands (value);

    BuiltInEffect<MonophonicEffectProcessor>::setInternalAttribute (index, value);
}

} // namespace kobu
