/*
 * Plots stereo sample pairs as dots, with the mid signal upwards and the side signal across. paint
 * hands the component's own state to the static draw, which delegates the background, grid and
 * dots to the look-and-feel methods in that order.
 */
#include "nodegraph/analyse/ui/simple_gon_display.h"

#include <cmath>

namespace vantra::analyse::ui
{

simple_gon_display::simple_gon_display()
    : analyser_display (256, 256)
{
}

simple_gon_display::~simple_gon_display() = default;

juce::Point<float> simple_gon_display::getPosition (float left, float right, juce::Rectangle<float> area) noexcept
{
    // Left and right both at 1 give side 0 and mid 1, the top centre. Left 1 with right 0 gives
    // 0.5 for both, a point on the upper right diagonal. Mid is subtracted below because y grows
    // downwards.
    const float side = juce::jlimit (-1.0f, 1.0f, (left - right) * 0.5f);
    const float mid = juce::jlimit (-1.0f, 1.0f, (left + right) * 0.5f);
    return { area.getCentreX() + side * area.getWidth() * 0.5f, area.getCentreY() - mid * area.getHeight() * 0.5f };
}

void simple_gon_display::paint (juce::Graphics& g)
{
    draw (g, getLocalBounds(), shownValues, getColours(), *this);
}

void simple_gon_display::draw (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::AudioSampleBuffer& values,
                               const Colours& colours, juce::Component& display)
{
    auto& methods = LookAndFeelMethods::getFor (&display);
    auto& d = display;

    methods.drawAnalyserBackground (g, d, bounds.toFloat(), colours);

    const auto area = bounds.toFloat().reduced (2.0f);
    juce::Path grid;
    grid.startNewSubPath (area.getTopLeft());
    grid.lineTo (area.getBottomRight());
    grid.startNewSubPath (area.getBottomLeft());
    grid.lineTo (area.getTopRight());
    methods.drawAnalyserGrid (g, d, grid, colours);

    // An emptied copy ends here, leaving just the background and grid.
    if (values.getNumChannels() < 2)
        return;

    // The newest pairs are enough for a picture; more only darken the dots.
    constexpr int maxPairs = 2048;
    const int n = values.getNumSamples();
    const float* l = values.getReadPointer (0);
    const float* r = values.getReadPointer (1);

    juce::RectangleList<float> dots;

    // With 8192 samples the loop starts at 6144; with 2048 or fewer it starts at 0.
    for (int i = juce::jmax (0, n - maxPairs); i < n; ++i)
    {
        // A NaN would pass through jlimit unchanged and give the dot an invalid position.
        if (! std::isfinite (l[i]) || ! std::isfinite (r[i]))
            continue;

        const auto pos = getPosition (l[i], r[i], area);
        dots.addWithoutMerging ({ pos.x - 0.5f, pos.y - 0.5f, 1.0f, 1.0f });
    }

    methods.drawGonioMeterDots (g, d, dots, 0, colours);
}

} // namespace vantra::analyse::ui
