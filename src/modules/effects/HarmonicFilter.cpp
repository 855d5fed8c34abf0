#include "modules/effects/HarmonicFilter.h"

namespace kobu
{

HarmonicFilter::HarmonicFilter (MainController* mc, const juce::String& id, int numVoices)
    : BuiltInEffect<VoiceEffectProcessor> (mc, id, numVoices),
      BaseHarmonicFilter (mc),
      numVoiceBanks (juce::jlimit (0, 256, numVoices))
{
    modChains.addDeclaration (this, "X-Fade Modulation", ModulatorChainList::Kind::Normal, Modulation::Gain);
    modChains.createChains();

    addAttribute ("NumFilterBands", 1.0f);
    addAttribute ("QFactor", 12.0f);
    addAttribute ("Crossfade", 0.5f);
    addAttribute ("SemiToneTranspose", 0.0f);

    addEditorStateId ("XFadeChainShown");

    setupSliderPacks (0);
}

HarmonicFilter::~HarmonicFilter() = default;

void HarmonicFilter::setInternalAttribute (int index, float value)
{
    if (index == NumFilterBands)
        value = applyNumFilterBands (value);

    BuiltInEffect<VoiceEffectProcessor>::setInternalAttribute (index, value);
}

} // namespace kobu
