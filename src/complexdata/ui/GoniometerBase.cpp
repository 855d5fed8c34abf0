/*
 * Turns the copied ring samples into ageing stereo dots: refresh() takes the copy, then
 * drawGoniometer() maps sample pairs through getDotPosition() into the next stored generation. Age
 * counts drawings, not time.
 */
#include "complexdata/ui/GoniometerBase.h"

#include <cmath>

namespace kobu
{

GoniometerBase::GoniometerBase() = default;

GoniometerBase::~GoniometerBase() = default;

void GoniometerBase::refresh()
{
    copyRingBuffer();
    repaintDisplay();
}

juce::Point<float> GoniometerBase::getDotPosition (float left, float right) noexcept
{
    // The sign is split off because std::sqrt of a negative sample would give NaN.
    const auto root = [] (float v) { return v < 0.0f ? -std::sqrt (-v) : std::sqrt (v); };
    const float a = 0.5f - 0.5f * root (left);
    const float b = 0.5f + 0.5f * root (right);
    // Left 0.25 and right 0 make a 0.25 and b 0.5, so (0.375, 0.375); silence lands at the centre.
    return { (a + b) * 0.5f, (a + 1.0f - b) * 0.5f };
}

void GoniometerBase::drawGoniometer (juce::Graphics& g)
{
    const ScopedDrawingLock lock (*this);

    if (! lock.canDraw())
        return;

    auto& methods = getLookAndFeelMethods();
    auto* c = getComponent();

    const int w = c->getWidth(), h = c->getHeight();
    const int side = juce::jmin (w, h);
    const float x0 = (float) ((w - side) / 2);
    const float y0 = (float) ((h - side) / 2);
    const float s = (float) side;

    juce::Path grid;
    grid.startNewSubPath (x0, y0);
    grid.lineTo (x0 + s, y0 + s);
    grid.startNewSubPath (x0, y0 + s);
    grid.lineTo (x0 + s, y0);
    methods.drawAnalyserGrid (g, *this, grid);

    // Leaving before the counter moves keeps the stored dots and their ages.
    if (shownValues.getNumChannels() < 2 || shownValues.getNumSamples() == 0)
        return;

    counter = (counter + 1) % (juce::uint32) numGenerations;

    // A buffer shorter than the pair count gives step 0: every dot at the first pair.
    const int step = shownValues.getNumSamples() / numPairs;
    const float* l = shownValues.getReadPointer (0);
    const float* r = shownValues.getReadPointer (1);

    juce::RectangleList<float> dots;
    dots.ensureStorageAllocated (numPairs);

    for (int i = 0; i < numPairs; ++i)
    {
        // With 1000 samples the step is 7: the last index read is 889, the tail is skipped.
        const auto pos = getDotPosition (l[i * step], r[i * step]);
        // Stored in pixels, so older generations do not follow a resize.
        dots.addWithoutMerging ({ x0 + pos.x * s, y0 + pos.y * s, 2.0f, 2.0f });
    }

    // The new generation takes the slot of the oldest, which goes with the swapped list.
    generations[counter].swapWith (dots);

    for (int k = 0; k < numGenerations; ++k)
        methods.drawGonioMeterDots (g, *this, getGeneration (k), k);
}

} // namespace kobu
