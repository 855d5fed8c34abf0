#include "complexdata/ui/SliderPack.h"

#include "complexdata/SliderPackData.h"

namespace kobu
{

SliderPack::SliderPack()
{
    setSize (defaultWidth, defaultHeight);
}

SliderPack::~SliderPack() = default;

juce::Rectangle<float> SliderPack::getBarArea (juce::Rectangle<float> area, int sliderIndex) const
{
    auto* pack = getDataAs<SliderPackData>();

    if (pack == nullptr)
        return {};

    const int numSliders = pack->getNumSliders();

    if (! juce::isPositiveAndBelow (sliderIndex, numSliders) || area.isEmpty())
        return {};

    const auto range = pack->getRange();
    const double length = range.getLength();
    const double value = (double) pack->getValue (sliderIndex);
    const float normalised = length > 0.0 ? (float) juce::jlimit (0.0, 1.0, (value - range.getStart()) / length) : 0.0f;

    const float width = area.getWidth() / (float) numSliders;
    const float height = normalised * area.getHeight();

    return { area.getX() + width * (float) sliderIndex, area.getBottom() - height, width, height };
}

void SliderPack::paint (juce::Graphics& g)
{
    auto* pack = getDataAs<SliderPackData>();

    if (pack == nullptr)
        return;

    const auto area = getLocalBounds().toFloat().reduced (1.0f);
    const int numSliders = pack->getNumSliders();
    const int displayed = pack->getDisplayedIndex();

    for (int i = 0; i < numSliders; ++i)
    {
        auto bar = getBarArea (area, i);

        if (bar.isEmpty())
            continue;

        g.setColour (juce::Colours::white.withAlpha (i == displayed ? 0.9f : 0.5f));
        g.fillRect (bar.reduced (bar.getWidth() > 3.0f ? 0.5f : 0.0f, 0.0f));
    }
}

} // namespace kobu
