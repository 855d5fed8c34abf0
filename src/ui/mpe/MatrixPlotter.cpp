/*
 * Plots the first channel of a ring buffer as a line with about one point per pixel of width.
 * setComplexDataUIBase() takes the ring and starts the timer, and each repaint then samples the
 * ring afresh. paint() builds the path under the ring's lock and strokes it after the lock is
 * released.
 */
#include "ui/mpe/MatrixPlotter.h"

#include "update/ReadWriteSpinLock.h"

namespace kobu
{

MatrixPlotter::MatrixPlotter()
{
    setColour (backgroundColourId, juce::Colour (0xff222222));
}

MatrixPlotter::~MatrixPlotter()
{
    stopTimer();
}

void MatrixPlotter::setComplexDataUIBase (ComplexDataUIBase* data)
{
    if (auto* r = dynamic_cast<SimpleRingBuffer*> (data))
    {
        ring = r;
        startTimer (30);
        repaint();
    }
}

void MatrixPlotter::setBipolar (bool shouldBeBipolar)
{
    bipolar = shouldBeBipolar;
    repaint();
}

void MatrixPlotter::setValueRange (juce::Range<float> newRange)
{
    // An empty range is refused because paint() divides by its length.
    if (newRange.getLength() > 0.0f)
        valueRange = newRange;

    repaint();
}

void MatrixPlotter::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    g.setColour (findColour (backgroundColourId));
    g.fillRoundedRectangle (area, 3.0f);

    if (bipolar)
    {
        g.setColour (juce::Colours::white.withAlpha (0.1f));
        g.drawHorizontalLine ((int) area.getCentreY(), area.getX(), area.getRight());
    }

    if (ring == nullptr || area.isEmpty())
        return;

    juce::Path curve;

    {
        ReadWriteSpinLock::ScopedTryReadLock sl (ring->getDataLock());

        // While the lock can't be had, this frame shows only the background and centre line
        // instead of waiting; the next tick tries again.
        if (! sl.isLocked())
            return;

        const auto& b = ring->getReadBuffer();
        const int n = b.getNumSamples();

        if (n == 0 || b.getNumChannels() == 0)
            return;

        const int start = ring->getWriteIndex();
        // At least two points, or the division by numPoints - 1 below would be by zero.
        const int numPoints = juce::jmax (2, (int) area.getWidth());
        const auto* data = b.getReadPointer (0);

        for (int i = 0; i < numPoints; ++i)
        {
            // Starts at the oldest sample and wraps. With n = 1000, start = 900 and 200 points, i
            // = 40 gives 900 + 200, so index 100. The 64-bit product keeps i * n from overflowing.
            const int index = (start + (int) ((juce::int64) i * n / numPoints)) % n;
            const auto v = juce::jlimit (valueRange.getStart(), valueRange.getEnd(), data[index]);
            const auto y = area.getBottom() - (v - valueRange.getStart()) / valueRange.getLength() * area.getHeight();
            const auto x = area.getX() + (float) i * area.getWidth() / (float) (numPoints - 1);

            if (i == 0)
                curve.startNewSubPath (x, y);
            else
                curve.lineTo (x, y);
        }
    }

    g.setColour (juce::Colours::white.withAlpha (0.6f));
    g.strokePath (curve, juce::PathStrokeType (1.0f));
}

} // namespace kobu
