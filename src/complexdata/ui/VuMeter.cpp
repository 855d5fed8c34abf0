#include "complexdata/ui/VuMeter.h"

#include <cmath>

namespace kobu
{

VuMeter::VuMeter (int meterType)
    : type (meterType)
{
    levels[0] = levels[1] = isTwoLevel() ? -100.0f : 0.0f;
}

VuMeter::~VuMeter() = default;

float VuMeter::toDecibels (float v) const noexcept
{
    const float d = linearScale ? 100.0f * v - 100.0f
                                : (v > 0.0f ? 20.0f * std::log10 (v) : -100.0f);

    return std::isnan (d) ? -100.0f : juce::jmax (-100.0f, d);
}

void VuMeter::setPeak (float first, float second)
{
    if (! isTwoLevel())
    {
        const float level = juce::jmax (first, 0.0f);

        if (level != levels[0])
        {
            levels[0] = level;
            repaint();
        }

        return;
    }

    levels[0] = juce::jmax (toDecibels (first), levels[0] - 3.0f);
    levels[1] = juce::jmax (toDecibels (second), levels[1] - 3.0f);
    repaint();
}

void VuMeter::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();

    g.fillAll (backgroundColour);
    g.setColour (outlineColour);
    g.drawRect (area, 1.0f);

    g.setColour (ledColour);
    const auto inner = area.reduced (2.0f);

    if (! isTwoLevel())
    {
        const float proportion = juce::jlimit (0.0f, 1.0f, levels[0]);
        g.fillRect (inner.withWidth (inner.getWidth() * proportion));
        return;
    }

    auto toProportion = [] (float db) { return juce::jlimit (0.0f, 1.0f, (db + 100.0f) / 100.0f); };

    if (type == StereoHorizontal)
    {
        auto top = inner.withHeight (inner.getHeight() * 0.5f);
        auto bottom = inner.withTrimmedTop (inner.getHeight() * 0.5f);
        g.fillRect (top.withWidth (top.getWidth() * toProportion (levels[0])).reduced (0.0f, 1.0f));
        g.fillRect (bottom.withWidth (bottom.getWidth() * toProportion (levels[1])).reduced (0.0f, 1.0f));
    }
    else
    {
        auto left = inner.withWidth (inner.getWidth() * 0.5f);
        auto right = inner.withTrimmedLeft (inner.getWidth() * 0.5f);
        g.fillRect (left.withTrimmedTop (left.getHeight() * (1.0f - toProportion (levels[0]))).reduced (1.0f, 0.0f));
        g.fillRect (right.withTrimmedTop (right.getHeight() * (1.0f - toProportion (levels[1]))).reduced (1.0f, 0.0f));
    }
}

} // namespace kobu
