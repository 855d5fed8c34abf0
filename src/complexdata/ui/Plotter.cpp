#include "complexdata/Plotter.h"

namespace kobu
{

Plotter::Plotter (int numValuesToKeep)
    : ringSize (juce::jmax (1, numValuesToKeep))
{
    ring.calloc ((size_t) ringSize);
    setOpaque (false);
}

Plotter::~Plotter() = default;

void Plotter::pushValues (const float* values, int startIndex, int count) noexcept
{
    if (values == nullptr || count <= 0)
        return;

    ReadWriteSpinLock::ScopedTryReadLock sl (lock);

    if (! sl.isLocked())
        return;

    auto pos = numPushed.load();

    for (int i = 0; i < count; ++i)
        ring[(int) ((pos + i) % ringSize)] = values[startIndex + i];

    numPushed.store (pos + count);
}

float Plotter::getValueBefore (int n) const noexcept
{
    ReadWriteSpinLock::ScopedReadLock sl (lock);

    const auto pos = numPushed.load() - 1 - n;

    if (pos < 0 || n >= ringSize)
        return 0.0f;

    return ring[(int) (pos % ringSize)];
}

void Plotter::clear()
{
    ReadWriteSpinLock::ScopedWriteLock sl (lock);
    ring.clear ((size_t) ringSize);
    numPushed.store (0);
}

void Plotter::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();

    if (area.isEmpty())
        return;

    const int numToDraw = juce::jmin (ringSize, (int) area.getWidth());
    juce::Path p;

    for (int i = 0; i < numToDraw; ++i)
    {
        const float v = juce::jlimit (0.0f, 1.0f, getValueBefore (numToDraw - 1 - i));
        const float x = area.getX() + (float) i;
        const float y = area.getBottom() - v * area.getHeight();

        if (i == 0)
            p.startNewSubPath (x, y);
        else
            p.lineTo (x, y);
    }

    g.setColour (findColour (juce::Slider::thumbColourId));
    g.strokePath (p, juce::PathStrokeType (1.0f));
}

} // namespace kobu
