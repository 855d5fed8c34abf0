#include "modules/effects/PolyFilterEffect.h"

#include "complexdata/ValueToTextConverter.h"

namespace kobu
{

PolyFilterEffect::PolyFilterEffect (MainController* mc, const juce::String& id, int numVoices)
    : BuiltInEffect<VoiceEffectProcessor> (mc, id, numVoices),
      FilterEffect (mc)
{
    modChains.addDeclaration (this, "Frequency Modulation", ModulatorChainList::Kind::Normal, Modulation::Gain);
    modChains.addDeclaration (this, "Gain Modulation", ModulatorChainList::Kind::Normal, Modulation::Gain);
    modChains.addDeclaration (this, "Bipolar Freq Modulation", ModulatorChainList::Kind::Normal, Modulation::Offset);
    modChains.addDeclaration (this, "Q Modulation", ModulatorChainList::Kind::Normal, Modulation::Gain);
    modChains.createChains();

    for (auto* r : modChains)
        r->getChain()->getHandler()->addListener (this);

    auto frequencyText = effectText::makeConverter (this, [] (PolyFilterEffect& e, float v)
    {
        return ValueToTextHelpers::frequencyToText ((double) (v * (e.getAttribute (Frequency) - 20.0f) + 20.0f));
    });

    modChains.getChain (FrequencyChain)->setTextConverter (frequencyText);
    modChains.getChain (BipolarFrequencyChain)->setTextConverter (frequencyText);

    modChains.getChain (GainChain)->setTextConverter (effectText::makeConverter (this, [] (PolyFilterEffect& e, float v)
    {
        return juce::String ((v - 0.5f) * 2.0f * e.getAttribute (Gain), 1) + " dB";
    }));

    addEditorStateId ("FrequencyChainShown");
    addEditorStateId ("GainChainShown");
    addEditorStateId ("BipolarFreqChainShown");

    addAttribute ("Gain", 0.0f);
    addAttribute ("Frequency", 20000.0f);
    addAttribute ("Q", 1.0f);
    addAttribute ("Mode", (float) defaultMode);
    addAttribute ("Quality", 256.0f);
    addAttribute ("BipolarIntensity", 0.0f);

    if (auto* data = getFilterData (0))
        attachToData (data);
}

PolyFilterEffect::~PolyFilterEffect()
{
    for (auto* r : modChains)
        r->getChain()->getHandler()->removeListener (this);
}

void PolyFilterEffect::setInternalAttribute (int index, float value)
{
    if (index == Quality && ! (value >= 1.0f && juce::isPowerOfTwo (juce::roundToInt (value))))
        return;

    BuiltInEffect<VoiceEffectProcessor>::setInternalAttribute (index, value);
}

bool PolyFilterEffect::fillCoefficientData (FilterDataObject::CoefficientData& d) const
{
    d.coefficients = juce::IIRCoefficients (1.0, 0.0, 0.0, 1.0, 0.0, 0.0);
    d.numStages = 1;
    return true;
}

} // namespace kobu
