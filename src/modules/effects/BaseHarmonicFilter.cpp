#include "modules/effects/BaseHarmonicFilter.h"

namespace kobu
{

BaseHarmonicFilter::BaseHarmonicFilter (MainController* mc)
    : SliderPackProcessor (mc, numSliderPacks)
{
    for (int i = 0; i < numSliderPacks; ++i)
        packs[i] = getSliderPack (i);
}

BaseHarmonicFilter::~BaseHarmonicFilter() = default;

void BaseHarmonicFilter::setupSliderPacks (int bandCountPosition)
{
    for (auto* p : packs)
    {
        if (p == nullptr)
            continue;

        p->setRange (-24.0, 24.0, 0.1);
        p->setNumSliders (getNumBandsForPosition (bandCountPosition));
    }
}

float BaseHarmonicFilter::applyNumFilterBands (float value)
{
    const int position = juce::jlimit (0, 4, juce::roundToInt (value) - 1);
    setupSliderPacks (position);
    return (float) (position + 1);
}

} // namespace kobu
