/*
 * Keeps the latest pushed values in a ring and draws them as a line, one value per pixel. The
 * running count of pushed values is the only position kept: modulo the ring size it gives the slot
 * of the next write, and readers count back from it. Values and count change under the write side
 * of the lock, so a reader holding the read side finds them in step.
 */
#include "complexdata/ui/Plotter.h"

namespace kobu
{

Plotter::Plotter (int numValuesToKeep)
    : ringSize (juce::jmax (1, numValuesToKeep))
{
    ring.calloc ((size_t) ringSize);
    // As long as the ring, which is the most copyLatestValues() delivers, so painting cannot
    // overrun it however wide the component is.
    paintScratch.resize ((size_t) ringSize);
    setOpaque (false);
}

Plotter::~Plotter() = default;

void Plotter::pushValues (const float* values, int startIndex, int count) noexcept
{
    if (values == nullptr || count <= 0)
        return;

    // The writer's claim: readers and the writer never share the ring.
    ReadWriteSpinLock::ScopedTryWriteLock sl (lock);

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

    // With a ring of 4 and 6 values pushed, n = 3 reads slot 2, while the value for n = 4 is
    // already overwritten.
    if (pos < 0 || n >= ringSize)
        return 0.0f;

    return ring[(int) (pos % ringSize)];
}

int Plotter::copyLatestValues (float* destination, int maxNumValues) const noexcept
{
    if (destination == nullptr || maxNumValues <= 0)
        return 0;

    ReadWriteSpinLock::ScopedReadLock sl (lock);

    const auto pushed = numPushed.load();
    const int num = (int) juce::jmin ((int64_t) juce::jmin (maxNumValues, ringSize), pushed);

    // With 10 values pushed, a ring of 8 and 5 wanted, this reads slots 5, 6, 7, 0 and 1.
    for (int i = 0; i < num; ++i)
        destination[i] = ring[(int) ((pushed - num + i) % ringSize)];

    return num;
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

    const int numToDraw = copyLatestValues (paintScratch.data(), (int) area.getWidth());
    juce::Path p;

    for (int i = 0; i < numToDraw; ++i)
    {
        const float v = juce::jlimit (0.0f, 1.0f, paintScratch[(size_t) i]);
        // Keeps the newest value at the right while the ring fills: 100 values in 300 pixels run
        // from x = 200 to 299.
        const float x = area.getX() + (float) (juce::jmin (ringSize, (int) area.getWidth()) - numToDraw + i);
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
