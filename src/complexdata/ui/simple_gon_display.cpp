#include "complexdata/ui/simple_gon_display.h"

#include <cmath>

namespace vantra::analyse::ui
{

simple_gon_display::simple_gon_display()
    : analyser_display (256, 256)
{
}

simple_gon_display::~simple_gon_display() = default;

void simple_gon_display::Generations::push (juce::RectangleList<float>&& dots)
{
    counter = (counter + 1) % (juce::uint32) numGenerations;
    lists[counter].swapWith (dots);
}

juce::Point<float> simple_gon_display::getPosition (float left, float right) noexcept
{
    const auto root = [] (float v) { return v < 0.0f ? -std::sqrt (-v) : std::sqrt (v); };
    const float a = 0.5f - 0.5f * root (left);
    const float b = 0.5f + 0.5f * root (right);
    return { (a + b) * 0.5f, (a + 1.0f - b) * 0.5f };
}

void simple_gon_display::paint (juce::Graphics& g)
{
    // The node's display has a background of its own; the drawing adds the stereo field.
    const auto colours = getColours();
    LookAndFeelMethods::getFor (this).drawAnalyserBackground (g, *this, getLocalBounds().toFloat(), colours);
    draw (g, getLocalBounds(), shownValues, colours, *this, generations);
}

void simple_gon_display::draw (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::AudioSampleBuffer& values,
                               const Colours& colours, juce::Component& display, Generations& generations)
{
    // No ring, or none that could be read for this paint: nothing to show, not even the grid.
    if (values.getNumChannels() == 0)
        return;

    auto& methods = LookAndFeelMethods::getFor (&display);

    const int w = bounds.getWidth(), h = bounds.getHeight();
    const int side = juce::jmin (w, h);
    const float x0 = (float) (bounds.getX() + (w - side) / 2);
    const float y0 = (float) (bounds.getY() + (h - side) / 2);
    const float s = (float) side;

    juce::Path grid;
    grid.startNewSubPath (x0, y0);
    grid.lineTo (x0 + s, y0 + s);
    grid.startNewSubPath (x0, y0 + s);
    grid.lineTo (x0 + s, y0);
    methods.drawAnalyserGrid (g, display, grid, colours);

    if (values.getNumChannels() < 2)
        return;

    // A buffer shorter than the pair count gives step 0: every dot at the first pair.
    const int step = values.getNumSamples() / numPairs;
    const float* l = values.getReadPointer (0);
    const float* r = values.getReadPointer (1);

    juce::RectangleList<float> dots;
    dots.ensureStorageAllocated (numPairs);

    for (int i = 0; i < numPairs && values.getNumSamples() > 0; ++i)
    {
        const float left = l[i * step], right = r[i * step];

        if (! std::isfinite (left) || ! std::isfinite (right))
            continue;

        const auto pos = getPosition (left, right);
        dots.addWithoutMerging ({ x0 + pos.x * s, y0 + pos.y * s, 2.0f, 2.0f });
    }

    generations.push (std::move (dots));

    for (int k = 0; k < Generations::numGenerations; ++k)
        methods.drawGonioMeterDots (g, display, generations.get (k), k, colours);
}

} // namespace vantra::analyse::ui
